// orvtool: builds and inspects the suite's files from the command line.
// Prints to standard output, one-line "error: ..." messages to standard error;
// exits 0 on success, 1 when the input was rejected, 2 on a usage error.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <random>
#include <system_error>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "base/text.h"
#include "core/cipher.h"
#include "core/refloader.h"
#include "core/zip/zipreader.h"
#include "scanner/scanner.h"
#include "scanner/unattended.h"
#include "helper/inprocess_helper.h"
#include "platform/filesystem.h"
#include "platform/memory_registry.h"
#include "platform/processes.h"
#include "platform/system.h"
#include "remedy/exregistry.h"
#include "remedy/quarantine.h"
#include "scan/fingerprint.h"
#ifndef _WIN32
#include "platform/posix/posix_filesystem.h"
#endif
#include "tools/codepage.h"
#include "tools/objlistsource.h"
#include "tools/refsource.h"
#include "tools/update_command.h"

namespace orv {
namespace {

constexpr int kOk = 0;
constexpr int kRejected = 1;
constexpr int kUsage = 2;

using Args = std::vector<std::string>;

// A fresh, empty folder that is deleted with everything in it at the end.
struct ScratchFolder {
  ScratchFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
      const std::filesystem::path candidate =
          base / ("orvscan" + std::to_string(std::random_device()() % 1000000));
      if (std::filesystem::create_directory(candidate, error)) path = candidate.string();
    }
    if (!path.empty()) path += std::filesystem::path::preferred_separator;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;  // with its trailing separator
};

// Texts of the system (the scan log, the status report, records, archive
// histories) are in its code page. A Linux terminal or pipe gets them as
// UTF-8, unless --raw asks for the bytes as stored; Windows builds print the
// bytes. Files the system writes keep the code page either way.
bool rawSystemTexts = false;

std::string SystemText(std::string_view text) {
#ifdef _WIN32
  return std::string(text);
#else
  return rawSystemTexts ? std::string(text) : Cp1252ToUtf8(text);
#endif
}

int Error(int code, const std::string& message) {
  std::cerr << "error: " << message << "\n";
  return code;
}

bool ReadInput(const std::string& path, std::string& data) {
  return MachineFileSystem().ReadWholeFile(path, data);
}

int WriteOutput(const std::string& path, const std::string& data) {
  if (!MachineFileSystem().ReplaceFile(path, data))
    return Error(kRejected, "cannot write " + path);
  return kOk;
}

int CmdXor(const Args& args) {
  if (args.size() != 2) return Error(kUsage, "usage: orvtool xor IN OUT");
  std::string data;
  if (!ReadInput(args[0], data)) return Error(kRejected, "cannot read " + args[0]);
  XorBuffer(data);
  return WriteOutput(args[1], data);
}

int CmdRefBuild(const Args& args) {
  if (args.size() != 2) return Error(kUsage, "usage: orvtool ref build SOURCE OUT");
  std::string text, message;
  if (!ReadInput(args[0], text)) return Error(kRejected, "cannot read " + args[0]);
  RefImage image;
  if (!ParseSignatureSource(text, image, message)) return Error(kRejected, args[0] + ": " + message);
  std::string bytes = SerializeReference(image);
  XorBuffer(bytes);
  return WriteOutput(args[1], bytes);
}

int CmdRefDump(const Args& args) {
  if (args.size() != 1) return Error(kUsage, "usage: orvtool ref dump FILE");
  std::string bytes, message;
  if (!ReadInput(args[0], bytes)) return Error(kRejected, "cannot read " + args[0]);
  XorBuffer(bytes);
  RefImage image;
  if (!ParseReferenceBytes(bytes, image, message)) return Error(kRejected, args[0] + ": " + message);
  std::cout << FormatSignatureSource(image);
  return kOk;
}

class PrintingStatusSink : public StatusSink {
 public:
  void WriteStatusLine(StatusStyle, const std::string& text) override {
    std::cout << SystemText(EscapeForListing(text)) << "\n";
  }
};

// Loads `path` as the scanner does; false (after printing the error) when the
// load failed or raised.
bool LoadForTool(const std::string& path, ObjectLists& lists, StatusSink& sink) {
  TextTable texts;
  ReferenceLoadEnv env{MachineFileSystem(), sink, texts, nullptr};
  try {
    if (LoadReferenceFile(path, lists, env)) return true;
    Error(kRejected, path + ": the reference file could not be loaded");
  } catch (const std::exception& e) {
    Error(kRejected, path + ": " + e.what());
  }
  return false;
}

int CmdRefInfo(const Args& args) {
  if (args.size() != 1) return Error(kUsage, "usage: orvtool ref info FILE");
  ObjectLists lists;
  PrintingStatusSink sink;
  return LoadForTool(args[0], lists, sink) ? kOk : kRejected;
}

int CmdRefLists(const Args& args) {
  if (args.size() != 1) return Error(kUsage, "usage: orvtool ref lists FILE");
  ObjectLists lists;
  NullStatusSink sink;
  if (!LoadForTool(args[0], lists, sink)) return kRejected;
  for (const ObjectLists::NamedList& named : ObjectLists::ReferenceListNames()) {
    for (const auto& t : lists.*named.list) {
      std::string line = named.name;
      for (const std::string& field :
           {std::to_string(t->ObjType), std::to_string(t->Category), std::to_string(t->Family),
            std::to_string(t->RootKey), EscapeForListing(t->Location), EscapeForListing(t->ValueName),
            std::to_string(t->DataType), EscapeForListing(t->Match), EscapeForListing(t->Expected),
            std::to_string(t->Flag), EscapeForListing(t->Comment), std::to_string(t->Risk)})
        line += '\t' + field;
      std::cout << SystemText(line) << '\n';
    }
  }
  return kOk;
}

int CmdFingerprint(const Args& args) {
  if (args.empty()) return Error(kUsage, "usage: orvtool fingerprint FILE...");
  int status = kOk;
  for (const std::string& path : args) {
    std::string bytes;
    if (!ReadInput(path, bytes)) {
      status = Error(kRejected, "cannot read " + path);
      continue;
    }
    std::cout << bytes.size() << '\t' << ShortFingerprintOf(bytes, bytes.size()) << '\t'
              << LongFingerprintOf(bytes, false) << '\t' << EscapeForListing(path) << '\n';
  }
  return status;
}

// KEY is a root name, a backslash and the key path. The key is exported from
// the machine's registry, or from an in-memory one filled from --registry files.
int CmdRegExport(const Args& args) {
  const char* usage = "usage: orvtool reg export KEY [--value NAME] [--registry FILE.reg]...";
  std::string key, value;
  bool single = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--value" && i + 1 < args.size()) {
      single = true;
      value = args[++i];
    } else if (args[i] == "--registry" && i + 1 < args.size()) {
      files.push_back(args[++i]);
    } else if (key.empty() && !args[i].empty() && args[i].compare(0, 2, "--") != 0) {
      key = args[i];
    } else {
      return Error(kUsage, usage);
    }
  }
  if (key.empty()) return Error(kUsage, usage);
  const size_t slash = key.find('\\');
  RegRoot root;
  if (!RootKeyFromName(key.substr(0, slash), root)) return Error(kUsage, "unknown root key in " + key);
  const std::string path = slash == std::string::npos ? "" : key.substr(slash + 1);

  MemoryRegistry fixture;
  Registry* registry = &MachineRegistry();
  if (!files.empty()) {
    registry = &fixture;
    for (const std::string& file : files) {
      try {
        TExRegistry(fixture).ImportRegFile(file, MachineFileSystem());
      } catch (const std::exception& e) {
        return Error(kRejected, file + ": " + e.what());
      }
    }
  }
  TExRegistry ex(*registry, kKeyRead);
  ex.BindRootKey(root, "");
  if (!ex.OpenKeyReadOnly("\\" + path)) return Error(kRejected, "cannot open " + key);
  std::vector<std::string> lines;
  if (single)
    ex.ExportValue(value, lines);
  else
    ex.ExportKeyTree(lines);
  std::cout << "REGEDIT4\n";
  for (const std::string& line : lines) std::cout << line << '\n';
  return kOk;
}

int CmdRegImport(const Args& args) {
  if (args.size() != 1) return Error(kUsage, "usage: orvtool reg import FILE.reg");
  try {
    TExRegistry(MachineRegistry()).ImportRegFile(args[0], MachineFileSystem());
  } catch (const std::exception& e) {
    return Error(kRejected, args[0] + ": " + e.what());
  }
  return kOk;
}

int CmdObjlistDump(const Args& args) {
  if (args.size() != 1) return Error(kUsage, "usage: orvtool objlist dump FILE");
  std::string bytes, message;
  if (!ReadInput(args[0], bytes)) return Error(kRejected, "cannot read " + args[0]);
  XorBuffer(bytes);
  ObjectListImage image;
  if (!ParseObjectListBytes(bytes, image, message)) return Error(kRejected, args[0] + ": " + message);
  std::cout << FormatObjectListSource(image);
  return kOk;
}

int CmdObjlistBuild(const Args& args) {
  if (args.size() != 2) return Error(kUsage, "usage: orvtool objlist build SOURCE OUT");
  std::string text, message;
  if (!ReadInput(args[0], text)) return Error(kRejected, "cannot read " + args[0]);
  ObjectListImage image;
  if (!ParseObjectListSource(text, image, message)) return Error(kRejected, args[0] + ": " + message);
  std::string bytes = SerializeObjectList(image);
  XorBuffer(bytes);
  return WriteOutput(args[1], bytes);
}

// One unattended scan of this machine in a scratch program folder; prints the
// scan log. Exit 0 without findings, 1 with findings, 2 on an error.
int CmdScan(const Args& args) {
  const char* usage =
      "usage: orvtool scan --mode N [--ref FILE] [--prefs FILE] [--ignore FILE] [--target PATH] "
      "[--registry FILE.reg]...";
  int mode = -1;
  std::string ref, prefs, ignore, target;
  std::vector<std::string> registryFiles;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i + 1 >= args.size()) return Error(kUsage, usage);
    const std::string& option = args[i];
    const std::string& value = args[++i];
    if (option == "--mode") {
      int32_t n = -1;
      if (!TryStrToInt(value, n) || n < 1 || n > 8) return Error(kUsage, "the mode must be 1 to 8");
      mode = n;
    } else if (option == "--ref") {
      ref = value;
    } else if (option == "--prefs") {
      prefs = value;
    } else if (option == "--ignore") {
      ignore = value;
    } else if (option == "--target") {
      target = value;
    } else if (option == "--registry") {
      registryFiles.push_back(value);
    } else {
      return Error(kUsage, usage);
    }
  }
  if (mode < 0) return Error(kUsage, usage);

  FileSystem& fs = MachineFileSystem();
  MemoryRegistry fixture;
  Registry* registry = &MachineRegistry();
  if (!registryFiles.empty()) {
    registry = &fixture;
    for (const std::string& file : registryFiles) {
      std::string text;
      if (!ReadInput(file, text)) return Error(kUsage, "cannot read " + file);
      try {
        LoadRegistryText(fixture, text);
      } catch (const std::exception& e) {
        return Error(kUsage, file + ": " + e.what());
      }
    }
  }
  ScratchFolder folder;
  if (folder.path.empty()) return Error(kUsage, "cannot create a scratch program folder");
  StartupFacts facts{folder.path, folder.path + "Orvane.exe", MachineSystem().WindowsFolder()};
  if (!ignore.empty()) {
    std::string bytes;
    if (!ReadInput(ignore, bytes) || !fs.ReplaceFile(folder.path + "Ignorelst", bytes))
      return Error(kUsage, "cannot read " + ignore);
  }
  if (!ref.empty() && !fs.FileExists(ref)) return Error(kUsage, "cannot read " + ref);

  InProcessHelper helper(MachineSystem(), fs, *registry);
  // A fixture registry goes with an empty Winsock catalog.
  ScannerMachine machine{fs, *registry, MachineSystem(), MachineProcesses(), helper,
                         registryFiles.empty() ? &MachineWinsockCatalog() : nullptr};
  UnattendedHost host;
  Scanner scanner(machine, facts, host, host);
  // orvtool only looks: the automatic ends of modes 7 and 8 remove nothing.
  scanner.SetRemoveAfterScan(false);
  std::vector<std::string> params = {target.empty() ? folder.path : target, "+s"};
  if (!prefs.empty()) params.push_back("+p:" + prefs);
  if (!ref.empty()) params.push_back("+r:" + ref);
  scanner.ApplyCommandLine(params);
  scanner.PrepareUnattendedScan(static_cast<ScanMode>(mode), target);
  try {
    if (!scanner.StartUp() || scanner.lists().referenceFailed)
      return Error(kUsage, "the reference file could not be loaded");
    scanner.StartScan();
  } catch (const std::exception& e) {
    return Error(kUsage, e.what());
  }
  for (const std::string& line : scanner.log()) std::cout << SystemText(line) << '\n';
  return scanner.lists().result.Empty() ? kOk : kRejected;
}

// What `zip extract` writes at most: each member, all members together, and
// the bytes a member may inflate to for each byte it takes in the archive.
constexpr uint64_t kZipMemberLimit = 4194304;
constexpr uint64_t kZipTotalLimit = 256u << 20;
constexpr uint64_t kZipRatioLimit = 100;

const char* OpenStatusText(ZipOpenStatus status) {
  switch (status) {
    case ZipOpenStatus::kOk: break;
    case ZipOpenStatus::kUnreadable: return "cannot read the file";
    case ZipOpenStatus::kNotAnArchive: return "not a zip archive";
    case ZipOpenStatus::kDamaged: return "the archive's directory is damaged";
    case ZipOpenStatus::kUnsupported: return "zip64 and multi-disk archives are not supported";
  }
  return "";
}

// Name, size, compressed size and CRC-32 of each member, as the directory
// records them.
int CmdZipList(const Args& args) {
  if (args.size() != 1) return Error(kUsage, "usage: orvtool zip list FILE");
  ZipReader zip;
  const ZipOpenStatus status = zip.OpenFile(MachineFileSystem(), args[0]);
  if (status != ZipOpenStatus::kOk) return Error(kRejected, args[0] + ": " + OpenStatusText(status));
  for (const ZipMember& m : zip.Members()) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(m.crc32));
    std::cout << EscapeForListing(m.name) << '\t' << m.size << '\t' << m.compressedSize << '\t'
              << crc << '\n';
  }
  return kOk;
}

// Extracts below FOLDER only, with the disk scan's member size limit, a
// limit for all members together and one for the compression ratio.
int CmdZipExtract(const Args& args) {
  if (args.size() != 2) return Error(kUsage, "usage: orvtool zip extract FILE FOLDER");
  ZipReader zip;
  const ZipOpenStatus status = zip.OpenFile(MachineFileSystem(), args[0]);
  if (status != ZipOpenStatus::kOk) return Error(kRejected, args[0] + ": " + OpenStatusText(status));
  ZipExtractOptions options(kZipMemberLimit);
  options.totalLimit = kZipTotalLimit;
  options.ratioLimit = kZipRatioLimit;
  const ZipExtractReport report = zip.ExtractAll(MachineFileSystem(), args[1], options);
  int result = kOk;
  for (const ZipExtracted& m : report.members) {
    if (m.status == ZipMemberStatus::kOk) {
      std::cout << EscapeForListing(m.path) << '\n';
    } else {
      result = Error(kRejected, EscapeForListing(zip.Members()[m.index].name) + ": " +
                                    ZipMemberStatusText(m.status));
    }
  }
  if (report.ended == ZipExtractEnd::kTotalLimit)
    result = Error(kRejected, args[0] + ": extraction stopped: the members together pass " +
                                  std::to_string(kZipTotalLimit) + " bytes");
  else if (report.ended == ZipExtractEnd::kRatioLimit)
    result = Error(kRejected, args[0] + ": extraction stopped: a member inflates to more than " +
                                  std::to_string(kZipRatioLimit) + " times its compressed size");
  return result;
}

// --drive L=DIR: on POSIX systems, drive L: is the native folder DIR, so
// that archives can be written and restored with full Windows paths.
bool MapDriveOption(const std::string& value) {
#ifdef _WIN32
  return false;
#else
  if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0])))
    return false;
  static_cast<PosixFileSystem&>(MachineFileSystem()).MapDrive(value[0], value.substr(2));
  return true;
#endif
}

bool ReadArchiveParts(const std::string& path, std::string& history, std::string& zip) {
  std::string bytes;
  if (!ReadInput(path, bytes)) {
    Error(kRejected, "cannot read " + path);
    return false;
  }
  if (!SplitArchiveImage(bytes, history, zip)) {
    Error(kRejected, path + ": not a quarantine archive (the zip offset is below 8 or past the end)");
    return false;
  }
  return true;
}

// One line per archive: file name, size text, created, objects; then the total.
int CmdArchiveList(const Args& args) {
  if (args.size() != 1) return Error(kUsage, "usage: orvtool archive list FOLDER");
  if (!MachineFileSystem().DirectoryExists(args[0])) return Error(kRejected, "cannot list " + args[0]);
  const ArchiveListing listing = ListArchives(MachineFileSystem(), args[0]);
  for (const ArchiveEntry& e : listing.entries)
    std::cout << SystemText(EscapeForListing(e.fileName) + '\t' + e.sizeText + '\t' +
                            EscapeForListing(e.created) + '\t' + EscapeForListing(e.objects))
              << '\n';
  std::cout << "total\t" << listing.total << '\n';
  return kOk;
}

int CmdArchiveHistory(const Args& args) {
  if (args.size() != 1) return Error(kUsage, "usage: orvtool archive history FILE.bckp");
  std::string history, zip;
  if (!ReadArchiveParts(args[0], history, zip)) return kRejected;
  std::cout << SystemText(history);
  return kOk;
}

// Name and size of each member of the zip part, as its directory records them.
int CmdArchiveMembers(const Args& args) {
  if (args.size() != 1) return Error(kUsage, "usage: orvtool archive members FILE.bckp");
  std::string history, bytes;
  if (!ReadArchiveParts(args[0], history, bytes)) return kRejected;
  ZipReader zip;
  const ZipOpenStatus status = zip.Open(std::move(bytes));
  if (status != ZipOpenStatus::kOk) return Error(kRejected, args[0] + ": " + OpenStatusText(status));
  for (const ZipMember& m : zip.Members())
    std::cout << SystemText(EscapeForListing(m.name)) << '\t' << m.size << '\n';
  return kOk;
}

// Writes an archive of files, folders, registry keys and values and hosts
// entries of this machine into PROGRAM\Quarantine, as the removal does.
int CmdArchiveWrite(const Args& args) {
  const char* usage =
      "usage: orvtool archive write NAME --program-folder DIR [--file PATH]... [--folder PATH]... "
      "[--key ROOT\\PATH]... [--value ROOT\\PATH NAME]... [--hosts-entry ADDRESS HOST]... [--drive L=DIR]...";
  if (args.empty() || args[0].compare(0, 2, "--") == 0) return Error(kUsage, usage);
  const std::string name = args[0];
  std::string program;
  tbotlist objects;
  auto keyObject = [&](int32_t type, const std::string& key, const std::string& value) {
    const size_t slash = key.find('\\');
    RegRoot root;
    if (slash == std::string::npos || !RootKeyFromName(key.substr(0, slash), root)) return false;
    tbot t;
    t.ObjType = type;
    t.RootKey = root == RegRoot::ClassesRoot    ? kClassesRoot
                : root == RegRoot::CurrentUser  ? kCurrentUser
                : root == RegRoot::LocalMachine ? kLocalMachine
                                                : kUsers;
    t.Location = key.substr(slash + 1);
    t.ValueName = value;
    objects.AddCopy(t);
    return true;
  };
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    const bool two = option == "--value" || option == "--hosts-entry";
    if (i + (two ? 2 : 1) >= args.size()) return Error(kUsage, usage);
    const std::string& value = args[++i];
    tbot t;
    if (option == "--program-folder") {
      program = value;
    } else if (option == "--drive") {
      if (!MapDriveOption(value)) return Error(kUsage, "--drive takes L=DIR, and only on POSIX systems");
    } else if (option == "--file") {
      t.ObjType = kFile;
      t.Location = FolderOfPath(value);
      t.Match = NameOfPath(value);
      objects.AddCopy(t);
    } else if (option == "--folder") {
      t.ObjType = kFolder;
      t.Location = value;
      objects.AddCopy(t);
    } else if (option == "--key") {
      if (!keyObject(kRegKey, value, "")) return Error(kUsage, "unknown root key in " + value);
    } else if (option == "--value") {
      if (!keyObject(kRegValue, value, args[++i])) return Error(kUsage, "unknown root key in " + value);
    } else if (option == "--hosts-entry") {
      t.ObjType = kHostsFile;
      t.Match = value;
      t.ValueName = args[++i];
      t.Location = t.Match + " " + t.ValueName;
      objects.AddCopy(t);
    } else {
      return Error(kUsage, usage);
    }
  }
  if (program.empty() || name.empty()) return Error(kUsage, usage);
  // The program folder may be new (its parent must exist).
  (void)MachineFileSystem().CreateFolder(program);  // writing the archive tells
  InProcessHelper helper(MachineSystem(), MachineFileSystem(), MachineRegistry());
  UnattendedHost host;
  TextTable texts;
  QuarantineContext ctx{MachineFileSystem(), MachineRegistry(), helper, MachineSystem(), texts, host, host, program,
                        "", false, {"Unknown"}};
  try {
    WriteQuarantineArchive(ctx, name, objects);
  } catch (const std::exception& e) {
    return Error(kRejected, e.what());
  }
  std::cout << QuarantineFolder(ctx) << name << kArchiveExtension << '\n';
  return kOk;
}

// Restores an archive into this machine: files to their full paths, the
// registry data into the machine's registry, the hosts lines appended.
int CmdArchiveRestore(const Args& args) {
  const char* usage =
      "usage: orvtool archive restore FILE.bckp [--program-folder DIR] [--hosts PATH] [--drive L=DIR]...";
  if (args.empty() || args[0].compare(0, 2, "--") == 0) return Error(kUsage, usage);
  std::string program, hosts;
  bool hostsGiven = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (i + 1 >= args.size()) return Error(kUsage, usage);
    const std::string& option = args[i];
    const std::string& value = args[++i];
    if (option == "--program-folder") {
      program = value;
    } else if (option == "--hosts") {
      hosts = value;
      hostsGiven = true;
    } else if (option == "--drive") {
      if (!MapDriveOption(value)) return Error(kUsage, "--drive takes L=DIR, and only on POSIX systems");
    } else {
      return Error(kUsage, usage);
    }
  }
  FileSystem& fs = MachineFileSystem();
  if (!fs.FileExists(args[0])) return Error(kRejected, "cannot read " + args[0]);
  InProcessHelper helper(MachineSystem(), fs, MachineRegistry());
  if (!hostsGiven) {
    PathVariables vars(helper, MachineSystem(), fs);
    vars.ResolveStartupFolders();
    hosts = vars.HostsFile();
  }
  ScratchFolder scratch;
  if (program.empty()) program = scratch.path;
  if (program.empty()) return Error(kUsage, "cannot create a scratch program folder");
  UnattendedHost host;
  TextTable texts;
  QuarantineContext ctx{fs, MachineRegistry(), helper, MachineSystem(), texts, host, host, program, hosts, false,
                        {"Unknown"}};
  std::string created = "-";
  ArchiveEntry entry;
  if (ReadArchiveHeader(fs, args[0], entry)) created = entry.created;
  if (!RestoreArchive(ctx, args[0], created))
    return Error(kRejected, args[0] + ": not everything could be restored");
  return kOk;
}

struct Command {
  const char* group;  // empty for a command of one word
  const char* name;
  std::function<int(const Args&)> run;
  bool systemTexts = false;  // prints texts of the system: takes --raw
};

const std::vector<Command>& Commands() {
  static const std::vector<Command> kCommands = {
      {"", "xor", CmdXor},
      {"", "fingerprint", CmdFingerprint},
      {"", "scan", CmdScan, true},
      {"ref", "build", CmdRefBuild},
      {"ref", "dump", CmdRefDump},
      {"ref", "info", CmdRefInfo, true},
      {"ref", "lists", CmdRefLists, true},
      {"reg", "export", CmdRegExport},
      {"reg", "import", CmdRegImport},
      {"objlist", "dump", CmdObjlistDump},
      {"objlist", "build", CmdObjlistBuild},
      {"zip", "list", CmdZipList},
      {"zip", "extract", CmdZipExtract},
      {"archive", "list", CmdArchiveList, true},
      {"archive", "history", CmdArchiveHistory, true},
      {"archive", "members", CmdArchiveMembers, true},
      {"archive", "write", CmdArchiveWrite},
      {"archive", "restore", CmdArchiveRestore},
      {"", "update", RunUpdateCommand},
  };
  return kCommands;
}

int Usage() {
  std::cerr << "usage: orvtool COMMAND ...\n";
  for (const Command& c : Commands())
    std::cerr << "  " << (*c.group ? std::string(c.group) + " " : "") << c.name
              << (c.systemTexts ? " [--raw]" : "") << "\n";
  std::cerr << "--raw prints the system's texts in its code page instead of UTF-8 (Linux)\n";
  return kUsage;
}

// Runs the command with its own arguments; --raw is taken out of them.
int RunCommand(const Command& c, Args args) {
  if (c.systemTexts) {
    const size_t before = args.size();
    args.erase(std::remove(args.begin(), args.end(), "--raw"), args.end());
    rawSystemTexts = args.size() != before;
  }
  return c.run(args);
}

int Run(const Args& argv) {
  if (argv.empty()) return Usage();
  for (const Command& c : Commands()) {
    if (!*c.group && argv[0] == c.name) return RunCommand(c, Args(argv.begin() + 1, argv.end()));
    if (*c.group && argv[0] == c.group && argv.size() >= 2 && argv[1] == c.name)
      return RunCommand(c, Args(argv.begin() + 2, argv.end()));
  }
  return Usage();
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
#ifdef _WIN32
  // Listings are byte-exact on every platform: no CR added before LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::ios::sync_with_stdio(false);
  try {
    return orv::Run(orv::Args(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
}
