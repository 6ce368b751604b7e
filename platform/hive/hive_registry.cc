#include "platform/hive/hive_registry.h"

#include <hivex.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "base/text.h"

namespace orv {

namespace {

// Windows-1252 0x80 to 0x9F; the five bytes the code page leaves undefined
// stand for the C1 code points of the same number, so they travel both ways.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t CodePointOf(unsigned char c) {
  return c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : c;
}

char ByteOf(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

bool IsText(uint32_t kind) { return kind == kRegSz || kind == kRegExpandSz || kind == kRegMultiSz; }

// The engine's form of value data as the hive holds it, and back.
std::string EngineData(uint32_t kind, const std::string& raw) {
  return IsText(kind) ? Cp1252FromUtf16(raw) : raw;
}
std::string HiveData(uint32_t kind, const std::string& data) {
  return IsText(kind) ? Utf16FromCp1252(data) : data;
}

// Windows allows no deeper nesting; a hive that claims more is damaged.
constexpr size_t kMaxDepth = 512;

// Whether the engine can name a key or value of the hive: its name survives
// the trip through the code page unchanged (and a key's holds no backslash
// and is not empty). Keys and values it cannot name are neither read nor
// ever written: they stay in the hive as they are.
bool Nameable(const std::string& utf8, bool key) {
  if (key && (utf8.empty() || utf8.find('\\') != std::string::npos)) return false;
  return Utf8FromCp1252(Cp1252FromUtf8(utf8)) == utf8;
}

std::vector<hive_node_h> Children(hive_h* h, hive_node_h node) {
  std::vector<hive_node_h> out;
  Owned<hive_node_h> list(hivex_node_children(h, node));
  if (list)
    for (hive_node_h* c = list.get(); *c != 0; ++c) out.push_back(*c);
  return out;
}

struct NamedChild {
  hive_node_h node;
  std::string name;  // code page
};

// The sub-keys the engine can name, in the hive's order; a name that two
// sub-keys share without regard to case is left out with both (the hive is
// damaged there). `leftOut` gets the upper-case names left out.
std::vector<NamedChild> NameableChildren(hive_h* h, hive_node_h node, std::set<std::string>* leftOut = nullptr) {
  std::vector<NamedChild> out;
  std::map<std::string, int> seen;
  for (hive_node_h child : Children(h, node)) {
    Owned<char> raw(hivex_node_name(h, child));
    const std::string utf8 = raw ? raw.get() : std::string();
    const std::string name = Cp1252FromUtf8(utf8);
    if (!Nameable(utf8, true)) {
      if (leftOut != nullptr) leftOut->insert(UpperCase(name));
      continue;
    }
    ++seen[UpperCase(name)];
    out.push_back({child, name});
  }
  std::vector<NamedChild> unique;
  for (NamedChild& c : out) {
    if (seen[UpperCase(c.name)] == 1) unique.push_back(std::move(c));
    else if (leftOut != nullptr) leftOut->insert(UpperCase(c.name));
  }
  return unique;
}

struct HiveValue {
  std::string name;  // code page
  uint32_t kind = 0;
  std::string raw;   // as stored
  std::string stored;  // the name as hivex gives it (UTF-8)
  bool nameable = true;
};


std::vector<HiveValue> Values(hive_h* h, hive_node_h node) {
  std::vector<HiveValue> out;
  Owned<hive_value_h> list(hivex_node_values(h, node));
  if (!list) return out;
  for (hive_value_h* v = list.get(); *v != 0; ++v) {
    HiveValue value;
    Owned<char> key(hivex_value_key(h, *v));
    if (!key) continue;
    value.stored = key.get();
    value.name = Cp1252FromUtf8(value.stored);
    value.nameable = Nameable(value.stored, false);
    hive_type type = hive_t_none;
    size_t length = 0;
    Owned<char> bytes(hivex_value_value(h, *v, &type, &length));
    if (!bytes) continue;
    value.kind = static_cast<uint32_t>(type);
    value.raw.assign(bytes.get(), length);
    out.push_back(std::move(value));
  }
  return out;
}

std::string Join(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "\\" + name;
}

std::string ErrnoText(const std::string& file) {
  return file + ": " + std::strerror(errno);
}

// The names of a key's sub-keys and its values, read whole before anything changes.
struct KeyContent {
  bool exists = false;
  std::vector<std::string> children;
  std::vector<HiveValue> values;  // raw holds the engine's data here
};

KeyContent ReadKey(Registry& registry, RegRoot root, const std::string& path) {
  KeyContent content;
  std::unique_ptr<RegistryKey> key = registry.OpenKey(root, path, kKeyRead, false);
  if (!key) return content;
  content.exists = true;
  std::string name;
  for (uint32_t i = 0; key->EnumKey(i, name) == kRegOk; ++i) content.children.push_back(name);
  HiveValue value;
  for (uint32_t i = 0; key->EnumValue(i, value.name, value.kind, &value.raw) == kRegOk; ++i)
    content.values.push_back(value);
  return content;
}

class HiveWriter {
 public:
  HiveWriter(hive_h* h, Registry& registry, RegRoot root) : h_(h), registry_(registry), root_(root) {}

  bool changed = false;
  std::string error;

  bool Sync(hive_node_h node, const std::string& path) {
    const KeyContent want = ReadKey(registry_, root_, path);
    if (!SyncValues(node, want.values)) return false;

    if (depth_ >= kMaxDepth) return true;
    std::set<std::string> wanted;
    for (const std::string& c : want.children) wanted.insert(UpperCase(c));
    std::map<std::string, hive_node_h> present;
    std::set<std::string> unnamed;  // sub-keys the engine cannot name: never touched
    for (const NamedChild& child : NameableChildren(h_, node, &unnamed)) {
      if (wanted.count(UpperCase(child.name)) == 0) {
        if (hivex_node_delete_child(h_, child.node) != 0) return Fail("cannot delete key " + Join(path, child.name));
        changed = true;
      } else {
        present[UpperCase(child.name)] = child.node;
      }
    }
    for (const std::string& name : want.children) {
      auto it = present.find(UpperCase(name));
      hive_node_h child = it != present.end() ? it->second : 0;
      if (child == 0 && unnamed.count(UpperCase(name)) != 0) continue;
      if (child == 0) {
        child = hivex_node_add_child(h_, node, Utf8FromCp1252(name).c_str());
        if (child == 0) return Fail("cannot add key " + Join(path, name));
        changed = true;
      }
      ++depth_;
      const bool ok = Sync(child, Join(path, name));
      --depth_;
      if (!ok) return false;
    }
    return true;
  }

 private:
  bool Fail(const std::string& what) {
    error = what + " (" + std::strerror(errno) + ")";
    return false;
  }

  bool SyncValues(hive_node_h node, const std::vector<HiveValue>& want) {
    std::vector<HiveValue> have, unnamed;
    for (HiveValue& v : Values(h_, node)) (v.nameable ? have : unnamed).push_back(std::move(v));
    std::map<std::string, const HiveValue*> byName;
    for (const HiveValue& v : have) byName[UpperCase(v.name)] = &v;
    bool same = byName.size() == want.size();
    // The stored bytes of a value that did not change are written as they
    // were, so text the code page cannot hold survives the rewrite.
    std::vector<std::string> names, datas;
    std::vector<hive_set_value> set;
    names.reserve(want.size());
    datas.reserve(want.size());
    for (const HiveValue& w : want) {
      auto it = byName.find(UpperCase(w.name));
      const bool kept = it != byName.end() && it->second->kind == w.kind &&
                        EngineData(w.kind, it->second->raw) == w.raw;
      if (!kept) same = false;
      names.push_back(Utf8FromCp1252(w.name));
      datas.push_back(kept ? it->second->raw : HiveData(w.kind, w.raw));
    }
    if (same) return true;
    for (size_t i = 0; i < want.size(); ++i)
      set.push_back({names[i].data(), static_cast<hive_type>(want[i].kind), datas[i].size(), datas[i].data()});
    // Values the engine cannot name stay as they are.
    for (HiveValue& v : unnamed)
      set.push_back({v.stored.data(), static_cast<hive_type>(v.kind), v.raw.size(), v.raw.data()});
    if (hivex_node_set_values(h_, node, set.size(), set.data(), 0) != 0)
      return Fail("cannot write the values of a key");
    changed = true;
    return true;
  }

  hive_h* h_;
  Registry& registry_;
  RegRoot root_;
  size_t depth_ = 0;
};

void SyncKey(Registry& registry, const HivePlace& from, const HivePlace& to, TreeSync mode) {
  const KeyContent source = ReadKey(registry, from.root, from.path);
  std::unique_ptr<RegistryKey> target =
      registry.OpenKey(to.root, to.path, kKeyAllAccess, mode != TreeSync::kPrune && source.exists);
  if (!target) return;
  const KeyContent current = ReadKey(registry, to.root, to.path);

  std::set<std::string> sourceValues, sourceChildren;
  for (const HiveValue& v : source.values) sourceValues.insert(UpperCase(v.name));
  for (const std::string& c : source.children) sourceChildren.insert(UpperCase(c));
  if (mode != TreeSync::kMerge) {
    for (const HiveValue& v : current.values)
      if (sourceValues.count(UpperCase(v.name)) == 0) (void)target->DeleteValue(v.name);
    for (const std::string& c : current.children)
      if (sourceChildren.count(UpperCase(c)) == 0) (void)registry.DeleteKeyTree(to.root, Join(to.path, c));
  }
  if (mode != TreeSync::kPrune) {
    for (const HiveValue& v : source.values) {
      uint32_t kind = 0;
      std::string data;
      if (target->QueryValue(v.name, kind, data) == kRegOk && kind == v.kind && data == v.raw) continue;
      (void)target->SetValue(v.name, v.kind, v.raw);
    }
  }
  target.reset();
  for (const std::string& c : source.children) {
    if (mode == TreeSync::kPrune && !registry.KeyExists(to.root, Join(to.path, c))) continue;
    SyncKey(registry, {from.root, Join(from.path, c)}, {to.root, Join(to.path, c)}, mode);
  }
}

void Put32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& bytes, size_t at, uint16_t v) {
  bytes[at] = static_cast<char>(v & 0xFF);
  bytes[at + 1] = static_cast<char>(v >> 8);
}

}  // namespace

std::string Cp1252FromUtf16(const std::string& utf16) {
  std::string out;
  out.reserve(utf16.size() / 2);
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    uint32_t unit = static_cast<unsigned char>(utf16[i]) | (static_cast<unsigned char>(utf16[i + 1]) << 8);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < utf16.size()) {
      const uint32_t low = static_cast<unsigned char>(utf16[i + 2]) | (static_cast<unsigned char>(utf16[i + 3]) << 8);
      if (low >= 0xDC00 && low < 0xE000) i += 2;  // one character the code page lacks
      unit = 0xFFFD;
    }
    out += ByteOf(unit);
  }
  return out;
}

std::string Utf16FromCp1252(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    const uint32_t cp = CodePointOf(c);
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
  }
  return out;
}

std::string Cp1252FromUtf8(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    size_t length = 1;
    if (c >= 0xF0) length = 4, cp = c & 0x07;
    else if (c >= 0xE0) length = 3, cp = c & 0x0F;
    else if (c >= 0xC0) length = 2, cp = c & 0x1F;
    else if (c >= 0x80) length = 1, cp = 0xFFFD;
    if (i + length > utf8.size()) {
      out += '?';
      break;
    }
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += ByteOf(cp);
    i += length;
  }
  return out;
}

std::string Utf8FromCp1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) AppendUtf8(out, CodePointOf(c));
  return out;
}

bool LoadHive(const std::string& file, Registry& registry, const HivePlace& place, std::string& error) {
  hive_h* h = hivex_open(file.c_str(), 0);
  if (h == nullptr) {
    error = ErrnoText(file);
    return false;
  }
  struct Pending {
    hive_node_h node;
    std::string path;
    size_t depth;
  };
  std::vector<Pending> pending{{hivex_root(h), place.path, 0}};
  std::set<hive_node_h> visited;  // a damaged hive may link a key below itself
  bool ok = true;
  while (!pending.empty()) {
    Pending at = std::move(pending.back());
    pending.pop_back();
    if (!visited.insert(at.node).second) continue;
    std::unique_ptr<RegistryKey> key = registry.OpenKey(place.root, at.path, kKeyAllAccess, true);
    if (!key) {
      error = file + ": cannot create the key " + at.path;
      ok = false;
      break;
    }
    for (const HiveValue& v : Values(h, at.node))
      if (v.nameable) (void)key->SetValue(v.name, v.kind, EngineData(v.kind, v.raw));
    if (at.depth >= kMaxDepth) continue;
    const std::vector<NamedChild> children = NameableChildren(h, at.node);
    // Taken from the back: pushed in reverse, they are visited in the hive's order.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      pending.push_back({it->node, Join(at.path, it->name), at.depth + 1});
  }
  hivex_close(h);
  return ok;
}

bool SaveHive(const std::string& file, Registry& registry, const HivePlace& place, const std::string& backup,
              bool& changed, std::string& error) {
  changed = false;
  hive_h* h = hivex_open(file.c_str(), HIVEX_OPEN_WRITE);
  if (h == nullptr) {
    error = ErrnoText(file);
    return false;
  }
  HiveWriter writer(h, registry, place.root);
  bool ok = writer.Sync(hivex_root(h), place.path);
  if (!ok) error = file + ": " + writer.error;
  if (ok && writer.changed) {
    std::error_code ec;
    if (!backup.empty() &&
        !std::filesystem::copy_file(file, backup, std::filesystem::copy_options::overwrite_existing, ec)) {
      error = file + ": cannot copy it to " + backup + " (" + ec.message() + ")";
      ok = false;
    }
    // Written beside the hive and renamed over it: a failed write leaves the hive as it was.
    const std::string next = file + ".orvnew";
    if (ok && hivex_commit(h, next.c_str(), 0) != 0) {
      error = ErrnoText(next);
      std::filesystem::remove(next, ec);
      ok = false;
    }
    if (ok && std::rename(next.c_str(), file.c_str()) != 0) {
      error = ErrnoText(file);
      std::filesystem::remove(next, ec);
      ok = false;
    }
    changed = ok;
  }
  hivex_close(h);
  return ok;
}

void SyncTree(Registry& registry, const HivePlace& from, const HivePlace& to, TreeSync mode) {
  SyncKey(registry, from, to, mode);
}

// The base block and one 4 KB bin holding the root key, its security
// record and the free rest of the bin, laid out as the regf format has it.
std::string EmptyHiveBytes(const std::string& rootName) {
  constexpr size_t kBase = 0x1000, kBin = 0x1000;
  std::string bytes(kBase + kBin, '\0');
  std::memcpy(&bytes[0], "regf", 4);
  Put32(bytes, 0x04, 1);       // sequence numbers: equal, the hive is consistent
  Put32(bytes, 0x08, 1);
  Put32(bytes, 0x14, 1);       // version 1.3
  Put32(bytes, 0x18, 3);
  Put32(bytes, 0x1C, 0);       // primary file
  Put32(bytes, 0x20, 1);       // direct memory load
  Put32(bytes, 0x24, 0x20);    // the root key's cell
  Put32(bytes, 0x28, kBin);    // the size of the bins
  Put32(bytes, 0x2C, 1);
  uint32_t sum = 0;
  for (size_t i = 0; i < 0x1FC; i += 4)
    sum ^= static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
           (static_cast<unsigned char>(bytes[i + 2]) << 16) | (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24);
  Put32(bytes, 0x1FC, sum);

  const size_t bin = kBase;
  std::memcpy(&bytes[bin], "hbin", 4);
  Put32(bytes, bin + 0x04, 0);
  Put32(bytes, bin + 0x08, kBin);

  // The root key, in a cell at bin offset 0x20.
  const std::string name = rootName.substr(0, 255);
  const size_t nkSize = (4 + 0x4C + name.size() + 7) & ~size_t(7);
  const size_t nk = bin + 0x20;
  Put32(bytes, nk, static_cast<uint32_t>(-static_cast<int32_t>(nkSize)));
  const size_t k = nk + 4;
  std::memcpy(&bytes[k], "nk", 2);
  Put16(bytes, k + 0x02, 0x2C);  // root key, not deletable, name in Latin-1
  Put32(bytes, k + 0x10, 0xFFFFFFFF);  // parent
  Put32(bytes, k + 0x1C, 0xFFFFFFFF);  // sub-key list
  Put32(bytes, k + 0x20, 0xFFFFFFFF);  // volatile sub-key list
  Put32(bytes, k + 0x28, 0xFFFFFFFF);  // value list
  const size_t skCell = 0x20 + nkSize;
  Put32(bytes, k + 0x2C, static_cast<uint32_t>(skCell));  // security record
  Put32(bytes, k + 0x30, 0xFFFFFFFF);  // class name
  Put16(bytes, k + 0x48, static_cast<uint16_t>(name.size()));
  std::memcpy(&bytes[k + 0x4C], name.data(), name.size());

  // The security record: a list of one, referenced by the root key, with an
  // empty self-relative descriptor (every key added inherits it).
  const size_t descriptor = 20;
  const size_t skSize = (4 + 0x14 + descriptor + 7) & ~size_t(7);
  const size_t sk = bin + skCell;
  Put32(bytes, sk, static_cast<uint32_t>(-static_cast<int32_t>(skSize)));
  std::memcpy(&bytes[sk + 4], "sk", 2);
  Put32(bytes, sk + 4 + 0x04, static_cast<uint32_t>(skCell));  // next
  Put32(bytes, sk + 4 + 0x08, static_cast<uint32_t>(skCell));  // previous
  Put32(bytes, sk + 4 + 0x0C, 1);                               // references
  Put32(bytes, sk + 4 + 0x10, static_cast<uint32_t>(descriptor));
  bytes[sk + 4 + 0x14] = 1;                   // revision
  Put16(bytes, sk + 4 + 0x16, 0x8000);        // self-relative

  // The rest of the bin is one free cell.
  const size_t freeCell = skCell + skSize;
  Put32(bytes, bin + freeCell, static_cast<uint32_t>(kBin - freeCell));
  return bytes;
}

}  // namespace orv
