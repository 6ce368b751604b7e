#include "remedy/exregistry.h"

#include <algorithm>
#include <string_view>

#include "base/errors.h"
#include "base/text.h"

namespace orv {

namespace {

struct RootName {
  RegRoot root;
  const char* name;
};

constexpr RootName kRootNames[] = {
    {RegRoot::ClassesRoot, "HKEY_CLASSES_ROOT"},
    {RegRoot::CurrentUser, "HKEY_CURRENT_USER"},
    {RegRoot::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {RegRoot::Users, "HKEY_USERS"},
    {RegRoot::PerformanceData, "HKEY_PERFORMANCE_DATA"},
    {RegRoot::CurrentConfig, "HKEY_CURRENT_CONFIG"},
    {RegRoot::DynData, "HKEY_DYN_DATA"},
};

constexpr char kBadFormat[] = "Bad file format.  Missing REGEDIT4 in first line.";
constexpr uint32_t kWalkBufferStep = 65536;
// A line that reaches this many columns with its next byte is continued.
constexpr size_t kWrapColumn = 77;

std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string Hex2(unsigned char byte) {
  static const char kDigits[] = "0123456789abcdef";
  return {kDigits[byte >> 4], kDigits[byte & 15]};
}

std::string Hex8(uint32_t value) {
  std::string out;
  for (int shift = 28; shift >= 0; shift -= 4) out += "0123456789abcdef"[(value >> shift) & 15];
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool FitsOnOneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

// The value-name part of a line: the escaped name in quotes and "=", or "@="
// for the default value.
std::string ValuePrefix(const std::string& name) {
  return name.empty() ? "@=" : "\"" + Escape(name) + "\"=";
}

// Appends the lines of one value as the tree export writes them: `line` holds
// the prefix. A byte list is wrapped before the column limit, each finished
// line ending in a backslash and each continuation beginning with two blanks.
void AppendValueLines(std::string line, uint32_t kind, const std::string& data,
                      std::vector<std::string>& out) {
  // A line break inside a string would end its line and make the rest of the
  // text read as lines of their own; such a string keeps its bytes in hex.
  if (kind == kRegSz && FitsOnOneLine(RegDataText(data))) {
    out.push_back(line + "\"" + Escape(RegDataText(data)) + "\"");
    return;
  }
  if (kind == kRegDword && data.size() == 4) {
    out.push_back(line + "dword:" + Hex8(RegDataDword(data)));
    return;
  }
  // A number of another size than four bytes keeps its exact bytes this way.
  line += kind == kRegBinary ? "hex:" : "hex(" + std::to_string(kind) + "):";
  for (size_t i = 0; i < data.size(); ++i) {
    std::string piece = Hex2(static_cast<unsigned char>(data[i]));
    if (i + 1 < data.size()) piece += ',';
    if (line.size() + piece.size() >= kWrapColumn) {
      out.push_back(line + piece + "\\");
      line = "  ";
    } else {
      line += piece;
    }
  }
  out.push_back(line);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(const std::string& s, size_t pos) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  return pos;
}

// The text with the two escapes of the export resolved: a backslash before a
// backslash or a double quote. Any other backslash stays as it is, so that
// files written by hand, or by tools that escape nothing
// ("C:\WINDOWS\system32"), read as they were meant.
std::string Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) ++i;
    out += text[i];
  }
  return out;
}

// The lines of a text one at a time, ended by CR LF, LF or CR, as SplitLines
// gives them, without holding them all.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const size_t end = text_.find_first_of("\r\n", pos_);
    ++number_;
    if (end == std::string_view::npos) {
      line = text_.substr(pos_);
      pos_ = text_.size();
      return true;
    }
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return true;
  }
  size_t Number() const { return number_; }  // of the line Next gave last, from 1

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t number_ = 0;
};

size_t KeyDepth(const std::string& path) {
  size_t depth = 0;
  for (size_t pos = 0; pos < path.size();) {
    size_t next = path.find('\\', pos);
    if (next == std::string::npos) next = path.size();
    if (next > pos) ++depth;
    pos = next + 1;
  }
  return depth;
}

uint32_t ParseDword(const std::string& text) {
  uint64_t value = 0;
  bool ok = !text.empty();
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) {
      ok = false;
      break;
    }
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFull) {
      ok = false;
      break;
    }
  }
  if (!ok) throw ConversionError("'" + EscapeForListing(text) + "' is not a valid hexadecimal number");
  return static_cast<uint32_t>(value);
}

// The kind between the parentheses of "hex(...)": a signed 32-bit number as
// in files of old, or the unsigned number the export writes for kinds above
// 0x7FFFFFFF.
uint32_t ParseKind(const std::string& text) {
  int32_t value = 0;
  if (TryStrToInt(text, value)) return static_cast<uint32_t>(value);
  uint64_t unsignedValue = 0;
  bool ok = !text.empty() && text.size() <= 10;
  for (char c : text) ok = ok && c >= '0' && c <= '9';
  if (ok) {
    for (char c : text) unsignedValue = unsignedValue * 10 + static_cast<uint64_t>(c - '0');
    if (unsignedValue <= 0xFFFFFFFFull) return static_cast<uint32_t>(unsignedValue);
  }
  return static_cast<uint32_t>(StrToInt(text));  // raises ConversionError
}

// Every run of hexadecimal digits gives one byte: the low eight bits of the
// run's value. Anything else separates runs.
std::string ParseHexRuns(const std::string& text) {
  std::string bytes;
  unsigned value = 0;
  bool inRun = false;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit >= 0) {
      value = ((value << 4) | static_cast<unsigned>(digit)) & 0xFF;
      inRun = true;
    } else if (inRun) {
      bytes += static_cast<char>(value);
      value = 0;
      inRun = false;
    }
  }
  if (inRun) bytes += static_cast<char>(value);
  return bytes;
}

std::string WithoutOuterBackslashes(const std::string& path) {
  const size_t begin = path.find_first_not_of('\\');
  if (begin == std::string::npos) return "";
  const size_t end = path.find_last_not_of('\\');
  return path.substr(begin, end - begin + 1);
}

}  // namespace

std::string RootKeyName(uint32_t handle) {
  for (const RootName& row : kRootNames)
    if (static_cast<uint32_t>(row.root) == handle) return row.name;
  return "";
}

bool RootKeyFromName(const std::string& name, RegRoot& root) {
  for (const RootName& row : kRootNames) {
    if (name == row.name) {
      root = row.root;
      return true;
    }
  }
  return false;
}

TExRegistry::TExRegistry(Registry& registry, uint32_t access) : local_(registry), access_(access) {}

TExRegistry::~TExRegistry() = default;

Registry* TExRegistry::Active() const {
  if (remote_) return remote_.get();
  return unreachable_ ? nullptr : &local_;
}

std::string TExRegistry::NamedRoot() const {
  return RootKeyName(namingRoot_ ? namingRoot_ : static_cast<uint32_t>(root_));
}

void TExRegistry::SetRootKey(RegRoot root) {
  CloseKey();
  remote_.reset();
  unreachable_ = false;
  machineName_.clear();
  root_ = root;
  namingRoot_ = 0;
}

bool TExRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::string path;
  if (!key.empty() && key[0] == '\\')
    path = WithoutOuterBackslashes(key);
  else if (currentKey_ && !currentPath_.empty())
    path = WithoutOuterBackslashes(currentPath_ + "\\" + key);
  else
    path = WithoutOuterBackslashes(key);
  CloseKey();
  Registry* registry = Active();
  openStatus_ = kRegInvalidHandle;
  if (!registry) return false;
  currentKey_ = registry->OpenKey(root_, path, access_, canCreate, &openStatus_);
  if (!currentKey_) return false;
  currentPath_ = path;
  return true;
}

bool TExRegistry::OpenKeyReadOnly(const std::string& key) {
  const uint32_t saved = access_;
  access_ = kKeyRead;
  const bool ok = OpenKey(key, false);
  access_ = saved;
  return ok;
}

void TExRegistry::CloseKey() {
  currentKey_.reset();
  currentPath_.clear();
}

long TExRegistry::NoKeyStatus() const {
  return openStatus_ != kRegOk ? openStatus_ : kRegInvalidHandle;
}

uint32_t TExRegistry::GetValueKind(const std::string& name) const {
  if (!currentKey_) return 0;
  uint32_t kind = 0;
  std::string data;
  if (currentKey_->QueryValue(name, kind, data) != kRegOk) return 0;
  return kind;
}

void TExRegistry::ExportValue(const std::string& name, std::vector<std::string>& lines) const {
  if (!FitsOnOneLine(name) || !FitsOnOneLine(currentPath_)) return;
  lines.push_back("[" + RootKeyName(static_cast<uint32_t>(root_)) + "\\" + currentPath_ + "]");
  uint32_t kind = 0;
  std::string data;
  if (currentKey_ && currentKey_->QueryValue(name, kind, data) == kRegOk)
    AppendValueLines(ValuePrefix(name), kind, data, lines);
  else
    lines.push_back(ValuePrefix(name));
  lines.emplace_back();
}

void TExRegistry::ExportKeyTree(std::vector<std::string>& lines) {
  if (!currentKey_) return;
  std::vector<std::string> output;
  std::string lastKeyWritten;
  bool first = true;
  const std::string rootName = NamedRoot();
  WalkKeyTree(true, [&](const RegWalkItem& item) {
    // A key or value name with a line break cannot be written as a line:
    // it is left out rather than let it make lines of its own.
    if (!FitsOnOneLine(item.keyPath)) return;
    if (first || item.keyPath != lastKeyWritten) {
      output.emplace_back();
      output.push_back("[" + rootName + "\\" + item.keyPath + "]");
      lastKeyWritten = item.keyPath;
      first = false;
    }
    if (item.dataSize == 0 || !FitsOnOneLine(item.valueName)) return;
    AppendValueLines(ValuePrefix(item.valueName), item.kind, item.data, output);
  });
  lines.insert(lines.end(), output.begin(), output.end());
  lines.emplace_back();
}

void TExRegistry::WalkKeyTree(bool fetchData, const RegWalkVisitor& visitor) {
  Registry* registry = Active();
  if (!visitor || !registry) return;
  static const std::string kNone;
  std::string buffer;
  buffer.reserve(kWalkBufferStep);

  struct Frame {
    std::unique_ptr<RegistryKey> key;
    std::string path;
    uint32_t subKeys;
    uint32_t next;
  };
  std::vector<Frame> stack;

  // Reports the values of the key at `path` and leaves it on the stack for
  // its sub-keys; a key that will not open or answer is left out.
  auto visit = [&](const std::string& path) {
    std::unique_ptr<RegistryKey> key = registry->OpenKey(root_, path, kKeyRead, false);
    RegKeyInfo info;
    if (!key || key->QueryInfo(info) != kRegOk) return;
    if (info.values == 0) {
      visitor(RegWalkItem{path, false, kNone, 0, kNone, 0});
    } else {
      // Room for the largest value and a terminating byte, in whole steps.
      if (buffer.capacity() <= info.maxValueDataSize)
        buffer.reserve((uint64_t{info.maxValueDataSize} + kWalkBufferStep) / kWalkBufferStep *
                       kWalkBufferStep);
      std::string name;
      for (uint32_t index = 0; index < info.values; ++index) {
        uint32_t kind = 0;
        if (key->EnumValue(index, name, kind, &buffer) != kRegOk) break;
        const uint32_t size = static_cast<uint32_t>(buffer.size());
        visitor(RegWalkItem{path, true, name, size, fetchData ? buffer : kNone, kind});
      }
    }
    stack.push_back(Frame{std::move(key), path, info.subKeys, 0});
  };

  visit(currentPath_);
  while (!stack.empty()) {
    Frame& top = stack.back();
    std::string name;
    if (top.next >= top.subKeys || top.key->EnumKey(top.next, name) != kRegOk) {
      stack.pop_back();
      continue;
    }
    ++top.next;
    visit(top.path.empty() ? name : top.path + "\\" + name);
  }
}

void TExRegistry::BindRootKey(RegRoot root, const std::string& machineName) {
  CloseKey();
  remote_.reset();
  unreachable_ = false;
  machineName_ = machineName;
  root_ = root;
  namingRoot_ = static_cast<uint32_t>(root);
  if (machineName.empty()) return;
  long status = 0;
  remote_ = local_.ConnectRemote("\\\\" + machineName, root, status);
  if (!remote_) {
    unreachable_ = true;
    throw RegistryError("Unable to connect to the registry on " + machineName + " (" +
                            std::to_string(status) + ")",
                        status);
  }
}

void TExRegistry::ImportRegFile(const std::string& fileName, const FileSystem& fs) {
  std::string text;
  if (!fs.ReadWholeFile(fileName, text)) throw RegistryError("Cannot open file \"" + fileName + "\"");
  ImportRegText(text);
}

void TExRegistry::ImportRegText(const std::string& text) {
  LineCursor lines(text);
  std::string_view first;
  bool found = false;
  while (lines.Next(first)) {
    const std::string trimmed = Trim(first);
    if (!trimmed.empty() && trimmed[0] != ';') {
      found = true;
      break;
    }
  }
  if (!found || first != "REGEDIT4") throw RegistryError(kBadFormat);
  // Values have a key only after a valid key line, never the key the caller
  // had open.
  CloseKey();
  importTarget_ = false;
  std::string_view next;
  while (lines.Next(next)) {
    const size_t number = lines.Number();
    std::string line = Trim(next);
    while (!line.empty() && line.back() == '\\') {
      line.pop_back();
      if (!lines.Next(next)) break;
      line.append(next.data(), next.size());
    }
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[')
      ImportKeyLine(line, number);
    else if ((line[0] == '"' || line[0] == '@') && importTarget_)
      ImportValueLine(line);
  }
}

void TExRegistry::ImportKeyLine(const std::string& line, size_t number) {
  // Until this line proves valid, what follows has no key.
  importTarget_ = false;
  CloseKey();
  if (line.size() < 2 || line.back() != ']') return;
  const std::string body = line.substr(1, line.size() - 2);
  const size_t slash = body.find('\\');
  if (slash == std::string::npos) return;
  RegRoot root;
  if (!RootKeyFromName(body.substr(0, slash), root)) return;
  const std::string path = WithoutOuterBackslashes(body.substr(slash + 1));
  if (path.empty()) return;
  if (KeyDepth(path) > kMaxKeyDepth) {
    const std::string shown = line.size() > 80 ? line.substr(0, 76) + "...]" : line;
    throw RegistryError("Line " + std::to_string(number) + ": the key " + EscapeForListing(shown) +
                        " is more than " + std::to_string(kMaxKeyDepth) + " levels deep");
  }
  BindRootKey(root, machineName_);
  importTarget_ = true;
  // A key that cannot be created leaves no key open: the string and number
  // writes that follow then fail as writes.
  OpenKey("\\" + path, true);
}

void TExRegistry::ImportValueLine(const std::string& line) {
  std::string name;
  size_t pos = 1;
  if (line[0] == '"') {
    // The name as the export writes it, quotes and backslashes escaped; any
    // other backslash is part of the name.
    while (pos < line.size() && line[pos] != '"') {
      if (line[pos] == '\\' && pos + 1 < line.size() && (line[pos + 1] == '\\' || line[pos + 1] == '"'))
        ++pos;
      name += line[pos++];
    }
    if (pos < line.size()) ++pos;
  }
  pos = SkipBlanks(line, pos);
  if (pos == line.size() || line[pos] != '=') return;
  pos = SkipBlanks(line, pos + 1);
  if (pos == line.size()) return;
  const std::string data = line.substr(pos);

  auto writeFailed = [&](long status) {
    throw RegistryError("Unable to write the value \"" + name + "\" of [" +
                            RootKeyName(static_cast<uint32_t>(root_)) + "\\" +
                            currentPath_ + "] (" + std::to_string(status) + ")",
                        status);
  };
  if (data[0] == '"') {
    const std::string text = Unescape(data.size() >= 2 ? data.substr(1, data.size() - 2) : "");
    const long status =
        currentKey_ ? currentKey_->SetValue(name, kRegSz, RegStringData(text)) : NoKeyStatus();
    if (status != kRegOk) writeFailed(status);
    return;
  }

  const size_t wordEnd = std::min(data.find_first_of(" \t(:"), data.size());
  const std::string word = data.substr(0, wordEnd);
  size_t colon = wordEnd;
  if (SameText(word, "dword")) {
    colon = SkipBlanks(data, colon);
    if (colon == data.size() || data[colon] != ':') return;
    const uint32_t value = ParseDword(data.substr(SkipBlanks(data, colon + 1)));
    const long status =
        currentKey_ ? currentKey_->SetValue(name, kRegDword, RegDwordData(value)) : NoKeyStatus();
    if (status != kRegOk) writeFailed(status);
  } else if (SameText(word, "hex")) {
    uint32_t kind = kRegBinary;
    if (colon < data.size() && data[colon] == '(') {
      const size_t close = data.find(')', colon);
      const size_t end = close == std::string::npos ? data.size() : close;
      kind = ParseKind(data.substr(colon + 1, end - colon - 1));
      colon = end == data.size() ? end : end + 1;
    }
    colon = SkipBlanks(data, colon);
    if (colon == data.size() || data[colon] != ':') return;
    // A raw value that will not write does not end the import.
    if (currentKey_) (void)currentKey_->SetValue(name, kind, ParseHexRuns(data.substr(colon + 1)));
  }
}

void LoadRegistryText(Registry& registry, const std::string& text) {
  TExRegistry(registry).ImportRegText(text);
}

}  // namespace orv
