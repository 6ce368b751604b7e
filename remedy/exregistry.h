// The scanner's registry accessor: an open key below a root key, with the
// stored kind of a value, export of a value or a key tree as REGEDIT4 lines,
// import of a REGEDIT4 file and a depth-first walk over a key tree. The
// quarantine writes its registry objects with the export and puts them back
// with the import. One instance serves one job on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/registry.h"

namespace orv {

// The deepest key an import creates: the Windows registry allows 512 levels.
constexpr size_t kMaxKeyDepth = 512;

// The root key names of REGEDIT4 files, matched exactly (case-sensitive).
// A handle outside the table has the empty name.
std::string RootKeyName(uint32_t handle);
// False, leaving `root` unchanged, for a name outside the table.
bool RootKeyFromName(const std::string& name, RegRoot& root);

// One call of a tree walk: a value, or (hasValue false, size 0, kind 0) the
// single call for a key that has no values.
struct RegWalkItem {
  const std::string& keyPath;
  bool hasValue;
  const std::string& valueName;
  uint32_t dataSize;
  const std::string& data;  // empty unless the walk fetches data
  uint32_t kind;
};
using RegWalkVisitor = std::function<void(const RegWalkItem&)>;

class TExRegistry {
 public:
  // Works on `registry` (which must outlive the instance), local root
  // HKEY_CURRENT_USER, no key open; OpenKey opens keys with `access`.
  explicit TExRegistry(Registry& registry, uint32_t access = kKeyAllAccess);
  ~TExRegistry();
  TExRegistry(const TExRegistry&) = delete;
  TExRegistry& operator=(const TExRegistry&) = delete;

  RegRoot RootKey() const { return root_; }
  // Makes `root` of the local registry the current root key; closes the open
  // key and drops a remote binding. The naming root is cleared.
  void SetRootKey(RegRoot root);
  uint32_t Access() const { return access_; }
  void SetAccess(uint32_t access) { access_ = access; }
  // The path of the open key, without a leading backslash; empty when none.
  const std::string& CurrentPath() const { return currentPath_; }
  RegistryKey* CurrentKey() const { return currentKey_.get(); }
  const std::string& MachineName() const { return machineName_; }
  // The root named in tree export headers; 0 names the current root key.
  uint32_t NamingRoot() const { return namingRoot_; }
  void SetNamingRoot(uint32_t root) { namingRoot_ = root; }

  // Opens `key` with the access mask (KEY_READ for OpenKeyReadOnly). A key
  // beginning with a backslash is taken from the root, any other from the open
  // key. The open key is closed first, so after a failure no key is open.
  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();

  // The stored kind of a value of the open key (the empty name is the default
  // value); 0 when it cannot be read.
  uint32_t GetValueKind(const std::string& name) const;

  // Appends the header, the value line (or a wrapped group of them) and an
  // empty line for one value of the open key. Strings and 32-bit numbers are
  // written as such, every other kind (and a string holding a line break) in
  // the hex form of the tree export; a value that cannot be read gets its
  // prefix only. Names are escaped as string data is. A key path or value
  // name holding a line break cannot be written and adds nothing.
  void ExportValue(const std::string& name, std::vector<std::string>& lines) const;
  // Appends, for the open key's path and every key below it in walk order,
  // an empty line, the key's header and one line group per value with data,
  // then one more empty line. Appends nothing when no key is open; keys and
  // values whose names hold a line break are left out.
  void ExportKeyTree(std::vector<std::string>& lines);

  // Writes every key and value of a REGEDIT4 file read through `fs`. Raises
  // RegistryError for a file that cannot be read, a file without the
  // "REGEDIT4" line, a key more than kMaxKeyDepth levels deep, a failed
  // connection and a failed string or number write; ConversionError for a
  // number that cannot be read. In quoted names and strings only "\\" and
  // "\"" are escapes; any other backslash is kept as it stands. Lines before
  // the failure stay applied. Values below a key line with an unknown root,
  // without a key path or without its closing bracket are skipped.
  void ImportRegFile(const std::string& fileName, const FileSystem& fs);
  // The same for the text of such a file.
  void ImportRegText(const std::string& text);

  // Makes `root` the current root key and the naming root and remembers the
  // machine name; a non-empty name connects to that computer's registry.
  // Raises RegistryError when the connection fails; the instance then opens
  // no key until it is bound again.
  void BindRootKey(RegRoot root, const std::string& machineName);

  // Walks depth-first from the open key's path (empty: the root itself):
  // each key's values, then its sub-keys, in the registry's order. A key that
  // cannot be opened or queried is skipped with everything below it.
  void WalkKeyTree(bool fetchData, const RegWalkVisitor& visitor);

 private:
  Registry* Active() const;
  std::string NamedRoot() const;
  // Why a write found no open key: the failure of the last OpenKey.
  long NoKeyStatus() const;
  void ImportKeyLine(const std::string& line, size_t number);
  void ImportValueLine(const std::string& line);

  Registry& local_;
  std::unique_ptr<Registry> remote_;
  bool unreachable_ = false;
  uint32_t access_;
  RegRoot root_ = RegRoot::CurrentUser;
  uint32_t namingRoot_ = 0;
  std::string machineName_;
  std::unique_ptr<RegistryKey> currentKey_;
  std::string currentPath_;
  long openStatus_ = kRegOk;   // of the last OpenKey
  bool importTarget_ = false;  // during an import: a valid key line is in force
};

// Fills `registry` from REGEDIT4 text: the import of TExRegistry. Test
// fixtures and orvtool's --registry files state a registry this way.
void LoadRegistryText(Registry& registry, const std::string& text);

}  // namespace orv
