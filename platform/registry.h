// The Windows registry as the engine sees it. Status codes are the system's
// error numbers (0 success, 2 not found, 5 access denied ...). Key paths are
// relative to their root, without a leading backslash; names are compared
// without regard to A-Z case. Value data is the raw bytes the registry holds
// (a REG_SZ value includes its terminating zero when it was written with one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orv {

enum class RegRoot : uint32_t {
  ClassesRoot = 0x80000000u,
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
  Users = 0x80000003u,
  PerformanceData = 0x80000004u,
  CurrentConfig = 0x80000005u,
  DynData = 0x80000006u,
};

// Value kinds: the registry's own type numbers.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;

// Access masks, as the system defines them.
constexpr uint32_t kKeyQueryValue = 0x0001;
constexpr uint32_t kKeySetValue = 0x0002;
constexpr uint32_t kKeyCreateSubKey = 0x0004;
constexpr uint32_t kKeyEnumerateSubKeys = 0x0008;
constexpr uint32_t kKeyNotify = 0x0010;
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyWrite = 0x20006;
constexpr uint32_t kKeyAllAccess = 0xF003F;

constexpr long kRegOk = 0;
constexpr long kRegNotFound = 2;
constexpr long kRegAccessDenied = 5;
constexpr long kRegInvalidHandle = 6;
constexpr long kRegNotSupported = 50;
constexpr long kRegBadNetPath = 53;
constexpr long kRegNoMoreItems = 259;

struct RegKeyInfo {
  uint32_t subKeys = 0;
  uint32_t values = 0;
  uint32_t maxValueDataSize = 0;
};

// An open key. Closing is freeing the object.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;

  [[nodiscard]] virtual long QueryInfo(RegKeyInfo& info) const = 0;
  // Sub-keys enumerate in the registry's order; kRegNoMoreItems past the last.
  [[nodiscard]] virtual long EnumKey(uint32_t index, std::string& name) const = 0;
  // Values enumerate in the registry's order; `data` may be null when only
  // the name and kind are wanted. Names and data are read whole, however long.
  // `*data` is filled in place, so a caller walking many values can keep one
  // buffer whose capacity is reused; after a failure its content is
  // unspecified (name and kind are unchanged).
  [[nodiscard]] virtual long EnumValue(uint32_t index, std::string& name, uint32_t& kind,
                         std::string* data) const = 0;
  // The empty name is the key's default value. On failure the outputs are unchanged.
  [[nodiscard]] virtual long QueryValue(const std::string& name, uint32_t& kind, std::string& data) const = 0;
  [[nodiscard]] virtual long SetValue(const std::string& name, uint32_t kind, const std::string& data) = 0;
  [[nodiscard]] virtual long DeleteValue(const std::string& name) = 0;

  // Change notification, as the monitor's registry guard uses it. NotifyChange
  // asks to be told of the next change of this key's values, attributes or
  // sub-key names (with `subtree`, of every key below it too); the key must
  // have been opened with kKeyNotify. WaitForChange waits up to `milliseconds`
  // and is true when that change has happened; the request is then used up
  // and NotifyChange arms the next one. Registries that cannot watch answer
  // kRegNotSupported, and WaitForChange is then always false.
  [[nodiscard]] virtual long NotifyChange(bool subtree) = 0;
  [[nodiscard]] virtual bool WaitForChange(uint32_t milliseconds) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;

  // Opens `path` below `root` with `access`; with `create`, missing keys on the
  // way are created. Null on failure, with the status in `status` when given.
  [[nodiscard]] virtual std::unique_ptr<RegistryKey> OpenKey(RegRoot root, const std::string& path,
                                               uint32_t access, bool create,
                                               long* status = nullptr) = 0;
  // Deletes the key with every key and value below it.
  [[nodiscard]] virtual long DeleteKeyTree(RegRoot root, const std::string& path) = 0;

  // The registry of another computer: a Registry whose keys below `root` are
  // those of `machine` (the name as the system takes it, e.g. "\\host").
  // Other roots fail with kRegInvalidHandle. Null on failure, with the
  // system's error number in `status` (the in-memory registry has no network
  // and always answers kRegBadNetPath).
  [[nodiscard]] virtual std::unique_ptr<Registry> ConnectRemote(const std::string& machine, RegRoot root,
                                                  long& status) = 0;

  [[nodiscard]] bool KeyExists(RegRoot root, const std::string& path) {
    return OpenKey(root, path, kKeyRead, false) != nullptr;
  }
};

// The registry of the machine the program runs on. On POSIX systems this is a
// process-wide in-memory registry that starts empty.
Registry& MachineRegistry();

// Helpers for the common value shapes.
std::string RegStringData(const std::string& text);  // text plus its terminating zero
std::string RegDwordData(uint32_t value);
// The text of string data, up to its first zero byte.
std::string RegDataText(const std::string& data);
// The 32-bit number of dword data; 0 when the data is shorter than 4 bytes.
uint32_t RegDataDword(const std::string& data);

}  // namespace orv
