#include "remedy/quarantine.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

#include "base/errors.h"
#include "base/text.h"
#include "core/cipher.h"
#include "core/ipcmessage.h"
#include "core/textids.h"
#include "core/zip/zipnames.h"
#include "core/zip/zipreader.h"
#include "core/zip/zipwriter.h"
#include "remedy/exregistry.h"

namespace orv {

namespace {

constexpr uint32_t kArchiveHeadSize = 8;
constexpr const char* kWinsockParameters = "SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\";
constexpr const char* kNameSpaceCatalog =
    "SYSTEM\\CurrentControlSet\\Services\\WinSock2\\Parameters\\NameSpace_Catalog5";
constexpr const char* kUseMyStylesheet = "Use My Stylesheet";
// A history larger than this is no writer's: the archive counts as damaged.
constexpr uint64_t kHistoryLimit = 64u << 20;
constexpr uint32_t kFileAttributeBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

std::string WithBackslash(const std::string& folder) {
  return !folder.empty() && folder.back() != '\\' && folder.back() != '/' ? folder + "\\" : folder;
}

RegRoot RootOfCode(int32_t code) {
  switch (code) {
    case kClassesRoot: return RegRoot::ClassesRoot;
    case kCurrentUser: return RegRoot::CurrentUser;
    case kLocalMachine: return RegRoot::LocalMachine;
    default: return RegRoot::Users;
  }
}

// The archive name becomes a file name as it is: a name that would leave the
// quarantine folder or that no file may carry is refused.
void CheckArchiveName(const std::string& name) {
  bool ok = name != "." && name != "..";
  for (unsigned char c : name)
    if (c < 0x20 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      ok = false;
  if (!ok) throw FileError("\"" + name + "\" cannot be the name of a quarantine archive");
}

// Deletes the cache folder with its contents and creates it again.
void ResetCacheFolder(FileSystem& fs, const std::string& cache) {
  (void)fs.RemoveFolderTree(cache);  // what stays is overwritten; creating the folder tells
  if (!fs.CreateFolder(cache)) throw FileError("Cannot create the folder \"" + cache + "\"");
}

// The path as the file system spells it: every existing part takes the
// letter case of its folder entry. Finds are recorded in lower case; the
// archive keeps the names the user had, so that a restore recreates them.
std::string StoredCase(const FileSystem& fs, const std::string& path) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return path;
  std::string result = path.substr(0, 2);
  result[0] = AsciiUpper(result[0]);
  size_t pos = 3;
  while (pos < path.size()) {
    size_t end = path.find('\\', pos);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(pos, end - pos);
    std::vector<FolderEntry> entries;
    if (!part.empty() && fs.ListFolder(result + "\\", entries)) {
      for (const FolderEntry& entry : entries) {
        if (SameText(entry.name, part)) {
          part = entry.name;
          break;
        }
      }
    }
    result += "\\" + part;
    pos = end + 1;
  }
  if (path.back() == '\\') result += '\\';
  return result;
}

// An entry of the zip part's file list: a single file, or a folder taken
// with every file below it.
struct ZipListItem {
  std::string path;
  bool folder;
};

class ArchiveZip {
 public:
  ArchiveZip(const FileSystem& fs, ProgressObserver& observer) : fs_(fs), observer_(observer) {}

  // Stores a file under its full path unless it is missing, unreadable or
  // cannot be stored (a path without a drive has no member name); whether
  // it has the archive attribute does not matter, since removal deletes it
  // either way. A file not stored is not among Stored(), and removal
  // leaves it where it is.
  void AddFile(const std::string& path, uint32_t attributes) {
    if (attributes & kAttrDirectory) return;
    const std::string full = fs_.FullPath(path);
    if (!seen_.insert(UpperCase(full)).second) return;
    observer_.WorkingOn(full, nullptr);
    std::string data;
    if (!fs_.ReadWholeFile(path, data)) return;
    if (!zip_.Add(full, data, CivilTime(), static_cast<uint8_t>(attributes & kFileAttributeBits))) return;
    names_.push_back(MemberNameForPath(full));
    stored_.push_back(full);
  }

  void AddPath(const std::string& path) {
    uint32_t attributes = 0;
    if (fs_.GetAttributes(path, attributes)) AddFile(path, attributes);
  }

  // Every file below `folder`, at every depth; folder links are not followed.
  void AddFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    if (!fs_.ListFolder(folder, entries)) return;
    const std::string base = WithBackslash(folder);
    for (const FolderEntry& entry : entries) {
      if (entry.IsFolder()) {
        if (!(entry.attributes & kAttrReparsePoint)) AddFolder(base + entry.name);
      } else {
        AddFile(base + entry.name, entry.attributes);
      }
    }
  }

  // A working file just written to the cache folder, under its full path; a
  // program folder without a drive (a native folder) gives no such path, and
  // the file is stored under its own name: restore knows it by that alone.
  void AddWorkFile(const std::string& path) {
    std::string full = fs_.FullPath(path), checked;
    if (!FullMemberPath(full, checked)) full = full.substr(full.find_last_of("\\/:") + 1);
    std::string data;
    if (!fs_.ReadWholeFile(path, data) || !zip_.Add(full, data))
      throw FileError("\"" + full + "\" cannot be stored in the quarantine archive");
    names_.push_back(MemberNameForPath(full));
  }

  std::string Bytes() const { return zip_.Bytes(); }
  const std::vector<std::string>& Names() const { return names_; }
  // The full paths of the object files stored, the working files left out.
  const std::vector<std::string>& Stored() const { return stored_; }

 private:
  const FileSystem& fs_;
  ProgressObserver& observer_;
  ZipWriter zip_;
  std::set<std::string> seen_;
  std::vector<std::string> names_;
  std::vector<std::string> stored_;
};

// Reads the staged archive back as a reader would and compares it with what
// was meant to be written.
bool ArchiveReadsBack(const FileSystem& fs, const std::string& path, const std::string& image,
                      const std::string& history, const std::vector<std::string>& names,
                      int totalObjects) {
  std::string stored, storedHistory, storedZip;
  if (!fs.ReadWholeFile(path, stored) || stored != image) return false;
  if (!SplitArchiveImage(stored, storedHistory, storedZip) || storedHistory != history) return false;
  IniFile ini;
  ini.Parse(storedHistory);
  const std::vector<std::string> sections = ini.Sections();
  if (sections.empty() || sections.front() != kArchiveDataSection ||
      ini.ReadInteger(kArchiveDataSection, "TotalObjects", -1) != totalObjects)
    return false;
  ZipReader zip;
  if (zip.Open(std::move(storedZip)) != ZipOpenStatus::kOk || zip.Members().size() != names.size())
    return false;
  for (size_t i = 0; i < names.size(); ++i)
    if (zip.Members()[i].name != names[i]) return false;
  return true;
}

// A process find names its program file by folder and name; a folder of
// fewer than three characters is unknown (removal leaves such a find alone).
bool ProgramFolderKnown(const tbot& process) { return process.Location.size() >= 3; }
std::string ProgramFileOf(const tbot& process) { return WithBackslash(process.Location) + process.Match; }

void AddHistoryEntries(IniFile& ini, const tbot& t, int index, const std::string& section,
                       const std::vector<std::string>& typeNames) {
  const std::string key = "obj[" + std::to_string(index);
  const std::string type = TypeDisplayName(typeNames, t.ObjType);
  switch (t.ObjType) {
    case kRegKey:
    case kRegValue:
    case kRegData:
    case kFolder:
      ini.WriteString(section, key + "]", type + " : " + t.Location);
      break;
    case kFile:
      ini.WriteString(section, key + "]", type + " : " + t.Location + t.Match);
      break;
    case kLsp:
      ini.WriteString(section, key + "]", type + " : " + t.Location + " (" + t.Match + ")");
      break;
    case kNsp:
      ini.WriteString(section, key + "]", type + " : " + t.Location + " (" + t.ValueName + ")");
      break;
    case kCssHijack: {
      const std::string data = TypeDisplayName(typeNames, kRegData);
      ini.WriteString(section, key + "1/3]",
                      data + " : " + t.Location + " (" + t.ValueName + " = " + t.Match + ")");
      ini.WriteString(section, key + "2/3]", data + " : " + t.Location + " (Use My Stylesheet = 1)");
      ini.WriteString(section, key + "3/3]", TypeDisplayName(typeNames, kFile) + " : " + t.Match);
      break;
    }
    case kHostsFile:
      ini.WriteString(section, key + "]", type + " : " + t.Match + "    " + t.ValueName);
      break;
    case kProcess:
      // The program file is stored, so the history names it for the restore.
      if (ProgramFolderKnown(t)) ini.WriteString(section, key + "]", type + " : " + ProgramFileOf(t));
      break;
    default:  // codes no result carries
      break;
  }
}

IniFile HistoryOf(const tbotlist& objects, const std::vector<std::string>& families,
                  const std::vector<std::string>& typeNames, const std::string& created) {
  IniFile ini;
  ini.WriteString(kArchiveDataSection, "Created", created);
  ini.WriteInteger(kArchiveDataSection, "TotalObjects", objects.Count());
  int index = 0;
  for (const auto& t : objects) {
    AddHistoryEntries(ini, *t, index, FamilyName(families, t->Family), typeNames);
    ++index;
  }
  return ini;
}

// One empty line after each section, the last one included.
std::string HistoryText(const IniFile& ini) {
  std::string text = ini.Serialize();
  if (!text.empty()) text += "\r\n";
  return text;
}

std::string ProtocolCatalogName(HelperLibrary& helper) {
  std::vector<char> buffer(PathVariables::kHelperBufferSize, '\0');
  const int32_t n = helper.GetProtocolCatalog(buffer.data(), static_cast<int32_t>(buffer.size()));
  if (n <= 0) return std::string();
  return std::string(buffer.data(), std::min<size_t>(static_cast<size_t>(n), buffer.size() - 1));
}

void ExportTree(TExRegistry& ex, RegRoot root, const std::string& path, std::vector<std::string>& lines) {
  ex.BindRootKey(root, "");
  if (ex.OpenKeyReadOnly("\\" + path)) ex.ExportKeyTree(lines);
  ex.CloseKey();
}

void Notify(QuarantineContext& ctx, const std::string& text) {
  if (ctx.logEvents) ctx.observer.SendMonitorEvent(text);
}

std::string CounterText(const QuarantineContext& ctx, size_t entries) {
  return std::to_string(entries) + " " + ctx.texts.Get(kTextItems);
}

// The zip part of an archive file, deciphered as it is read.
class ZipPart : public ReadableFile {
 public:
  ZipPart(std::unique_ptr<ReadableFile> file, uint64_t offset)
      : file_(std::move(file)), offset_(offset) {}
  uint64_t Size() const override { return file_->Size() - offset_; }
  bool ReadAt(uint64_t offset, size_t length, char* out) const override {
    if (offset > Size() || !file_->ReadAt(offset_ + offset, length, out)) return false;
    // The key restarts at the zip part's first byte.
    size_t k = static_cast<size_t>(offset % kCipherKeyLength);
    for (size_t i = 0; i < length; ++i) {
      out[i] = static_cast<char>(out[i] ^ kCipherKey[k]);
      if (++k == kCipherKeyLength) k = 0;
    }
    return true;
  }

 private:
  std::unique_ptr<ReadableFile> file_;
  uint64_t offset_;
};

// Reads an archive's head and deciphered history from `file`, and the offset
// of its zip part. False when the first field is below 8 or past the end, or
// the history is larger than any writer makes.
bool ReadArchiveHead(const ReadableFile& file, std::string& history, uint64_t& zipOffset) {
  unsigned char head[4];
  if (!file.ReadAt(0, 4, reinterpret_cast<char*>(head))) return false;
  const uint32_t offset = static_cast<uint32_t>(head[0]) | (static_cast<uint32_t>(head[1]) << 8) |
                          (static_cast<uint32_t>(head[2]) << 16) | (static_cast<uint32_t>(head[3]) << 24);
  if (offset < kArchiveHeadSize || offset > file.Size() || offset - kArchiveHeadSize > kHistoryLimit)
    return false;
  std::string text(offset - kArchiveHeadSize, '\0');
  if (!text.empty() && !file.ReadAt(kArchiveHeadSize, text.size(), &text[0])) return false;
  XorBuffer(text);
  history.swap(text);
  zipOffset = offset;
  return true;
}

bool ReadHistory(const FileSystem& fs, const std::string& path, IniFile& history) {
  std::unique_ptr<ReadableFile> file = fs.OpenForReading(path);
  std::string text;
  uint64_t zipOffset = 0;
  if (!file || !ReadArchiveHead(*file, text, zipOffset)) return false;
  history.Parse(text);
  return true;
}

bool IsWorkFile(const std::string& memberName, const char* workFile) {
  const size_t slash = memberName.find_last_of("/\\");
  return SameText(slash == std::string::npos ? memberName : memberName.substr(slash + 1), workFile);
}

// Appends the saved lines to the hosts file, which is read-only before and after.
bool AppendHostsLines(FileSystem& fs, const std::string& hostsPath, const std::string& saved) {
  std::string current;
  // A missing hosts file starts empty; one that is there but cannot be read
  // is not replaced by the saved lines alone.
  if (!fs.ReadWholeFile(hostsPath, current) && fs.FileExists(hostsPath)) return false;
  std::vector<std::string> lines = SplitLines(current);
  for (std::string& line : SplitLines(saved)) lines.push_back(std::move(line));
  (void)fs.ClearAttributes(hostsPath);  // the rewrite below tells
  if (!fs.ReplaceFile(hostsPath, JoinLinesCrLf(lines))) return false;
  uint32_t attributes = kAttrArchive;
  (void)fs.GetAttributes(hostsPath, attributes);  // the archive bit when unknown
  (void)fs.SetAttributes(hostsPath, (attributes & kFileAttributeBits) | kAttrReadOnly);
  return true;
}

}  // namespace

std::string CacheFolder(const QuarantineContext& ctx) {
  return WithBackslash(ctx.programFolder) + "Cache\\";
}

std::string QuarantineFolder(const QuarantineContext& ctx) {
  return WithBackslash(ctx.programFolder) + "Quarantine\\";
}

std::string MakeAutoQuarantineName(const DateTime& now) {
  return "auto-quarantine- " + FileNameDate(now);
}

std::string UnusedAutoQuarantineName(const DateTime& now, const FileSystem& fs, const std::string& programFolder) {
  const std::string base = MakeAutoQuarantineName(now);
  const std::string folder = WithBackslash(programFolder) + "Quarantine\\";
  std::string name = base;
  for (int n = 2; fs.FileExists(folder + name + kArchiveExtension); ++n)
    name = base + " (" + std::to_string(n) + ")";
  return name;
}

std::string ArchiveHistoryText(const tbotlist& objects, const std::vector<std::string>& families,
                               const std::vector<std::string>& typeNames, const std::string& created) {
  return HistoryText(HistoryOf(objects, families, typeNames, created));
}

std::string QuarantineEventText(const TextTable& texts, const std::string& name, uint64_t size,
                                int objects, const std::string& date) {
  return FieldText({texts.Get(kTextName) + ": " + name + kArchiveExtension,
                    texts.Get(kTextSize) + " : " + std::to_string(size) + " Bytes.",
                    texts.Get(kTextObjectsTotal) + " : " + std::to_string(objects),
                    texts.Get(kTextCreationDate) + " : " + date, "", ScannerEventWords(texts.Get(kEventQuarantined))});
}

std::string RestoreEventText(const TextTable& texts, const std::string& fileName, uint64_t size,
                             size_t members, const std::string& created) {
  return FieldText({texts.Get(kTextName) + ": " + fileName,
                    texts.Get(kTextSize) + " : " + std::to_string(size) + " Bytes.",
                    texts.Get(kTextObjectsTotal) + " : " + std::to_string(members + 1),
                    texts.Get(kTextCreationDate) + " : " + created, "", ScannerEventWords(texts.Get(kEventRestored))});
}

std::string BuildArchiveImage(const std::string& history, const std::string& zip) {
  const uint64_t offset = uint64_t{kArchiveHeadSize} + history.size();
  if (offset > UINT32_MAX) throw FileError("The archive history is too large");
  std::string image(kArchiveHeadSize, '\0');
  for (int i = 0; i < 4; ++i) image[i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  std::string piece = history;
  XorBuffer(piece);
  image += piece;
  piece = zip;
  XorBuffer(piece);
  image += piece;
  return image;
}

bool SplitArchiveImage(std::string_view image, std::string& history, std::string& zip) {
  if (image.size() < 4) return false;
  uint32_t offset = 0;
  for (int i = 0; i < 4; ++i) offset |= static_cast<uint32_t>(static_cast<unsigned char>(image[i])) << (8 * i);
  if (offset < kArchiveHeadSize || offset > image.size()) return false;
  std::string text(image.substr(kArchiveHeadSize, offset - kArchiveHeadSize));
  std::string rest(image.substr(offset));
  XorBuffer(text);
  XorBuffer(rest);
  history.swap(text);
  zip.swap(rest);
  return true;
}

std::vector<std::string> WriteQuarantineArchive(QuarantineContext& ctx, const std::string& name,
                                                const tbotlist& objects) {
  if (name.empty()) return {};
  CheckArchiveName(name);
  FileSystem& fs = ctx.fs;
  const std::string cache = CacheFolder(ctx), quarantine = QuarantineFolder(ctx);
  ResetCacheFolder(fs, cache);
  if (!fs.CreateFolder(quarantine)) throw FileError("Cannot create the folder \"" + quarantine + "\"");

  const std::string created = ctx.system.ShortDateText(ctx.system.LocalNow());
  const std::vector<std::string> typeNames = ctx.texts.TypeNames();
  const IniFile history = HistoryOf(objects, ctx.families, typeNames, created);
  ctx.observer.ProgressStep();

  std::vector<std::string> registryLines, hostsLines;
  std::vector<ZipListItem> files;
  int registryObjects = 0, hostsObjects = 0;
  TExRegistry ex(ctx.registry, kKeyRead);
  for (const auto& entry : objects) {
    ctx.observer.ProcessEvents();
    const tbot& t = *entry;
    switch (t.ObjType) {
      case kRegKey:
        ExportTree(ex, RootOfCode(t.RootKey), t.Location, registryLines);
        ++registryObjects;
        break;
      case kRegValue:
      case kRegData:
        ex.BindRootKey(RootOfCode(t.RootKey), "");
        if (ex.OpenKeyReadOnly("\\" + t.Location)) ex.ExportValue(t.ValueName, registryLines);
        ex.CloseKey();
        ++registryObjects;
        break;
      case kFile:
        files.push_back({t.Location + t.Match, false});
        break;
      case kFolder:
        files.push_back({t.Location, true});
        break;
      case kLsp: {
        // The whole protocol catalog: removing a provider renumbers it.
        const std::string catalog = ProtocolCatalogName(ctx.helper);
        if (!catalog.empty()) ExportTree(ex, RegRoot::LocalMachine, kWinsockParameters + catalog, registryLines);
        ++registryObjects;
        break;
      }
      case kNsp:
        ExportTree(ex, RegRoot::LocalMachine, kNameSpaceCatalog, registryLines);
        ++registryObjects;
        break;
      case kCssHijack:
        ex.BindRootKey(RootOfCode(t.RootKey), "");
        if (ex.OpenKeyReadOnly("\\" + t.Location)) {
          ex.ExportKeyTree(registryLines);
          ex.ExportValue(t.ValueName, registryLines);
          ex.ExportValue(kUseMyStylesheet, registryLines);
        }
        ex.CloseKey();
        files.push_back({t.Match, false});
        ++registryObjects;
        break;
      case kHostsFile:
        hostsLines.push_back(t.Match + "      " + t.ValueName);
        ++hostsObjects;
        break;
      case kProcess:
        // Removal deletes the program file: it is kept like a file find's.
        if (ProgramFolderKnown(t)) files.push_back({ProgramFileOf(t), false});
        break;
      default:
        break;
    }
  }

  // A failure leaves none of the working files behind.
  const std::string staged = cache + name;
  const std::string registryFile = cache + kRegistryWorkFile;
  struct WorkFiles {
    FileSystem& fs;
    std::vector<std::string> paths;
    bool done = false;
    ~WorkFiles() {
      if (!done)
        for (const std::string& path : paths) (void)fs.RemoveFile(path);  // as far as it goes
    }
  } workFiles{fs, {cache + kHostsWorkFile, registryFile, staged}};

  ArchiveZip zip(fs, ctx.observer);
  for (const ZipListItem& item : files) {
    ctx.observer.ProcessEvents();
    if (item.folder)
      zip.AddFolder(StoredCase(ctx.fs, item.path));
    else
      zip.AddPath(StoredCase(ctx.fs, item.path));
  }
  if (hostsObjects > 0) {
    const std::string path = cache + kHostsWorkFile;
    if (!fs.ReplaceFile(path, JoinLinesCrLf(hostsLines)))
      throw FileError("Cannot create file \"" + path + "\"");
    zip.AddWorkFile(path);
  }
  if (registryObjects > 0) {
    registryLines.insert(registryLines.begin(), "REGEDIT4");
    if (!fs.ReplaceFile(registryFile, JoinLinesCrLf(registryLines)))
      throw FileError("Cannot create file \"" + registryFile + "\"");
    zip.AddWorkFile(registryFile);
    (void)fs.RemoveFile(registryFile);  // a working file; one left over is replaced next time
  }

  const std::string historyText = HistoryText(history);
  const std::string image = BuildArchiveImage(historyText, zip.Bytes());
  const std::string target = quarantine + name + kArchiveExtension;
  if (!fs.ReplaceFile(staged, image)) throw FileError("Cannot create file \"" + staged + "\"");
  if (!ArchiveReadsBack(fs, staged, image, historyText, zip.Names(), objects.Count())) {
    (void)fs.RemoveFile(staged);  // the failure raised below is what counts
    throw FileError("The quarantine archive \"" + staged + "\" does not read back as written");
  }
  // An archive of the same name is replaced, also a read-only one.
  if (fs.FileExists(target)) (void)fs.ClearAttributes(target);  // the rename tells
  if (!fs.RenameFile(staged, target)) {
    (void)fs.RemoveFile(staged);
    throw FileError("Cannot move the quarantine archive to \"" + target + "\"");
  }
  workFiles.done = true;

  RefreshQuarantine(ctx);
  Notify(ctx, QuarantineEventText(ctx.texts, name, image.size(), objects.Count(), created));
  return zip.Stored();
}

std::string ArchiveSizeText(uint64_t size) {
  if (size >= 1024) return std::to_string(size / 1024) + " kb";
  return std::to_string(size) + " bytes";
}

bool ReadArchiveHeader(const FileSystem& fs, const std::string& path, ArchiveEntry& entry) {
  if (!fs.FileExists(path)) return false;
  entry.created = "-";
  entry.objects = "0";
  IniFile history;
  entry.damaged = !ReadHistory(fs, path, history);
  if (!entry.damaged) {
    entry.created = history.ReadString(kArchiveDataSection, "Created", "-");
    entry.objects = history.ReadString(kArchiveDataSection, "TotalObjects", "0");
  }
  return true;
}

ArchiveListing ListArchives(const FileSystem& fs, const std::string& folder) {
  ArchiveListing listing;
  std::vector<FolderEntry> found;
  (void)fs.ListFolder(folder, found);  // a folder that cannot be listed lists nothing
  const std::string base = WithBackslash(folder);
  for (const FolderEntry& file : found) {
    if (file.IsFolder() || !EndsWithText(file.name, kArchiveExtension)) continue;
    ArchiveEntry entry;
    if (!ReadArchiveHeader(fs, base + file.name, entry)) continue;
    entry.fileName = file.name;
    entry.size = file.size;
    entry.sizeText = ArchiveSizeText(file.size);
    int32_t objects = 0;
    if (TryStrToInt(entry.objects, objects)) listing.total += objects;
    listing.entries.push_back(std::move(entry));
  }
  return listing;
}

ArchiveListing RefreshQuarantine(QuarantineContext& ctx) {
  ArchiveListing listing = ListArchives(ctx.fs, QuarantineFolder(ctx));
  ctx.observer.QuarantineListChanged(listing);
  return listing;
}

std::set<std::string> RestorablePaths(const IniFile& history) {
  std::set<std::string> paths;
  for (const std::string& section : history.Sections()) {
    if (SameText(section, kArchiveDataSection)) continue;
    for (const auto& entry : history.ReadSectionValues(section)) {
      const size_t colon = entry.second.find(" : ");
      if (colon == std::string::npos) continue;
      std::string path = Trim(std::string_view(entry.second).substr(colon + 3));
      while (path.size() > 3 && path.back() == '\\') path.pop_back();
      // Only full paths with a drive: key paths and provider texts name no file.
      std::string checked;
      if (FullMemberPath(path, checked))
        paths.insert(UpperCase(checked));
    }
  }
  return paths;
}

bool IsRestorablePath(const std::string& path, const std::set<std::string>& allowed) {
  const std::string upper = UpperCase(path);
  if (allowed.count(upper)) return true;
  // A listed folder above it, written with or without its trailing backslash:
  // a few look-ups a path, however many paths are listed.
  for (size_t pos = upper.find('\\'); pos != std::string::npos && pos + 1 < upper.size();
       pos = upper.find('\\', pos + 1)) {
    if (allowed.count(upper.substr(0, pos)) || allowed.count(upper.substr(0, pos + 1))) return true;
  }
  return false;
}

namespace {

// Whether a restored file would land in the program's own "Cache" or
// "Quarantine" folder, where the restore's own clean-up (or the next archive)
// would delete it again. Judged by folder, each folder once.
class ProgramFolderGuard {
 public:
  ProgramFolderGuard(const FileSystem& fs, std::string cache, std::string quarantine)
      : fs_(fs), cache_(std::move(cache)), quarantine_(std::move(quarantine)) {}
  bool Inside(const std::string& path) {
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return false;
    return FolderInside(path.substr(0, slash));
  }

 private:
  bool FolderInside(std::string folder) {
    // The folder and those above it up to the first one judged before.
    std::vector<std::string> chain;
    bool inside = false;
    for (;;) {
      auto known = verdicts_.find(UpperCase(folder));
      if (known != verdicts_.end()) {
        inside = known->second;
        break;
      }
      chain.push_back(folder);
      if (fs_.SameFolder(folder, cache_) || fs_.SameFolder(folder, quarantine_)) {
        inside = true;
        break;
      }
      const size_t slash = folder.rfind('\\');
      if (slash == std::string::npos || slash <= 2) break;
      folder.resize(slash);
    }
    for (const std::string& f : chain) verdicts_[UpperCase(f)] = inside;
    return inside;
  }

  const FileSystem& fs_;
  std::string cache_, quarantine_;
  std::unordered_map<std::string, bool> verdicts_;
};

}  // namespace

bool RestoreArchive(QuarantineContext& ctx, const std::string& path, const std::string& created) {
  FileSystem& fs = ctx.fs;
  if (!fs.FileExists(path)) return false;
  const std::string cache = CacheFolder(ctx);
  bool result = false;
  uint64_t size = 0;
  size_t members = 0;
  try {
    std::unique_ptr<ReadableFile> file = fs.OpenForReading(path);
    if (!file) throw FileError("Cannot read \"" + path + "\"");
    size = file->Size();
    std::string historyText;
    uint64_t zipOffset = 0;
    if (!ReadArchiveHead(*file, historyText, zipOffset))
      throw FileError("\"" + path + "\" is no quarantine archive");
    ResetCacheFolder(fs, cache);
    IniFile history;
    history.Parse(historyText);
    historyText.clear();
    const std::set<std::string> allowed = RestorablePaths(history);
    ProgramFolderGuard programFolders(fs, cache, QuarantineFolder(ctx));

    // The zip part is read from the file a piece at a time, deciphered on
    // the way; members are written to disk as they inflate.
    ZipReader zip;
    bool complete = zip.Open(std::make_unique<ZipPart>(std::move(file), zipOffset)) == ZipOpenStatus::kOk;
    members = zip.Members().size();
    std::string registryText, hostsText;
    bool hasRegistry = false, hasHosts = false;
    for (size_t i = 0; i < members; ++i) {
      ctx.observer.ProcessEvents();
      const ZipMember& m = zip.Members()[i];
      if (m.folder) continue;
      // The working files are read where they lie in the archive, never
      // written back to the folder they were made in. One larger than the
      // writer makes is not restored.
      if (IsWorkFile(m.name, kRegistryWorkFile) || IsWorkFile(m.name, kHostsWorkFile)) {
        const bool registry = IsWorkFile(m.name, kRegistryWorkFile);
        std::string& text = registry ? registryText : hostsText;
        const uint64_t limit = registry ? ctx.registryTextLimit : ctx.hostsTextLimit;
        std::string data;
        if (text.size() > limit ||
            zip.ExtractToMemory(i, limit - text.size(), data) != ZipMemberStatus::kOk) {
          complete = false;
          continue;
        }
        text += data;
        (registry ? hasRegistry : hasHosts) = true;
        continue;
      }
      std::string target;
      if (!FullMemberPath(m.name, target) || !IsRestorablePath(target, allowed) ||
          programFolders.Inside(target)) {
        complete = false;
        continue;
      }
      ctx.observer.WorkingOn(target, nullptr);
      if (fs.FileExists(target)) (void)fs.ClearAttributes(target);  // the extraction tells
      ZipExtractOptions options(m.size);
      options.paths = ZipPaths::kFullPaths;
      const ZipExtracted written = zip.ExtractMember(i, fs, std::string(), options);
      if (written.status != ZipMemberStatus::kOk) {
        complete = false;
        continue;
      }
      // The file is back; its attributes as far as the system allows.
      if ((m.madeBy >> 8) == 0) (void)fs.SetAttributes(target, m.externalAttributes & kFileAttributeBits);
    }

    // Without a known hosts file the saved lines cannot go back: the archive
    // is then not restored completely and is kept.
    if (hasHosts && (ctx.hostsPath.empty() || !AppendHostsLines(fs, ctx.hostsPath, hostsText)))
      complete = false;
    if (hasRegistry) {
      try {
        TExRegistry ex(ctx.registry, kKeyAllAccess);
        ex.ImportRegText(registryText);
      } catch (const std::exception&) {
        complete = false;
      }
    }
    result = complete;
  } catch (const std::exception&) {
    result = false;
  }
  try {
    ResetCacheFolder(fs, cache);
  } catch (const std::exception&) {
  }
  Notify(ctx, RestoreEventText(ctx.texts, NameOfPath(path), size, members, created));
  return result;
}

bool DeleteArchive(FileSystem& fs, const std::string& path) {
  return fs.FileExists(path) && fs.RemoveFile(path);
}

bool DeleteAllArchives(QuarantineContext& ctx) {
  if (ctx.safeMode && !ctx.prompt.ShowMessage(MessageKind::Question, ctx.texts.Get(kTextConfirmDeleteAllArchives))) return false;
  const std::string folder = QuarantineFolder(ctx);
  // The refreshed list shows what could not be deleted.
  (void)ctx.fs.RemoveFolderTree(folder);
  (void)ctx.fs.CreateFolder(folder);
  RefreshQuarantine(ctx);
  return true;
}

std::vector<std::string> ArchiveViewText(const IniFile& history, const std::string& fileName) {
  std::vector<std::string> lines;
  for (const std::string& section : history.Sections()) {
    if (SameText(section, kArchiveDataSection)) {
      lines.push_back(section + "(" + fileName + ")");
      lines.push_back(std::string(54, '='));
    } else {
      lines.push_back(UpperCase(section));
      lines.push_back(std::string(38, '\xAF'));
      for (const auto& entry : history.ReadSectionValues(section))
        lines.push_back(entry.first + "=" + entry.second);
    }
    lines.push_back(std::string());
  }
  return lines;
}

bool ViewArchive(QuarantineContext& ctx, const std::string& path) {
  if (!ctx.fs.FileExists(path)) return false;
  try {
    IniFile history;
    if (!ReadHistory(ctx.fs, path, history)) return false;
    const std::string fileName = NameOfPath(path);
    ctx.prompt.ShowLog(ctx.texts.Get(kTextQuarantineLog), fileName, ArchiveViewText(history, fileName));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

ArchiveListing HandleQuarantineCommand(QuarantineContext& ctx, QuarantineCommand command,
                                       const ArchiveListing& listing, int selected) {
  if (selected < 0 || static_cast<size_t>(selected) >= listing.entries.size()) return listing;
  const ArchiveEntry& entry = listing.entries[static_cast<size_t>(selected)];
  const std::string path = QuarantineFolder(ctx) + entry.fileName;
  switch (command) {
    case QuarantineCommand::kView:
      ViewArchive(ctx, path);
      ctx.observer.QuarantineCounterLabel(CounterText(ctx, listing.entries.size()));
      return listing;
    case QuarantineCommand::kDelete: {
      if (ctx.safeMode &&
          !ctx.prompt.ShowMessage(MessageKind::Question, entry.fileName + "\r\n" + ctx.texts.Get(kTextConfirmDeleteArchive))) {
        ctx.observer.QuarantineCounterLabel(CounterText(ctx, listing.entries.size()));
        return listing;
      }
      (void)DeleteArchive(ctx.fs, path);  // an archive that stays is still listed
      ArchiveListing now = RefreshQuarantine(ctx);
      ctx.observer.QuarantineCounterLabel(CounterText(ctx, now.entries.size()));
      return now;
    }
    case QuarantineCommand::kRestore: {
      if (ctx.safeMode &&
          !ctx.prompt.ShowMessage(MessageKind::Question, entry.fileName + "\r\n" + ctx.texts.Get(kTextConfirmRestore)))
        return listing;
      // Copied: the refresh below replaces the listing the entry lives in.
      const std::string created = entry.created;
      if (RestoreArchive(ctx, path, created)) {
        if (ctx.deleteAfterRestore) (void)DeleteArchive(ctx.fs, path);  // still listed if it stays
        if (ctx.safeMode) ctx.prompt.ShowMessage(MessageKind::Information, ctx.texts.Get(kTextObjectsRestored));
      }
      return RefreshQuarantine(ctx);
    }
  }
  return listing;
}

}  // namespace orv
