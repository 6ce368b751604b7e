#include "platform/hive/hive_registry.h"

#include <hivex.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "base/text.h"
#include "platform/memory_registry.h"

namespace orv {

namespace {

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
  std::string text;
  return ExactCp1252FromUtf8(utf8, text);
}

// The value kind is a 32-bit number in the hive and any number may stand
// there (later systems store kinds above the documented ones); the
// library's enumeration cannot hold them all, so it is never used as one.
static_assert(sizeof(hive_type) == sizeof(uint32_t), "the value kind is read as a 32-bit number");
hive_type* KindOut(uint32_t& kind) { return reinterpret_cast<hive_type*>(&kind); }
hive_set_value SetValue(char* name, uint32_t kind, const std::string& data) {
  hive_set_value v{};
  v.key = name;
  std::memcpy(&v.t, &kind, sizeof kind);
  v.len = data.size();
  v.value = const_cast<char*>(data.data());
  return v;
}

struct NamedChild {
  hive_node_h node;
  std::string name;  // code page
};

struct HiveValue {
  std::string name;  // code page
  uint32_t kind = 0;
  std::string raw;   // as stored
  std::string stored;  // the name as hivex gives it (UTF-8)
  bool nameable = true;
};

std::string Join(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "\\" + name;
}

std::string ErrnoText(const std::string& file) {
  return file + ": " + std::strerror(errno);
}

// What a sound hive of `size` bytes can hold at most, names and data
// together, with room for small hives: the reading stops there.
uint64_t ReadBudget(const std::string& file) {
  struct stat st;
  const uint64_t size = ::stat(file.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return 4 * size + (1u << 20);
}

// Reads keys and values of a hive, noting the first damage it meets and
// what it has read, and stopping at the budget.
class HiveReader {
 public:
  HiveReader(hive_h* h, uint64_t budget) : h_(h), budget_(budget) {}

  std::string damage;  // the first damage met; empty while the hive looks sound

  void Damage(const std::string& what) {
    if (damage.empty()) damage = what;
  }
  bool Exhausted() const { return exhausted_; }

  // The sub-keys the engine can name, in the hive's order; a name that two
  // sub-keys share without regard to case is damage, and both are left out.
  // `leftOut` gets the upper-case names left out.
  std::vector<NamedChild> Children(hive_node_h node, const std::string& path,
                                   std::set<std::string>* leftOut = nullptr) {
    std::vector<NamedChild> out;
    errno = 0;
    Owned<hive_node_h> list(hivex_node_children(h_, node));
    if (!list) {
      Damage("the sub-keys of \"" + path + "\" cannot be read");
      return out;
    }
    std::map<std::string, int> seen;
    for (hive_node_h* c = list.get(); *c != 0 && !exhausted_; ++c) {
      Owned<char> raw(hivex_node_name(h_, *c));
      if (!raw) {
        Damage("a sub-key of \"" + path + "\" has no readable name");
        continue;
      }
      const std::string utf8 = raw.get();
      if (!Spend(utf8.size())) break;
      const std::string name = Cp1252FromUtf8(utf8);
      if (!Nameable(utf8, true)) {
        if (leftOut != nullptr) leftOut->insert(UpperCase(name));
        continue;
      }
      ++seen[UpperCase(name)];
      out.push_back({*c, name});
    }
    std::vector<NamedChild> unique;
    for (NamedChild& c : out) {
      if (seen[UpperCase(c.name)] == 1) {
        unique.push_back(std::move(c));
        continue;
      }
      Damage("two sub-keys of \"" + path + "\" are named \"" + c.name + "\"");
      if (leftOut != nullptr) leftOut->insert(UpperCase(c.name));
    }
    return unique;
  }

  // The values of a key, each once: a value listed twice, or a name two
  // values share, is damage and read once.
  std::vector<HiveValue> Values(hive_node_h node, const std::string& path) {
    std::vector<HiveValue> out;
    Owned<hive_value_h> list(hivex_node_values(h_, node));
    if (!list) {
      Damage("the values of \"" + path + "\" cannot be read");
      return out;
    }
    std::set<hive_value_h> listed;
    std::set<std::string> names;
    for (hive_value_h* v = list.get(); *v != 0 && !exhausted_; ++v) {
      if (!listed.insert(*v).second) {
        Damage("a value of \"" + path + "\" is listed more than once");
        continue;
      }
      HiveValue value;
      Owned<char> key(hivex_value_key(h_, *v));
      uint32_t kind = 0;
      size_t length = 0;
      if (!key || hivex_value_type(h_, *v, KindOut(kind), &length) != 0) {
        Damage("a value of \"" + path + "\" cannot be read");
        continue;
      }
      value.stored = key.get();
      value.name = Cp1252FromUtf8(value.stored);
      value.nameable = Nameable(value.stored, false);
      if (!names.insert(value.nameable ? UpperCase(value.name) : "\n" + value.stored).second) {
        Damage("two values of \"" + path + "\" are named \"" + value.name + "\"");
        continue;
      }
      if (!Spend(value.stored.size() + length)) break;
      Owned<char> bytes(hivex_value_value(h_, *v, KindOut(kind), &length));
      if (!bytes) {
        Damage("the value \"" + value.name + "\" of \"" + path + "\" cannot be read");
        continue;
      }
      value.kind = kind;
      value.raw.assign(bytes.get(), length);
      out.push_back(std::move(value));
    }
    return out;
  }

 private:
  bool Spend(uint64_t bytes) {
    if (bytes > budget_) {
      exhausted_ = true;
      Damage("it holds more data than a hive of its size can");
      return false;
    }
    budget_ -= bytes;
    return true;
  }

  hive_h* h_;
  uint64_t budget_;
  bool exhausted_ = false;
};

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

// Whether two trees hold the same keys and values, names without regard to case.
bool SameTree(Registry& a, const HivePlace& pa, Registry& b, const HivePlace& pb, size_t depth = 0) {
  const KeyContent x = ReadKey(a, pa.root, pa.path), y = ReadKey(b, pb.root, pb.path);
  if (x.exists != y.exists || x.children.size() != y.children.size() || x.values.size() != y.values.size())
    return false;
  std::map<std::string, const HiveValue*> values;
  for (const HiveValue& v : x.values) values[UpperCase(v.name)] = &v;
  for (const HiveValue& v : y.values) {
    auto it = values.find(UpperCase(v.name));
    if (it == values.end() || it->second->kind != v.kind || it->second->raw != v.raw) return false;
  }
  std::set<std::string> children;
  for (const std::string& c : x.children) children.insert(UpperCase(c));
  for (const std::string& c : y.children)
    if (children.count(UpperCase(c)) == 0) return false;
  if (depth >= kMaxDepth) return true;
  for (const std::string& c : x.children)
    if (!SameTree(a, {pa.root, Join(pa.path, c)}, b, {pb.root, Join(pb.path, c)}, depth + 1)) return false;
  return true;
}

class HiveWriter {
 public:
  HiveWriter(hive_h* h, uint64_t budget, Registry& registry, RegRoot root)
      : h_(h), reader_(h, budget), registry_(registry), root_(root) {}

  bool changed = false;
  std::string error;

  bool Sync(hive_node_h node, const std::string& path) {
    // A key met twice would be written twice, and one deleted below one
    // parent would leave the other pointing at a freed cell.
    if (!visited_.insert(node).second) return Fail("the key \"" + path + "\" is listed twice");
    const KeyContent want = ReadKey(registry_, root_, path);
    if (!SyncValues(node, path, want.values)) return false;

    if (depth_ >= kMaxDepth) return Fail("keys nested too deep below \"" + path + "\"");
    std::set<std::string> wanted;
    for (const std::string& c : want.children) wanted.insert(UpperCase(c));
    std::map<std::string, hive_node_h> present;
    std::set<std::string> unnamed;  // sub-keys the engine cannot name: never touched
    const std::vector<NamedChild> children = reader_.Children(node, path, &unnamed);
    if (!reader_.damage.empty()) return Fail(reader_.damage);
    for (const NamedChild& child : children) {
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
    error = errno != 0 ? what + " (" + std::strerror(errno) + ")" : what;
    return false;
  }

  bool SyncValues(hive_node_h node, const std::string& path, const std::vector<HiveValue>& want) {
    std::vector<HiveValue> have, unnamed;
    errno = 0;
    for (HiveValue& v : reader_.Values(node, path)) (v.nameable ? have : unnamed).push_back(std::move(v));
    if (!reader_.damage.empty()) return Fail(reader_.damage);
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
    for (size_t i = 0; i < want.size(); ++i) set.push_back(SetValue(names[i].data(), want[i].kind, datas[i]));
    // Values the engine cannot name stay as they are.
    for (HiveValue& v : unnamed) set.push_back(SetValue(v.stored.data(), v.kind, v.raw));
    if (hivex_node_set_values(h_, node, set.size(), set.data(), 0) != 0)
      return Fail("cannot write the values of a key");
    changed = true;
    return true;
  }

  hive_h* h_;
  HiveReader reader_;
  Registry& registry_;
  RegRoot root_;
  std::set<hive_node_h> visited_;
  size_t depth_ = 0;
};

// The child's part of StageHive: the changes applied to `file`, written to
// `target` and read back. True when it worked; `changed` tells whether
// anything was written; `message` says what failed.
bool WriteStaged(const std::string& file, Registry& registry, const HivePlace& place, const std::string& target,
                 bool& changed, std::string& message) {
  hive_h* h = hivex_open(file.c_str(), HIVEX_OPEN_WRITE);
  if (h == nullptr) {
    message = std::strerror(errno);
    return false;
  }
  HiveWriter writer(h, ReadBudget(file), registry, place.root);
  bool ok = writer.Sync(hivex_root(h), place.path);
  if (!ok) message = writer.error;
  changed = ok && writer.changed;
  if (changed && hivex_commit(h, target.c_str(), 0) != 0) {
    message = std::string("cannot write the new hive (") + std::strerror(errno) + ")";
    ok = false;
  }
  hivex_close(h);
  if (!ok || !changed) return ok;
  const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced) {
    message = std::string("cannot write the new hive (") + std::strerror(errno) + ")";
    return false;
  }
  MemoryRegistry back;
  std::string error, damage;
  if (!LoadHive(target, back, place, error, &damage) || !damage.empty() ||
      !SameTree(registry, place, back, place)) {
    message = "the new hive does not read back as written" + (damage.empty() ? std::string() : ": " + damage);
    return false;
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t put = ::write(fd, data, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

// Copies the open file `in` to a new file named `base`, or the first free
// of `base` followed by 2, 3 ...; never through a link. `name` gets the name.
bool CopyToNewFile(int in, const std::string& base, std::string& name, std::string& error) {
  struct stat st;
  if (::fstat(in, &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  int out = -1;
  for (int n = 1; n < 1000 && out < 0; ++n) {
    name = n == 1 ? base : base + std::to_string(n);
    out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0666);
    if (out < 0 && errno != EEXIST) break;
  }
  if (out < 0) {
    error = "cannot create " + name + " (" + std::strerror(errno) + ")";
    return false;
  }
  bool ok = true;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!WriteAll(out, buffer, static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fsync(out) == 0;
  if (!ok) error = "cannot write " + name + " (" + std::strerror(errno) + ")";
  ok = ::close(out) == 0 && ok;
  if (!ok) ::unlink(name.c_str());
  return ok;
}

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

bool LoadHive(const std::string& file, Registry& registry, const HivePlace& place, std::string& error,
              std::string* damage) {
  if (damage != nullptr) damage->clear();
  hive_h* h = hivex_open(file.c_str(), 0);
  if (h == nullptr) {
    error = ErrnoText(file);
    return false;
  }
  HiveReader reader(h, ReadBudget(file));
  struct Pending {
    hive_node_h node;
    std::string path;
    size_t depth;
  };
  std::vector<Pending> pending{{hivex_root(h), place.path, 0}};
  std::set<hive_node_h> visited;
  bool ok = true;
  while (!pending.empty() && !reader.Exhausted()) {
    Pending at = std::move(pending.back());
    pending.pop_back();
    if (!visited.insert(at.node).second) {
      reader.Damage("the key \"" + at.path + "\" is listed twice (below two keys, or below itself)");
      continue;
    }
    std::unique_ptr<RegistryKey> key = registry.OpenKey(place.root, at.path, kKeyAllAccess, true);
    if (!key) {
      error = file + ": cannot create the key " + at.path;
      ok = false;
      break;
    }
    for (const HiveValue& v : reader.Values(at.node, at.path))
      if (v.nameable) (void)key->SetValue(v.name, v.kind, EngineData(v.kind, v.raw));
    if (at.depth >= kMaxDepth) {
      if (hivex_node_nr_children(h, at.node) != 0)
        reader.Damage("keys are nested deeper than Windows allows below \"" + at.path + "\"");
      continue;
    }
    const std::vector<NamedChild> children = reader.Children(at.node, at.path);
    // Taken from the back: pushed in reverse, they are visited in the hive's order.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      pending.push_back({it->node, Join(at.path, it->name), at.depth + 1});
  }
  hivex_close(h);
  if (damage != nullptr) *damage = reader.damage;
  return ok;
}

// The exit code of a child that failed and said why.
constexpr int kStageFailed = 3;

bool StageHive(const std::string& file, Registry& registry, const HivePlace& place, StagedHive& staged,
               std::string& error) {
  staged = StagedHive{file, std::string(), std::string()};
  const size_t slash = file.rfind('/');
  std::string pattern = (slash == std::string::npos ? std::string(".") : file.substr(0, slash)) + "/.orvstage-XXXXXX";
  // A folder made anew: nothing in it can be a link planted beforehand.
  if (::mkdtemp(&pattern[0]) == nullptr) {
    error = file + ": cannot make a folder beside it (" + std::strerror(errno) + ")";
    return false;
  }
  staged.folder = pattern;
  const std::string target = staged.folder + "/hive";
  int pipe[2];
  if (::pipe(pipe) != 0) {
    error = ErrnoText(file);
    DiscardHive(staged);
    return false;
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // The library's assertions end the child by its signal, whatever
    // handlers the parent has.
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, SIG_DFL);
    ::close(pipe[0]);
    bool changed = false;
    std::string message;
    const bool ok = WriteStaged(file, registry, place, target, changed, message);
    const std::string report = (changed ? "1" : "0") + message;
    (void)WriteAll(pipe[1], report.data(), report.size());
    ::_exit(ok ? 0 : kStageFailed);
  }
  ::close(pipe[1]);
  std::string report;
  char buffer[512];
  for (ssize_t got; child > 0 && ((got = ::read(pipe[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR));)
    if (got > 0) report.append(buffer, static_cast<size_t>(got));
  ::close(pipe[0]);
  int status = 0;
  if (child < 0) {
    error = file + ": cannot start the hive work (" + std::strerror(errno) + ")";
  } else if (::waitpid(child, &status, 0) != child) {
    error = ErrnoText(file);
  } else if (WIFSIGNALED(status)) {
    error = file + ": the hive library gave up on it (signal " + std::to_string(WTERMSIG(status)) +
            "): the hive is damaged";
  } else if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != kStageFailed) ||
             report.empty()) {
    error = file + ": the hive work ended unexpectedly (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
  } else if (WEXITSTATUS(status) == kStageFailed) {
    error = file + ": " + report.substr(1);
  } else {
    if (report[0] == '1') staged.staged = target;
    else DiscardHive(staged);
    return true;
  }
  DiscardHive(staged);
  return false;
}

bool CommitHive(StagedHive& staged, const std::string& backupBase, std::string& backup, std::string& error) {
  backup.clear();
  if (staged.staged.empty()) return true;
  if (!backupBase.empty()) {
    const int in = ::open(staged.file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    std::string why;
    const bool copied = in >= 0 && CopyToNewFile(in, backupBase, backup, why);
    if (in < 0) why = std::strerror(errno);
    if (in >= 0) ::close(in);
    if (!copied) {
      error = staged.file + ": no backup made, the hive is left as it was (" + why + ")";
      backup.clear();
      DiscardHive(staged);
      return false;
    }
  }
  // A rename replaces the name itself: a link there would be replaced, not followed.
  if (std::rename(staged.staged.c_str(), staged.file.c_str()) != 0) {
    error = ErrnoText(staged.file);
    if (!backup.empty()) ::unlink(backup.c_str());
    backup.clear();
    DiscardHive(staged);
    return false;
  }
  staged.staged.clear();
  DiscardHive(staged);
  return true;
}

void DiscardHive(StagedHive& staged) {
  if (!staged.staged.empty()) ::unlink(staged.staged.c_str());
  if (!staged.folder.empty()) ::rmdir(staged.folder.c_str());
  staged.staged.clear();
  staged.folder.clear();
}

bool SaveHive(const std::string& file, Registry& registry, const HivePlace& place, const std::string& backup,
              bool& changed, std::string& error) {
  changed = false;
  StagedHive staged;
  std::string made;
  if (!StageHive(file, registry, place, staged, error)) return false;
  changed = !staged.staged.empty();
  if (!CommitHive(staged, backup, made, error)) {
    changed = false;
    return false;
  }
  return true;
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
