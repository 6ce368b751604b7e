/*
 * Implements MemoryRegistry as a tree of shared Nodes, with one tree per root made on first use.
 * Find walks a path one upper-cased part at a time and creates missing keys when asked. OpenKey
 * checks the deny list and wraps the node it finds in a MemoryRegistryKey, which holds that node
 * by shared_ptr, so a key stays usable after its node leaves the tree. DeleteKeyTree unlinks a
 * sub-tree and marks each node in it deleted, so keys still open on it answer kKeyDeleted. The
 * free functions encode and decode string and DWORD value data.
 */
#include "platform/memory_registry.h"

#include <algorithm>
#include <unordered_map>

#include "base/text.h"

namespace orv {

// Children are keyed by upper-case name, so lookups ignore letter case and std::map order gives
// the case-blind alphabetical enumeration; `name` keeps the spelling used when the key was made.
struct MemoryRegistry::Node {
  struct Value {
    std::string name;
    uint32_t kind;
    std::string data;
  };
  using Children = std::map<std::string, std::shared_ptr<Node>>;  // by upper-case name
  std::string name;
  // Set by MarkDeleted on a deleted key and every key below it; each key operation tests it first.
  bool deleted = false;
  Children children;
  // Raised whenever a sub-key comes or goes, so that an enumeration knows
  // whether the place it reached last is still valid.
  uint64_t childrenVersion = 0;
  std::vector<Value> values;                       // in creation order
  // Holds positions in `values`, so a removal must shift every position above the one removed.
  std::unordered_map<std::string, size_t> byName;  // upper-case name -> index in values

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Keys can be nested far deeper than the stack allows recursion: the tree
  // below is taken apart one node at a time.
  ~Node() {
    std::vector<std::shared_ptr<Node>> pending;
    auto takeChildren = [&pending](Node& node) {
      for (auto& child : node.children) pending.push_back(std::move(child.second));
      node.children.clear();
    };
    takeChildren(*this);
    while (!pending.empty()) {
      // The node is moved out of `pending` before it dies, so when its last owner goes its own
      // destructor finds its children already taken and does not recurse.
      std::shared_ptr<Node> node = std::move(pending.back());
      pending.pop_back();
      // A key still open elsewhere keeps its own sub-tree.
      if (node.use_count() == 1) takeChildren(*node);
    }
  }

  Value* FindValue(const std::string& valueName) {
    auto it = byName.find(UpperCase(valueName));
    return it == byName.end() ? nullptr : &values[it->second];
  }
  void AddValue(const std::string& valueName, uint32_t kind, const std::string& data) {
    // emplace keeps an existing entry, so callers must check FindValue first; SetValue does.
    byName.emplace(UpperCase(valueName), values.size());
    values.push_back({valueName, kind, data});
  }
  bool RemoveValue(const std::string& valueName) {
    auto it = byName.find(UpperCase(valueName));
    if (it == byName.end()) return false;
    const size_t index = it->second;
    byName.erase(it);
    // For example, with values A, B, C at 0, 1, 2, removing B erases position 1 and C's entry
    // drops from 2 to 1.
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(index));
    for (auto& entry : byName)
      if (entry.second > index) --entry.second;
    return true;
  }
  void MarkDeleted() {
    // Iterative for the same depth reason as the destructor. Children stay linked, so keys open
    // below the deleted one also see the flag.
    std::vector<Node*> pending{this};
    while (!pending.empty()) {
      Node* node = pending.back();
      pending.pop_back();
      node->deleted = true;
      for (auto& child : node->children) pending.push_back(child.second.get());
    }
  }
};

namespace {

// The status of every operation on a key whose node was deleted.
constexpr long kKeyDeleted = 1018;

// Empty parts are skipped: "\Soft\\X\" gives {"Soft", "X"}, and an empty path gives no parts,
// which is the root itself.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('\\', pos);
    if (next == std::string::npos) next = path.size();
    if (next > pos) parts.push_back(path.substr(pos, next - pos));
    pos = next + 1;
  }
  return parts;
}

class MemoryRegistryKey : public RegistryKey {
 public:
  // `writable` is false when the path was on the deny list at open; writes need both it and the
  // matching right in `access`.
  MemoryRegistryKey(std::shared_ptr<MemoryRegistry::Node> node, uint32_t access, bool writable)
      : node_(std::move(node)), access_(access), writable_(writable) {}

  long QueryInfo(RegKeyInfo& info) const override {
    if (node_->deleted) return kKeyDeleted;
    info.subKeys = static_cast<uint32_t>(node_->children.size());
    info.values = static_cast<uint32_t>(node_->values.size());
    info.maxValueDataSize = 0;
    for (const auto& v : node_->values)
      info.maxValueDataSize = std::max<uint32_t>(info.maxValueDataSize, static_cast<uint32_t>(v.data.size()));
    return kRegOk;
  }

  long EnumKey(uint32_t index, std::string& name) const override {
    if (node_->deleted) return kKeyDeleted;
    if (!(access_ & kKeyEnumerateSubKeys)) return kRegAccessDenied;
    if (index >= node_->children.size()) return kRegNoMoreItems;
    // Enumerations go up one index at a time: the place reached last is kept,
    // so a walk over n sub-keys costs n steps, not n * n / 2.
    if (cursorVersion_ != node_->childrenVersion || cursorIndex_ > index) {
      cursor_ = node_->children.begin();
      cursorIndex_ = 0;
      cursorVersion_ = node_->childrenVersion;
    }
    std::advance(cursor_, index - cursorIndex_);
    cursorIndex_ = index;
    name = cursor_->second->name;
    return kRegOk;
  }

  long EnumValue(uint32_t index, std::string& name, uint32_t& kind,
                 std::string* data) const override {
    if (node_->deleted) return kKeyDeleted;
    if (!(access_ & kKeyQueryValue)) return kRegAccessDenied;
    if (index >= node_->values.size()) return kRegNoMoreItems;
    const auto& v = node_->values[index];
    name = v.name;
    kind = v.kind;
    // A null `data` skips copying the value's bytes.
    if (data) *data = v.data;
    return kRegOk;
  }

  long QueryValue(const std::string& name, uint32_t& kind, std::string& data) const override {
    if (node_->deleted) return kKeyDeleted;
    if (!(access_ & kKeyQueryValue)) return kRegAccessDenied;
    const auto* v = node_->FindValue(name);
    if (v == nullptr) return kRegNotFound;
    kind = v->kind;
    data = v->data;
    return kRegOk;
  }

  long SetValue(const std::string& name, uint32_t kind, const std::string& data) override {
    if (node_->deleted) return kKeyDeleted;
    if (!(access_ & kKeySetValue) || !writable_) return kRegAccessDenied;
    if (auto* v = node_->FindValue(name)) {
      v->kind = kind;
      v->data = data;
    } else {
      node_->AddValue(name, kind, data);
    }
    return kRegOk;
  }

  long DeleteValue(const std::string& name) override {
    if (node_->deleted) return kKeyDeleted;
    if (!(access_ & kKeySetValue) || !writable_) return kRegAccessDenied;
    return node_->RemoveValue(name) ? kRegOk : kRegNotFound;
  }

  // Nothing else writes to a registry held by one process in memory while a
  // caller waits, so there is nothing to watch.
  long NotifyChange(bool) override { return kRegNotSupported; }
  bool WaitForChange(uint32_t) override { return false; }

 private:
  std::shared_ptr<MemoryRegistry::Node> node_;
  uint32_t access_;
  bool writable_;
  // Mutable so that the const EnumKey can keep its place between calls.
  mutable MemoryRegistry::Node::Children::const_iterator cursor_;
  mutable uint32_t cursorIndex_ = 0;
  mutable uint64_t cursorVersion_ = UINT64_MAX;
};

}  // namespace

MemoryRegistry::MemoryRegistry() = default;
MemoryRegistry::~MemoryRegistry() = default;

std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::Find(RegRoot root, const std::string& path,
                                                           bool create) {
  // A root's node is made even on a read, so opening an empty path under any root succeeds.
  auto& top = roots_[static_cast<uint32_t>(root)];
  if (!top) top = std::make_shared<Node>();
  std::shared_ptr<Node> node = top;
  for (const std::string& part : SplitPath(path)) {
    const std::string upper = UpperCase(part);
    auto it = node->children.find(upper);
    if (it == node->children.end()) {
      if (!create) return nullptr;
      auto child = std::make_shared<Node>();
      child->name = part;
      it = node->children.emplace(upper, std::move(child)).first;
      // Raising the version makes open enumerations of the parent restart instead of using a stale
      // place.
      ++node->childrenVersion;
    }
    node = it->second;
  }
  return node;
}

bool MemoryRegistry::Denied(RegRoot root, const std::string& path) const {
  // Paths are compared whole with SameText, not split into parts as Find does.
  for (const auto& d : denied_)
    if (d.first == root && SameText(d.second, path)) return true;
  return false;
}

std::unique_ptr<RegistryKey> MemoryRegistry::OpenKey(RegRoot root, const std::string& path,
                                                     uint32_t access, bool create, long* status) {
  const bool wantsWrite = (access & (kKeySetValue | kKeyCreateSubKey)) != 0;
  // Checked before Find, so a refused write open never creates the key; a read open of a denied
  // path succeeds but gives a key that refuses writes.
  if (wantsWrite && Denied(root, path)) {
    if (status) *status = kRegAccessDenied;
    return nullptr;
  }
  std::shared_ptr<Node> node = Find(root, path, create);
  if (!node) {
    if (status) *status = kRegNotFound;
    return nullptr;
  }
  if (status) *status = kRegOk;
  return std::make_unique<MemoryRegistryKey>(node, access, !Denied(root, path));
}

long MemoryRegistry::DeleteKeyTree(RegRoot root, const std::string& path) {
  const std::vector<std::string> parts = SplitPath(path);
  if (parts.empty()) return kRegAccessDenied;  // a root cannot be deleted
  std::string parentPath;
  // For "A\B\C" this joins the parent path "A\B", and the child looked up is "C".
  for (size_t i = 0; i + 1 < parts.size(); ++i) parentPath += (i ? "\\" : "") + parts[i];
  std::shared_ptr<Node> parent = Find(root, parentPath, false);
  if (!parent) return kRegNotFound;
  auto it = parent->children.find(UpperCase(parts.back()));
  if (it == parent->children.end()) return kRegNotFound;
  // Tested only after the key is found, so a missing denied key reports not found.
  if (Denied(root, path)) return kRegAccessDenied;
  // Marking before the erase lets keys still holding these nodes see the deletion once the tree
  // drops its reference.
  it->second->MarkDeleted();
  parent->children.erase(it);
  ++parent->childrenVersion;
  return kRegOk;
}

std::unique_ptr<Registry> MemoryRegistry::ConnectRemote(const std::string&, RegRoot,
                                                        long& status) {
  status = kRegBadNetPath;
  return nullptr;
}

void MemoryRegistry::DenyWrites(RegRoot root, const std::string& path) {
  denied_.emplace_back(root, path);
}

// One NUL terminator follows the text: "ab" becomes 3 bytes.
std::string RegStringData(const std::string& text) { return text + std::string(1, '\0'); }

std::string RegDwordData(uint32_t value) {
  std::string data(4, '\0');
  // Little-endian: 0x01020304 becomes the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return data;
}

// The text up to the first NUL, or all of the data when it has none.
std::string RegDataText(const std::string& data) { return data.substr(0, data.find('\0')); }

uint32_t RegDataDword(const std::string& data) {
  // Data shorter than 4 bytes reads as 0; bytes past the fourth are ignored.
  if (data.size() < 4) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace orv
