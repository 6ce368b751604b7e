#include "platform/memory_registry.h"

#include <algorithm>

#include "core/text.h"

namespace orv {

struct MemoryRegistry::Node {
  struct Value {
    std::string name;
    uint32_t kind;
    std::string data;
  };
  std::string name;
  bool deleted = false;
  std::map<std::string, std::shared_ptr<Node>> children;  // by upper-case name
  std::vector<Value> values;                              // in creation order

  Value* FindValue(const std::string& valueName) {
    for (Value& v : values)
      if (SameText(v.name, valueName)) return &v;
    return nullptr;
  }
  void MarkDeleted() {
    deleted = true;
    for (auto& child : children) child.second->MarkDeleted();
  }
};

namespace {

constexpr long kKeyDeleted = 1018;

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
    auto it = node_->children.begin();
    std::advance(it, index);
    name = it->second->name;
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
      node_->values.push_back({name, kind, data});
    }
    return kRegOk;
  }

  long DeleteValue(const std::string& name) override {
    if (node_->deleted) return kKeyDeleted;
    if (!(access_ & kKeySetValue) || !writable_) return kRegAccessDenied;
    for (auto it = node_->values.begin(); it != node_->values.end(); ++it) {
      if (SameText(it->name, name)) {
        node_->values.erase(it);
        return kRegOk;
      }
    }
    return kRegNotFound;
  }

  // Nothing else writes to a registry held by one process in memory while a
  // caller waits, so there is nothing to watch.
  long NotifyChange(bool) override { return kRegNotSupported; }
  bool WaitForChange(uint32_t) override { return false; }

 private:
  std::shared_ptr<MemoryRegistry::Node> node_;
  uint32_t access_;
  bool writable_;
};

}  // namespace

MemoryRegistry::MemoryRegistry() = default;
MemoryRegistry::~MemoryRegistry() = default;

std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::Find(RegRoot root, const std::string& path,
                                                           bool create) {
  auto& top = roots_[static_cast<uint32_t>(root)];
  if (!top) top = std::make_shared<Node>();
  std::shared_ptr<Node> node = top;
  for (const std::string& part : SplitPath(path)) {
    auto& child = node->children[UpperCase(part)];
    if (!child) {
      if (!create) {
        node->children.erase(UpperCase(part));
        return nullptr;
      }
      child = std::make_shared<Node>();
      child->name = part;
    }
    node = child;
  }
  return node;
}

bool MemoryRegistry::Denied(RegRoot root, const std::string& path) const {
  for (const auto& d : denied_)
    if (d.first == root && SameText(d.second, path)) return true;
  return false;
}

std::unique_ptr<RegistryKey> MemoryRegistry::OpenKey(RegRoot root, const std::string& path,
                                                     uint32_t access, bool create, long* status) {
  const bool wantsWrite = (access & (kKeySetValue | kKeyCreateSubKey)) != 0;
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
  for (size_t i = 0; i + 1 < parts.size(); ++i) parentPath += (i ? "\\" : "") + parts[i];
  std::shared_ptr<Node> parent = Find(root, parentPath, false);
  if (!parent) return kRegNotFound;
  auto it = parent->children.find(UpperCase(parts.back()));
  if (it == parent->children.end()) return kRegNotFound;
  if (Denied(root, path)) return kRegAccessDenied;
  it->second->MarkDeleted();
  parent->children.erase(it);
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

std::string RegStringData(const std::string& text) { return text + std::string(1, '\0'); }

std::string RegDwordData(uint32_t value) {
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return data;
}

std::string RegDataText(const std::string& data) { return data.substr(0, data.find('\0')); }

uint32_t RegDataDword(const std::string& data) {
  if (data.size() < 4) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace orv
