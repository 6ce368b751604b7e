// orvtool: builds and inspects the suite's files from the command line and
// runs headless scans. Prints to standard output, one-line "error: ..."
// messages to standard error; exits 0 on success, 1 when the input was
// rejected, 2 on a usage error.
//
// The command line is parsed with CLI11. Every command is one entry of
// Commands() at the end of this file: its group ("" for a command of one
// word), its name, a one-line description and a function that declares its
// options on the command's CLI::App and returns what runs it.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "base/text.h"
#include "core/cipher.h"
#include "core/product.h"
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
#ifdef ORV_OFFLINE
#include "core/settings.h"
#include "platform/hive/offline_windows.h"
#include "platform/posix/posix_system.h"
#include "remedy/removal.h"
#include "tools/deferred_changes.h"
#endif
#include "tools/codepage.h"
#include "tools/objlistsource.h"
#include "tools/progressline.h"
#include "tools/refsource.h"
#include "tools/scanjson.h"
#include "tools/scanmodes.h"
#include "tools/terminal.h"
#include "tools/update_command.h"

namespace orv {
namespace {

constexpr int kOk = 0;
constexpr int kRejected = 1;
constexpr int kUsage = 2;

// What a command does once its command line is parsed: its exit code.
using Action = std::function<int()>;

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
// UTF-8, unless --raw asks for the bytes as stored; a Windows console gets
// them as wide characters, a Windows pipe or file the bytes. On a terminal,
// control characters in them (from names on a scanned machine or in an
// archive) are masked. Files the system writes keep the code page.
bool rawSystemTexts = false;

void PrintSystemText(const std::string& text) {
  static const bool terminal = IsTerminal(StdStream::kOutput);
  if (rawSystemTexts) {
    std::cout << text;
    return;
  }
#ifdef _WIN32
  if (terminal) {
    std::cout.flush();
    WriteTerminal(StdStream::kOutput, Cp1252ToUtf8(MaskControls(text)));
    return;
  }
  std::cout << text;
#else
  std::cout << (terminal ? MaskControls(Cp1252ToUtf8(text)) : Cp1252ToUtf8(text));
#endif
}

// The file name of a path given on the command line, Windows or native.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of("\\/:") + 1); }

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

// ---------------------------------------------------------------------------
// The progress line of long work

// Whether long work shows a progress line: only to a person at a terminal.
bool ShowsProgress(bool quiet) { return !quiet && IsTerminal(StdStream::kError); }

void AddQuietFlag(CLI::App& app, bool& quiet) {
  app.add_flag("-q,--quiet", quiet, "no progress line on the terminal");
}

// An unattended run that shows how far its work has come on the progress
// line: a scan its section, the objects scanned and found and the folder it
// is in; other work `what`, the files it came to and the last one.
class ToolHost : public UnattendedHost {
 public:
  ToolHost(bool show, std::string what) : what_(std::move(what)) {
    if (show) display_ = std::make_unique<ProgressDisplay>(StandardErrorTerminal());
  }

  // A new section is shown at once.
  void StatusLine(const std::string& text) override {
    const std::string section = Trim(text);
    const bool changed = section != section_;
    section_ = section;
    Update(changed);
  }
  void ProgressLine(const std::string& text) override {
    item_ = text;
    Update();
  }
  void ShowCounters(const ScanCounters& counters) override {
    Take(counters);
    Update();
  }
  void WorkingOn(const std::string& item, const ScanCounters* counters) override {
    item_ = item;
    ++items_;
    if (counters) Take(*counters);
    Update();
  }

  // The work is done: the line shows where it ended (work shorter than one
  // redraw interval shows at least that) and is erased before anything else
  // is printed.
  void Finish() {
    if (display_ && (scan_ || !section_.empty() || items_ > 0)) Update(true);
    display_.reset();
  }

 private:
  void Take(const ScanCounters& counters) {
    scan_ = true;
    scanned_ = counters.ScannedCount;
    found_ = counters.Identified();
  }
  void Update(bool now = false) {
    if (!display_ || !(now || display_->Due())) return;
    if (scan_ || !section_.empty())
      display_->Show({section_.empty() ? what_ : section_, std::to_string(scanned_) + " scanned",
                      std::to_string(found_) + " found", item_},
                     now);
    else
      display_->Show({what_, std::to_string(items_) + (items_ == 1 ? " file" : " files"), item_}, now);
  }

  std::unique_ptr<ProgressDisplay> display_;
  std::string what_, section_, item_;
  bool scan_ = false;
  int scanned_ = 0, found_ = 0, items_ = 0;
};

// ---------------------------------------------------------------------------
// Commands

Action DeclareXor(CLI::App& app) {
  struct Args {
    std::string in, out;
  };
  auto a = std::make_shared<Args>();
  app.add_option("IN", a->in, "the file to read")->required()->type_name("");
  app.add_option("OUT", a->out, "the file to write")->required()->type_name("");
  app.footer("Example:\n  orvtool xor reflist.ref reflist.plain");
  return [a] {
    std::string data;
    if (!ReadInput(a->in, data)) return Error(kRejected, "cannot read " + a->in);
    XorBuffer(data);
    return WriteOutput(a->out, data);
  };
}

Action DeclareRefBuild(CLI::App& app) {
  struct Args {
    std::string source, out;
  };
  auto a = std::make_shared<Args>();
  app.add_option("SOURCE", a->source, "the signature source text")->required()->type_name("");
  app.add_option("OUT", a->out, "the reference file to write")->required()->type_name("");
  app.footer("An error names the line of the source; nothing is written then.\n\n"
             "Example:\n  orvtool ref build data/signatures.src reflist.ref");
  return [a] {
    std::string text, message;
    if (!ReadInput(a->source, text)) return Error(kRejected, "cannot read " + a->source);
    RefImage image;
    if (!ParseSignatureSource(text, image, message)) return Error(kRejected, a->source + ": " + message);
    std::string bytes = SerializeReference(image);
    XorBuffer(bytes);
    return WriteOutput(a->out, bytes);
  };
}

Action DeclareRefDump(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  app.add_option("FILE", *file, "the reference file")->required()->type_name("");
  app.footer("Building the output with 'orvtool ref build' gives the same bytes.\n\n"
             "Example:\n  orvtool ref dump reflist.ref > reflist.src");
  return [file] {
    std::string bytes, message;
    if (!ReadInput(*file, bytes)) return Error(kRejected, "cannot read " + *file);
    XorBuffer(bytes);
    RefImage image;
    if (!ParseReferenceBytes(bytes, image, message)) return Error(kRejected, *file + ": " + message);
    std::cout << FormatSignatureSource(image);
    return kOk;
  };
}

class PrintingStatusSink : public StatusSink {
 public:
  void WriteStatusLine(StatusStyle, const std::string& text) override {
    PrintSystemText(EscapeForListing(text) + "\n");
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

// --raw, for the commands that print texts of the system.
void AddRawFlag(CLI::App& app) {
  app.add_flag("--raw", rawSystemTexts, "print the system's texts as stored, in its code page (not UTF-8)");
}

Action DeclareRefInfo(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  app.add_option("FILE", *file, "the reference file")->required()->type_name("");
  AddRawFlag(app);
  app.footer("Exit 1 when the file does not load.\n\nExample:\n  orvtool ref info reflist.ref");
  return [file] {
    ObjectLists lists;
    PrintingStatusSink sink;
    return LoadForTool(*file, lists, sink) ? kOk : kRejected;
  };
}

Action DeclareRefLists(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  app.add_option("FILE", *file, "the reference file")->required()->type_name("");
  AddRawFlag(app);
  app.footer("One line per record: the list's name, then the twelve fields, tab-separated.\n\n"
             "Example:\n  orvtool ref lists reflist.ref | grep '^processes'");
  return [file] {
    ObjectLists lists;
    NullStatusSink sink;
    if (!LoadForTool(*file, lists, sink)) return kRejected;
    for (const ObjectLists::NamedList& named : ObjectLists::ReferenceListNames()) {
      for (const auto& t : lists.*named.list) {
        std::string line = named.name;
        for (const std::string& field :
             {std::to_string(t->ObjType), std::to_string(t->Category), std::to_string(t->Family),
              std::to_string(t->RootKey), EscapeForListing(t->Location), EscapeForListing(t->ValueName),
              std::to_string(t->DataType), EscapeForListing(t->Match), EscapeForListing(t->Expected),
              std::to_string(t->Flag), EscapeForListing(t->Comment), std::to_string(t->Risk)})
          line += '\t' + field;
        PrintSystemText(line + '\n');
      }
    }
    return kOk;
  };
}

Action DeclareFingerprint(CLI::App& app) {
  auto files = std::make_shared<std::vector<std::string>>();
  app.add_option("FILE", *files, "the files")->required()->type_name("");
  app.footer("One line per file: size, short fingerprint, long fingerprint, path (tab-separated).\n"
             "Exit 1 when a file cannot be read.\n\n"
             "Example:\n  orvtool fingerprint C:/Windows/notepad.exe");
  return [files] {
    int status = kOk;
    for (const std::string& path : *files) {
      std::string bytes;
      if (!ReadInput(path, bytes)) {
        status = Error(kRejected, "cannot read " + path);
        continue;
      }
      std::cout << bytes.size() << '\t' << ShortFingerprintOf(bytes, bytes.size()) << '\t'
                << LongFingerprintOf(bytes, false) << '\t' << EscapeForListing(path) << '\n';
    }
    return status;
  };
}

// KEY is a root name, a backslash and the key path. The key is exported from
// the machine's registry, or from an in-memory one filled from --registry files.
Action DeclareRegExport(CLI::App& app) {
  struct Args {
    std::string key, value;
    std::vector<std::string> files;
  };
  auto a = std::make_shared<Args>();
  app.add_option("KEY", a->key, "the key, e.g. HKEY_CURRENT_USER\\Software\\X")->required()->type_name("");
  CLI::Option* value = app.add_option("--value", a->value, "export this one value of the key (empty: the default value)")
                           ->type_name("NAME");
  app.add_option("--registry", a->files, "export from an in-memory registry filled from these files")
      ->type_name("FILE.reg")
      ->allow_extra_args(false);
  app.footer("Prints REGEDIT4 and the export; without --registry, from the machine's registry.\n\n"
             "Example:\n  orvtool reg export 'HKEY_CURRENT_USER\\Software\\Quillbar' --registry machine.reg");
  return [a, value] {
    const bool single = value->count() > 0;
    const size_t slash = a->key.find('\\');
    RegRoot root;
    if (!RootKeyFromName(a->key.substr(0, slash), root)) return Error(kUsage, "unknown root key in " + a->key);
    const std::string path = slash == std::string::npos ? "" : a->key.substr(slash + 1);

    MemoryRegistry fixture;
    Registry* registry = &MachineRegistry();
    if (!a->files.empty()) {
      registry = &fixture;
      for (const std::string& file : a->files) {
        try {
          TExRegistry(fixture).ImportRegFile(file, MachineFileSystem());
        } catch (const std::exception& e) {
          return Error(kRejected, file + ": " + e.what());
        }
      }
    }
    TExRegistry ex(*registry, kKeyRead);
    ex.BindRootKey(root, "");
    if (!ex.OpenKeyReadOnly("\\" + path)) return Error(kRejected, "cannot open " + a->key);
    std::vector<std::string> lines;
    if (single)
      ex.ExportValue(a->value, lines);
    else
      ex.ExportKeyTree(lines);
    std::cout << "REGEDIT4\n";
    for (const std::string& line : lines) std::cout << line << '\n';
    return kOk;
  };
}

Action DeclareRegImport(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  app.add_option("FILE", *file, "the registry file (.reg)")->required()->type_name("");
  app.footer("On Linux the registry is an empty in-memory one: the file is only checked.\n\n"
             "Example:\n  orvtool reg import plant.reg");
  return [file] {
    try {
      TExRegistry(MachineRegistry()).ImportRegFile(*file, MachineFileSystem());
    } catch (const std::exception& e) {
      return Error(kRejected, *file + ": " + e.what());
    }
    return kOk;
  };
}

Action DeclareObjlistDump(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  app.add_option("FILE", *file, "the object-list file (e.g. Ignorelst)")->required()->type_name("");
  app.footer("Prints 'family' lines, then 'record' lines (12 fields, tab-separated, escaped);\n"
             "building the output gives the same bytes.\n\n"
             "Example:\n  orvtool objlist dump Ignorelst");
  return [file] {
    std::string bytes, message;
    if (!ReadInput(*file, bytes)) return Error(kRejected, "cannot read " + *file);
    XorBuffer(bytes);
    ObjectListImage image;
    if (!ParseObjectListBytes(bytes, image, message)) return Error(kRejected, *file + ": " + message);
    std::cout << FormatObjectListSource(image);
    return kOk;
  };
}

Action DeclareObjlistBuild(CLI::App& app) {
  struct Args {
    std::string source, out;
  };
  auto a = std::make_shared<Args>();
  app.add_option("SOURCE", a->source, "the text, as 'objlist dump' prints it")->required()->type_name("");
  app.add_option("OUT", a->out, "the object-list file to write")->required()->type_name("");
  app.footer("Example:\n  orvtool objlist build ignore.txt Ignorelst");
  return [a] {
    std::string text, message;
    if (!ReadInput(a->source, text)) return Error(kRejected, "cannot read " + a->source);
    ObjectListImage image;
    if (!ParseObjectListSource(text, image, message)) return Error(kRejected, a->source + ": " + message);
    std::string bytes = SerializeObjectList(image);
    XorBuffer(bytes);
    return WriteOutput(a->out, bytes);
  };
}

std::string ScanModeHelp() {
  std::string text = "Scan modes (--mode takes the name or the number):\n";
  for (const ScanModeName& m : ScanModeNames()) {
    std::string name = std::to_string(ScanModeNumber(m.mode)) + " " + m.name;
    name.resize(std::max<size_t>(name.size() + 2, 20), ' ');
    text += "  " + name + m.description + "\n";
  }
  return text;
}

struct ScanArgs {
  std::string mode, path, target, ref, prefs, ignore, log, offline, user, program;
  std::vector<std::string> registryFiles;
  bool quiet = false, json = false, remove = false;
};

// Prints the scan's log, or its JSON; the exit code of a scan that ran.
int ScanOutput(const ScanArgs& a, Scanner& scanner, FileSystem& fs) {
  int status = scanner.lists().result.Empty() ? kOk : kRejected;
  if (!a.log.empty() && !fs.ReplaceFile(a.log, JoinLinesCrLf(scanner.log())))
    status = Error(kUsage, "cannot write the log to " + a.log);
  if (a.json) {
    const std::vector<std::string> typeNames = scanner.texts().TypeNames();
    std::cout << ScanJson({scanner.lists().result, scanner.lists().families, typeNames, scanner.counters(),
                           scanner.lists().referenceNumber, scanner.run().StopFlag != 0,
                           [&scanner](const tbot* record) { return scanner.FoundIn(record); },
                           [&scanner](const tbot* record) { return scanner.Protects(*record); }});
    return status;
  }
  for (const std::string& line : scanner.log()) PrintSystemText(line + '\n');
  return status;
}

int ScanOffline(const ScanArgs& a);

// One unattended scan of this machine in a scratch program folder; prints the
// scan log. Exit 0 without findings, 1 with findings, 2 on an error.
Action DeclareScan(CLI::App& app) {
  using Args = ScanArgs;
  auto a = std::make_shared<Args>();
  app.add_option("PATH", a->path, "the folder to scan: the short form of --mode path --target PATH")->type_name("");
  app.add_option("--mode", a->mode, "the scan mode, by name or number (below)")
      ->type_name("MODE")
      ->check(CLI::Validator(
          [](std::string& text) {
            ScanMode mode;
            return ParseScanMode(text, mode) ? std::string()
                                             : "unknown scan mode " + text + "; the modes are 1 to 8 or their names";
          },
          ""));
  app.add_option("--target", a->target, "the folder the path and auto-clean modes scan")
      ->type_name("PATH");
  app.add_option("--ref", a->ref, "the reference file (default: reflist.ref of the program folder)")->type_name("FILE");
  app.add_option("--prefs", a->prefs, "the settings file prefs.ini to use")->type_name("FILE");
  app.add_option("--ignore", a->ignore, "the ignore list to use (an object-list file)")->type_name("FILE");
  app.add_option("--registry", a->registryFiles, "scan an in-memory registry filled from these files")
      ->type_name("FILE.reg")
      ->allow_extra_args(false);
  app.add_option("--log", a->log, "also save the scan log there, in the system's code page with CR LF, as the scanner does")
      ->type_name("FILE");
  app.add_flag("--json", a->json, "print the findings and the summary as JSON instead of the log");
  app.add_option("--offline", a->offline, "(Linux) scan the Windows installation in this folder from outside")
      ->type_name("DIR");
  app.add_option("--user", a->user, "with --offline: the user profile that is HKCU (default: the first by name)")
      ->type_name("NAME");
  app.add_flag("--remove", a->remove, "with --offline: remove what was found, quarantined first");
  app.add_option("--program-folder", a->program, "with --remove: the program folder whose Quarantine gets the archive")
      ->type_name("DIR");
  AddRawFlag(app);
  AddQuietFlag(app, a->quiet);
  app.footer(ScanModeHelp() +
             "\nThe scan runs in a scratch program folder and, without --remove, removes nothing. On a\nterminal a "
             "progress line shows the section, the objects scanned and found and the folder.\n"
             "Exit 0 without findings, 1 with findings, 2 on an error.\n\n"
             "--offline DIR scans a Windows installation mounted at DIR (C: is DIR): the registry\n"
             "from its hive files, the special folders from its registry; registry, deep registry,\n"
             "the whole drive with archives, cookies, favorites, hosts file and conditional scans\n"
             "(no memory scan: nothing of it runs). With --remove, what was found is stored in a\n"
             "quarantine archive in PROGRAM\\Quarantine, then removed: files from DIR, registry\n"
             "objects from the hive files, each hive first copied beside it as NAME.orvbak (an\n"
             "earlier one is kept: then NAME.orvbak2 ...).\n\n"
             "Example:\n  orvtool scan --ref reflist.ref ~/Downloads\n"
             "  orvtool scan --offline /mnt/windows --remove --program-folder ~/orvane");
  return [a] {
    if (!a->offline.empty()) return ScanOffline(*a);
    if (!a->user.empty() || a->remove)
      return Error(kUsage, "--user and --remove go with --offline (see 'orvtool scan --help')");
    if (!a->program.empty()) return Error(kUsage, "--program-folder goes with --remove (see 'orvtool scan --help')");
    if (a->mode.empty() && a->path.empty())
      return Error(kUsage, "scan needs a PATH or --mode (see 'orvtool scan --help')");
    if (!a->path.empty() && !a->target.empty())
      return Error(kUsage, "the folder is PATH or --target, not both (see 'orvtool scan --help')");
    ScanMode mode = ScanMode::kPath;
    if (!a->mode.empty()) (void)ParseScanMode(a->mode, mode);  // checked when parsed
    const std::string target = a->path.empty() ? a->target : a->path;

    FileSystem& fs = MachineFileSystem();
    MemoryRegistry fixture;
    Registry* registry = &MachineRegistry();
    if (!a->registryFiles.empty()) {
      registry = &fixture;
      for (const std::string& file : a->registryFiles) {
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
    if (!a->ignore.empty()) {
      std::string bytes;
      if (!ReadInput(a->ignore, bytes) || !fs.ReplaceFile(folder.path + "Ignorelst", bytes))
        return Error(kUsage, "cannot read " + a->ignore);
    }
    if (!a->ref.empty() && !fs.FileExists(a->ref)) return Error(kUsage, "cannot read " + a->ref);

    InProcessHelper helper(MachineSystem(), fs, *registry);
    // A fixture registry goes with an empty Winsock catalog.
    ScannerMachine machine{fs, *registry, MachineSystem(), MachineProcesses(), helper,
                           a->registryFiles.empty() ? &MachineWinsockCatalog() : nullptr};
    ToolHost host(ShowsProgress(a->quiet), "Scanning");
    Scanner scanner(machine, facts, host, host);
    // orvtool only looks: the automatic ends of modes 7 and 8 remove nothing.
    scanner.SetRemoveAfterScan(false);
    std::vector<std::string> params = {target.empty() ? folder.path : target, "+s"};
    if (!a->prefs.empty()) params.push_back("+p:" + a->prefs);
    if (!a->ref.empty()) params.push_back("+r:" + a->ref);
    scanner.ApplyCommandLine(params);
    scanner.PrepareUnattendedScan(mode, target);
    std::optional<std::string> failure;
    try {
      if (!scanner.StartUp() || scanner.lists().referenceFailed)
        failure = "the reference file could not be loaded";
      else
        scanner.StartScan();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    host.Finish();
    if (failure) return Error(kUsage, *failure);
    return ScanOutput(*a, scanner, fs);
  };
}

#ifndef ORV_OFFLINE
int ScanOffline(const ScanArgs&) {
  return Error(kUsage, "--offline is not available in this build: it reads registry hives through hivex, on Linux");
}
#else
// The scan of a Windows installation mounted at a.offline: its registry read
// from the hive files into memory, C: mapped onto the folder, and the custom
// scan with every section that needs no running system. --remove then
// removes every result as an unattended removal does (quarantined first) and
// writes the registry back into the hive files.
int ScanOffline(const ScanArgs& a) {
  if (!a.path.empty() || !a.target.empty() || !a.registryFiles.empty() || !a.mode.empty())
    return Error(kUsage, "--offline scans the installation: no PATH, --target, --mode or --registry with it");
  if (a.remove && a.program.empty())
    return Error(kUsage, "--remove needs --program-folder, where the quarantine archive goes");
  if (!a.remove && !a.program.empty()) return Error(kUsage, "--program-folder goes with --remove (see 'orvtool scan --help')");
  PosixFileSystem& native = static_cast<PosixFileSystem&>(MachineFileSystem());
  if (!native.DirectoryExists(a.offline)) return Error(kUsage, "cannot read " + a.offline);
  PosixSystem system(native);
  MemoryRegistry registry;
  OfflineWindows windows;
  std::string error;
  if (!windows.Open(a.offline, a.user, native, system, registry, error)) return Error(kUsage, error);
  for (const std::string& warning : windows.warnings()) std::cerr << "warning: " << warning << "\n";
  // The removal's changes to the installation's files wait until its hives
  // are written.
  DeferredChanges fs(native, MachineShell());

  ScratchFolder scratch;
  std::string program = scratch.path;
  if (a.remove) {
    std::error_code ec;
    std::filesystem::create_directories(a.program, ec);
    program = std::filesystem::absolute(a.program, ec).string();
    if (program.empty() || !fs.DirectoryExists(program)) return Error(kUsage, "cannot create " + a.program);
    if (program.back() != '/') program += '/';
  }
  if (program.empty()) return Error(kUsage, "cannot create a scratch program folder");
  // Whatever the installation's registry names, nothing of this machine is
  // reached but the installation and the files named here.
  native.SetTempFolder(scratch.path);
  native.ConfineNativePaths({program, scratch.path, a.ref, a.prefs, a.ignore, a.log});
  StartupFacts facts{program, program + "Orvane.exe", system.WindowsFolder()};
  if (!a.ignore.empty()) {
    std::string bytes;
    if (!ReadInput(a.ignore, bytes) || !fs.ReplaceFile(program + "Ignorelst", bytes))
      return Error(kUsage, "cannot read " + a.ignore);
  }
  if (!a.ref.empty() && !fs.FileExists(a.ref)) return Error(kUsage, "cannot read " + a.ref);

  InProcessHelper helper(system, fs, registry);
  ScannerMachine machine{fs, registry, system, MachineProcesses(), helper, nullptr, &fs};
  ToolHost host(ShowsProgress(a.quiet), "Scanning");
  Scanner scanner(machine, facts, host, host);
  scanner.SetRemoveAfterScan(false);
  std::vector<std::string> params = {"C:\\", "+s"};
  if (!a.prefs.empty()) params.push_back("+p:" + a.prefs);
  if (!a.ref.empty()) params.push_back("+r:" + a.ref);
  scanner.ApplyCommandLine(params);
  scanner.PrepareUnattendedScan(ScanMode::kCustom, std::string());
  std::optional<std::string> failure;
  try {
    if (!scanner.StartUp() || scanner.lists().referenceFailed) {
      failure = "the reference file could not be loaded";
    } else {
      // Nothing of the installation runs. The whole drive is scanned, with
      // archives, and with it the cookies; the custom disk scan checks the favorites.
      Settings settings = scanner.settings();
      Options& o = settings.options;
      o.pref[kPrefScanProcesses] = false;
      o.pref[kPrefScanRegistry] = o.pref[kPrefDeepScanRegistry] = true;
      o.pref[kPrefScanArchives] = o.pref[kPrefScanFavorites] = o.pref[kPrefScanHosts] = true;
      o.pref[kPrefAutoQuarantine] = true;   // the archive is written before anything is touched
      o.pref[kPrefRecycleBin] = false;      // there is no recycle bin to reach
      o.pref[kPrefSafeMode] = false;
      settings.scanPaths = {"C:\\"};
      settings.singleScanPaths.clear();
      scanner.ApplySettings(settings);
      scanner.StartScan();
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  host.Finish();
  if (failure) return Error(kUsage, *failure);
  for (const std::string& path : native.Unnameable())
    std::cerr << "warning: not scanned, its name has characters the code page lacks: " << path << "\n";
  // What the scan found is told before the removal takes it out of the list.
  const int status = ScanOutput(a, scanner, fs);
  if (!a.remove || scanner.lists().result.Empty()) return status;
  std::vector<std::pair<std::string, std::string>> written;  // hive, its backup
  // The scanner keeps its own settings in the registry it is given (the
  // explorer verb, the monitor's autostart value); none of that may reach
  // the installation: the removal starts from the hives as they are.
  if (!windows.Reload(error)) return Error(kUsage, error);
  std::vector<std::string> paths;  // the files and folders found, to tell what stays
  for (const auto& object : scanner.lists().result) {
    std::string location(object->Location.view());
    if (object->ObjType == kFile)
      paths.push_back((location.empty() || location.back() == '\\' ? location : location + "\\") +
                      std::string(object->Match.view()));
    else if (object->ObjType == kFolder)
      paths.push_back(location);
  }
  try {
    for (int i = 0; i < scanner.lists().result.Count(); ++i) scanner.SetResultChecked(i, true);
    (void)scanner.RunListOperation(ListOperation::kRemove);
  } catch (const std::exception& e) {
    return Error(kUsage, std::string("removal: ") + e.what());
  }
  std::vector<std::string> notWritten;
  const bool allWritten = windows.WriteBack(written, notWritten);
  for (const auto& [file, backup] : written)
    std::cerr << "hive written: " << file << " (as it was before: " << backup << ")\n";
  for (const std::string& why : notWritten) std::cerr << "warning: hive " << why << "\n";
  bool allRemoved = true;
  for (const std::string& path : fs.Apply()) {
    std::cerr << "warning: not changed: " << Cp1252ToUtf8(path) << "\n";
    allRemoved = false;
  }
  // What is still there: not stored in the archive, or not deletable.
  for (const std::string& path : paths) {
    if (!native.FileExists(path) && !native.DirectoryExists(path)) continue;
    std::cerr << "warning: not removed: " << Cp1252ToUtf8(path) << "\n";
    allRemoved = false;
  }
  if (!allWritten || !allRemoved) std::cerr << "warning: the installation is not wholly cleaned\n";
  return status;
}
#endif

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
Action DeclareZipList(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  app.add_option("FILE", *file, "the zip archive")->required()->type_name("");
  app.footer("One line per member: name, size, compressed size, CRC-32 in hex.\n\n"
             "Example:\n  orvtool zip list update.zip");
  return [file] {
    ZipReader zip;
    const ZipOpenStatus status = zip.OpenFile(MachineFileSystem(), *file);
    if (status != ZipOpenStatus::kOk) return Error(kRejected, *file + ": " + OpenStatusText(status));
    for (const ZipMember& m : zip.Members()) {
      char crc[9];
      std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(m.crc32));
      std::cout << EscapeForListing(m.name) << '\t' << m.size << '\t' << m.compressedSize << '\t' << crc << '\n';
    }
    return kOk;
  };
}

// Extracts below FOLDER only, with the disk scan's member size limit, a
// limit for all members together and one for the compression ratio.
Action DeclareZipExtract(CLI::App& app) {
  struct Args {
    std::string file, folder;
    bool quiet = false;
  };
  auto a = std::make_shared<Args>();
  app.add_option("FILE", a->file, "the zip archive")->required()->type_name("");
  app.add_option("FOLDER", a->folder, "the folder to extract below")->required()->type_name("");
  AddQuietFlag(app, a->quiet);
  app.footer("Members of up to 4194304 bytes, all together up to 268435456 bytes, none inflating\n"
             "past 100 times its compressed size (past 1 MiB); nothing is written outside FOLDER\n"
             "or through a link below it. Prints each path written; exit 1 when a member was\n"
             "refused or damaged or a limit stopped the extraction.\n\n"
             "Example:\n  orvtool zip extract update.zip unpacked");
  return [a] {
    ZipReader zip;
    const ZipOpenStatus status = zip.OpenFile(MachineFileSystem(), a->file);
    if (status != ZipOpenStatus::kOk) return Error(kRejected, a->file + ": " + OpenStatusText(status));
    ZipExtractOptions options(kZipMemberLimit);
    options.totalLimit = kZipTotalLimit;
    options.ratioLimit = kZipRatioLimit;
    std::unique_ptr<ProgressDisplay> progress;
    if (ShowsProgress(a->quiet)) progress = std::make_unique<ProgressDisplay>(StandardErrorTerminal());
    size_t next = 0;
    const std::vector<ZipMember>& members = zip.Members();
    options.stopRequested = [&] {
      // Asked before each member, in order.
      if (progress && progress->Due() && next < members.size())
        progress->Show({"Extracting " + FileNameOf(a->file),
                        std::to_string(next + 1) + " of " + std::to_string(members.size()) + " members",
                        EscapeForListing(members[next].name)});
      ++next;
      return false;
    };
    const ZipExtractReport report = zip.ExtractAll(MachineFileSystem(), a->folder, options);
    progress.reset();
    int result = kOk;
    for (const ZipExtracted& m : report.members) {
      if (m.status == ZipMemberStatus::kOk) {
        std::cout << EscapeForListing(m.path) << '\n';
      } else {
        result = Error(kRejected, EscapeForListing(members[m.index].name) + ": " + ZipMemberStatusText(m.status));
      }
    }
    if (report.ended == ZipExtractEnd::kTotalLimit)
      result = Error(kRejected, a->file + ": extraction stopped: the members together pass " +
                                    std::to_string(kZipTotalLimit) + " bytes");
    else if (report.ended == ZipExtractEnd::kRatioLimit)
      result = Error(kRejected, a->file + ": extraction stopped: a member inflates to more than " +
                                    std::to_string(kZipRatioLimit) + " times its compressed size");
    return result;
  };
}

// --drive L=DIR: on POSIX systems, drive L: is the native folder DIR, so
// that archives can be written and restored with full Windows paths.
bool MapDriveOption(const std::string& value) {
#ifdef _WIN32
  return false;
#else
  if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) return false;
  static_cast<PosixFileSystem&>(MachineFileSystem()).MapDrive(value[0], value.substr(2));
  return true;
#endif
}

void AddDriveOption(CLI::App& app, std::vector<std::string>& drives) {
  app.add_option("--drive", drives, "(POSIX systems) drive letter L: is the native folder DIR")
      ->type_name("L=DIR")
      ->allow_extra_args(false);
}

// False, after printing the error, when a --drive value is not L=DIR.
bool MapDrives(const std::vector<std::string>& drives) {
  for (const std::string& drive : drives) {
    if (!MapDriveOption(drive)) {
      Error(kUsage, "--drive takes L=DIR, and only on POSIX systems");
      return false;
    }
  }
  return true;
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
Action DeclareArchiveList(CLI::App& app) {
  auto folder = std::make_shared<std::string>();
  app.add_option("FOLDER", *folder, "the quarantine folder")->required()->type_name("");
  AddRawFlag(app);
  app.footer("One line per *.bckp archive: file name, size, created, objects; then the total.\n\n"
             "Example:\n  orvtool archive list 'C:\\Program Files\\Orvane\\Quarantine'");
  return [folder] {
    if (!MachineFileSystem().DirectoryExists(*folder)) return Error(kRejected, "cannot list " + *folder);
    const ArchiveListing listing = ListArchives(MachineFileSystem(), *folder);
    for (const ArchiveEntry& e : listing.entries)
      PrintSystemText(EscapeForListing(e.fileName) + '\t' + e.sizeText + '\t' + EscapeForListing(e.created) + '\t' +
                      EscapeForListing(e.objects) + '\n');
    std::cout << "total\t" << listing.total << '\n';
    return kOk;
  };
}

Action DeclareArchiveHistory(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  app.add_option("FILE", *file, "the archive (.bckp)")->required()->type_name("");
  AddRawFlag(app);
  app.footer("Example:\n  orvtool archive history Quarantine/first.bckp");
  return [file] {
    std::string history, zip;
    if (!ReadArchiveParts(*file, history, zip)) return kRejected;
    PrintSystemText(history);
    return kOk;
  };
}

// Name and size of each member of the zip part, as its directory records them.
Action DeclareArchiveMembers(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  app.add_option("FILE", *file, "the archive (.bckp)")->required()->type_name("");
  AddRawFlag(app);
  app.footer("Example:\n  orvtool archive members Quarantine/first.bckp");
  return [file] {
    std::string history, bytes;
    if (!ReadArchiveParts(*file, history, bytes)) return kRejected;
    ZipReader zip;
    const ZipOpenStatus status = zip.Open(std::move(bytes));
    if (status != ZipOpenStatus::kOk) return Error(kRejected, *file + ": " + OpenStatusText(status));
    for (const ZipMember& m : zip.Members()) {
      PrintSystemText(EscapeForListing(m.name));
      std::cout << '\t' << m.size << '\n';
    }
    return kOk;
  };
}

// Writes an archive of files, folders, registry keys and values and hosts
// entries of this machine into PROGRAM\Quarantine, as the removal does. The
// objects go into the archive in the order the command line names them.
Action DeclareArchiveWrite(CLI::App& app) {
  struct Args {
    std::string name, program;
    std::vector<std::string> files, folders, keys, drives;
    std::vector<std::pair<std::string, std::string>> values, hostsEntries;
    bool quiet = false;
  };
  auto a = std::make_shared<Args>();
  app.add_option("NAME", a->name, "the archive's name, without .bckp")->required()->type_name("");
  app.add_option("--program-folder", a->program, "the program folder; the archive goes to its Quarantine folder")
      ->required()
      ->type_name("DIR");
  CLI::Option* file = app.add_option("--file", a->files, "a file")->type_name("PATH")->allow_extra_args(false);
  CLI::Option* folder = app.add_option("--folder", a->folders, "a folder with everything below it")
                            ->type_name("PATH")
                            ->allow_extra_args(false);
  CLI::Option* key = app.add_option("--key", a->keys, "a registry key with its tree")
                         ->type_name("ROOT\\PATH")
                         ->allow_extra_args(false);
  CLI::Option* value = app.add_option("--value", a->values, "one value of a registry key")
                           ->type_name("ROOT\\PATH NAME")
                           ->allow_extra_args(false);
  CLI::Option* hosts = app.add_option("--hosts-entry", a->hostsEntries, "a line of the hosts file")
                           ->type_name("ADDRESS HOST")
                           ->allow_extra_args(false);
  AddDriveOption(app, a->drives);
  AddQuietFlag(app, a->quiet);
  app.footer("Prints the archive's path. On a terminal a progress line names the file being stored.\n\n"
             "Example:\n  orvtool archive write first --program-folder 'C:\\Orvane' --file 'C:\\data\\a.txt' "
             "--hosts-entry 1.2.3.4 bad.test");
  CLI::App* self = &app;
  return [a, self, file, folder, key, value, hosts] {
    if (!MapDrives(a->drives)) return kUsage;
    tbotlist objects;
    auto keyObject = [&](int32_t type, const std::string& path, const std::string& name) {
      const size_t slash = path.find('\\');
      RegRoot root;
      if (slash == std::string::npos || !RootKeyFromName(path.substr(0, slash), root)) return false;
      tbot t;
      t.ObjType = type;
      t.RootKey = root == RegRoot::ClassesRoot    ? kClassesRoot
                  : root == RegRoot::CurrentUser  ? kCurrentUser
                  : root == RegRoot::LocalMachine ? kLocalMachine
                                                  : kUsers;
      t.Location = path.substr(slash + 1);
      t.ValueName = name;
      objects.AddCopy(t);
      return true;
    };
    // The options in the order given. The parse order names an option once
    // for each of its arguments: an object is made at the first argument of
    // each occurrence, two for --value and --hosts-entry.
    std::map<const CLI::Option*, size_t> taken;
    for (const CLI::Option* option : self->parse_order()) {
      const size_t pieces = option == value || option == hosts ? 2 : 1;
      const size_t argument = taken[option]++;
      if (argument % pieces != 0) continue;
      const size_t i = argument / pieces;
      tbot t;
      if (option == file) {
        t.ObjType = kFile;
        t.Location = FolderOfPath(a->files[i]);
        t.Match = NameOfPath(a->files[i]);
        objects.AddCopy(t);
      } else if (option == folder) {
        t.ObjType = kFolder;
        t.Location = a->folders[i];
        objects.AddCopy(t);
      } else if (option == key) {
        if (!keyObject(kRegKey, a->keys[i], "")) return Error(kUsage, "unknown root key in " + a->keys[i]);
      } else if (option == value) {
        const auto& [path, name] = a->values[i];
        if (!keyObject(kRegValue, path, name)) return Error(kUsage, "unknown root key in " + path);
      } else if (option == hosts) {
        t.ObjType = kHostsFile;
        t.Match = a->hostsEntries[i].first;
        t.ValueName = a->hostsEntries[i].second;
        t.Location = t.Match + " " + t.ValueName;
        objects.AddCopy(t);
      }
    }
    if (a->name.empty()) return Error(kUsage, "the archive needs a NAME");
    // The program folder may be new (its parent must exist).
    (void)MachineFileSystem().CreateFolder(a->program);  // writing the archive tells
    InProcessHelper helper(MachineSystem(), MachineFileSystem(), MachineRegistry());
    ToolHost host(ShowsProgress(a->quiet), "Writing " + a->name + kArchiveExtension);
    TextTable texts;
    QuarantineContext ctx{MachineFileSystem(), MachineRegistry(), helper, MachineSystem(), texts, host, host,
                          a->program, "", false, {"Unknown"}};
    std::optional<std::string> failure;
    try {
      WriteQuarantineArchive(ctx, a->name, objects);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    host.Finish();
    if (failure) return Error(kRejected, *failure);
    std::cout << QuarantineFolder(ctx) << a->name << kArchiveExtension << '\n';
    return kOk;
  };
}

// Restores an archive into this machine: files to their full paths, the
// registry data into the machine's registry, the hosts lines appended.
Action DeclareArchiveRestore(CLI::App& app) {
  struct Args {
    std::string file, program, hosts;
    std::vector<std::string> drives;
    bool quiet = false;
  };
  auto a = std::make_shared<Args>();
  app.add_option("FILE", a->file, "the archive (.bckp)")->required()->type_name("");
  app.add_option("--program-folder", a->program, "the program folder (default: a scratch folder)")->type_name("DIR");
  CLI::Option* hosts = app.add_option("--hosts", a->hosts, "append the hosts lines to this file (default: the system's)")
                           ->type_name("PATH");
  AddDriveOption(app, a->drives);
  AddQuietFlag(app, a->quiet);
  app.footer("Files go back to their full paths, registry data into the machine's registry.\n"
             "Exit 1 when not everything came back. On a terminal a progress line names the file\n"
             "being restored.\n\n"
             "Example:\n  orvtool archive restore Quarantine/first.bckp --program-folder 'C:\\Orvane'");
  return [a, hosts] {
    if (!MapDrives(a->drives)) return kUsage;
    FileSystem& fs = MachineFileSystem();
    if (!fs.FileExists(a->file)) return Error(kRejected, "cannot read " + a->file);
    InProcessHelper helper(MachineSystem(), fs, MachineRegistry());
    std::string hostsPath = a->hosts;
    if (hosts->count() == 0) {
      PathVariables vars(helper, MachineSystem(), fs);
      vars.ResolveStartupFolders();
      hostsPath = vars.HostsFile();
    }
    ScratchFolder scratch;
    const std::string program = a->program.empty() ? scratch.path : a->program;
    if (program.empty()) return Error(kUsage, "cannot create a scratch program folder");
    ToolHost host(ShowsProgress(a->quiet), "Restoring " + FileNameOf(a->file));
    TextTable texts;
    QuarantineContext ctx{fs, MachineRegistry(), helper, MachineSystem(), texts, host, host, program, hostsPath,
                          false, {"Unknown"}};
    std::string created = "-";
    ArchiveEntry entry;
    if (ReadArchiveHeader(fs, a->file, entry)) created = entry.created;
    const bool restored = RestoreArchive(ctx, a->file, created);
    host.Finish();
    if (!restored) return Error(kRejected, a->file + ": not everything could be restored");
    return kOk;
  };
}

Action DeclareUpdate(CLI::App& app) {
  auto a = std::make_shared<UpdateOptions>();
  app.add_option("--program-folder", a->programFolder, "the program folder with prefs.ini and the reference file")
      ->required()
      ->type_name("DIR");
  app.add_option("--server", a->server, "the update server (default: the settings' UpdateServer)")->type_name("URL");
  app.add_option("--timeout", a->timeoutSeconds, "seconds of silence before the server counts as lost (default 30)")
      ->check(CLI::Range(1, 3600))
      ->type_name("SECONDS");
  app.footer("Prints the update log. Exit 0 when the reference file is up to date or a newer one was\n"
             "installed, 1 when the update failed.\n\n"
             "Example:\n  orvtool update --program-folder 'C:\\Orvane' --server http://127.0.0.1:8080");
  return [a] { return RunUpdateCommand(*a); };
}

// ---------------------------------------------------------------------------
// The command table and the parsing

struct CommandGroup {
  const char* name;
  const char* description;
};

struct ToolCommand {
  const char* group;        // "" for a command of one word
  const char* name;
  const char* description;  // one line, for the command lists
  // Declares the command's arguments and options on its own CLI::App and
  // returns what runs it; the values parsed go where the declaration says.
  Action (*declare)(CLI::App& app);
};

const std::vector<CommandGroup>& Groups() {
  static const std::vector<CommandGroup> kGroups = {
      {"ref", "reference files: build, print, load"},
      {"reg", "registry files: export, import"},
      {"objlist", "object-list files (the ignore list's format): print, build"},
      {"zip", "zip archives: list, extract safely"},
      {"archive", "quarantine archives: list, read, write, restore"},
  };
  return kGroups;
}

// In the order of the help's lists; a group is listed where its first command is.
const std::vector<ToolCommand>& Commands() {
  static const std::vector<ToolCommand> kCommands = {
      {"", "scan", "run one scan without windows and print its log", DeclareScan},
      {"", "fingerprint", "print the size and fingerprints of files", DeclareFingerprint},
      {"", "xor", "apply the file cipher to a whole file", DeclareXor},
      {"ref", "build", "compile signature source into a reference file", DeclareRefBuild},
      {"ref", "dump", "print a reference file as signature source", DeclareRefDump},
      {"ref", "info", "load a reference file as the scanner does and print its status report", DeclareRefInfo},
      {"ref", "lists", "print every record of every object list after loading", DeclareRefLists},
      {"reg", "export", "print the REGEDIT4 export of a key tree or a value", DeclareRegExport},
      {"reg", "import", "import a REGEDIT4 file into the machine's registry", DeclareRegImport},
      {"objlist", "dump", "print an object-list file as text", DeclareObjlistDump},
      {"objlist", "build", "write an object-list file from that text", DeclareObjlistBuild},
      {"zip", "list", "print the members of a zip archive", DeclareZipList},
      {"zip", "extract", "extract a zip archive below a folder, within limits", DeclareZipExtract},
      {"archive", "list", "list the archives of a quarantine folder", DeclareArchiveList},
      {"archive", "history", "print the history of an archive", DeclareArchiveHistory},
      {"archive", "members", "print the members of an archive's zip part", DeclareArchiveMembers},
      {"archive", "write", "write an archive of objects of this machine, as removal does", DeclareArchiveWrite},
      {"archive", "restore", "restore an archive into this machine", DeclareArchiveRestore},
      {"", "update", "check the update server and install a newer reference file", DeclareUpdate},
  };
  return kCommands;
}

std::string VersionText() {
  return std::string("orvtool ") + kBuildNumber + " (" + kProductName + " " + std::to_string(kMajorVersion) +
         " Build " + kBuildNumber + ")";
}

// The deepest command given: the program itself, a group or a command.
const CLI::App* Innermost(const CLI::App& top) {
  const CLI::App* app = &top;
  while (!app->get_subcommands().empty()) app = app->get_subcommands().front();
  return app;
}

std::string CommandPath(const CLI::App* app) {
  std::string path;
  for (; app != nullptr; app = app->get_parent()) path = app->get_name() + (path.empty() ? "" : " " + path);
  return path;
}

// The commands of a group or of the program: "build, dump, info, lists".
std::string CommandList(const CLI::App& app) {
  std::string list;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    list += (list.empty() ? "" : ", ") + sub->get_name();
  return list;
}

// CLI11's message in our words where we know its form.
std::string UsageMessage(const CLI::App& at, const CLI::ParseError& e) {
  std::string message = e.what();
  if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && at.get_subcommands().empty() &&
      at.get_require_subcommand_min() > 0) {
    const std::vector<std::string> rest = at.remaining(true);
    if (!rest.empty() && !rest.front().empty())
      return (rest.front()[0] == '-' ? "unknown option " : "unknown command ") + rest.front();
    return CommandPath(&at) + " needs a command: " + CommandList(at);
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    const size_t colon = message.find(": ");
    if (colon == std::string::npos) return message;
    const std::string extras = message.substr(colon + 2);
    const std::string first = extras.substr(0, extras.find(' '));
    if (!first.empty() && first[0] == '-') return "unknown option " + first;
    if (!CommandList(at).empty()) return "unknown command " + first;
    return (extras.find(' ') == std::string::npos ? "unexpected argument " : "unexpected arguments ") + extras;
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
    // "--mode: 1 required MODE missing", "--value: 2 required ... missing"
    const size_t colon = message.find(": ");
    int32_t count = 0;
    if (colon != std::string::npos && message.size() > 8 && message.compare(message.size() - 8, 8, " missing") == 0 &&
        TryStrToInt(message.substr(colon + 2, message.find(' ', colon + 2) - colon - 2), count))
      return message.substr(0, colon) + (count == 1 ? " needs a value" : " needs " + std::to_string(count) + " values");
  }
  return message;
}

int Run(int argc, char** argv) {
  CLI::App top("orvtool: builds and inspects the suite's files and runs scans without windows.", "orvtool");
  top.set_help_flag("-h,--help", "print this help and exit");
  // A native path such as /tmp/x.ref is an argument, also to a Windows build
  // (CLI11 takes /x for an option there unless told otherwise).
  top.allow_windows_style_options(false);
  const auto format = top.get_formatter();
  format->column_width(34);
  format->label("SUBCOMMAND", "COMMAND");
  format->label("Positionals", "Arguments");
  format->label("REQUIRED", "(required)");
  format->label("Needs", "only with");
  format->label("Excludes", "not with");
  bool version = false;
  std::string versionRef;
  top.add_flag("--version", version, "print the program's version and exit");
  top.add_option("--ref", versionRef, "with --version: also print this reference file's number")->type_name("FILE");
  top.footer("Exit codes: 0 success, 1 input rejected (scan: objects found), 2 usage error.\n"
             "'orvtool COMMAND --help' describes a command.");

  std::map<std::string, CLI::App*> groups;
  std::map<const CLI::App*, Action> actions;
  for (const ToolCommand& c : Commands()) {
    CLI::App* parent = &top;
    if (*c.group) {
      CLI::App*& group = groups[c.group];
      if (group == nullptr) {
        const auto known = std::find_if(Groups().begin(), Groups().end(),
                                        [&](const CommandGroup& g) { return std::string(g.name) == c.group; });
        group = top.add_subcommand(c.group, known != Groups().end() ? known->description : "");
        group->group("Commands");
        group->require_subcommand(1);
        group->footer(std::string("'orvtool ") + c.group + " COMMAND --help' describes a command.");
      }
      parent = group;
    }
    CLI::App* command = parent->add_subcommand(c.name, c.description);
    command->group("Commands");
    actions[command] = c.declare(*command);
  }

  try {
    top.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << top.help();
    return kOk;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << top.help("", CLI::AppFormatMode::All);
    return kOk;
  } catch (const CLI::ParseError& e) {
    const CLI::App* at = Innermost(top);
    return Error(kUsage, UsageMessage(*at, e) + " (see '" + CommandPath(at) + " --help')");
  }

  if (!versionRef.empty() && !version) return Error(kUsage, "--ref goes with --version (see 'orvtool --help')");
  if (version) {
    std::cout << VersionText() << '\n';
    if (versionRef.empty()) return kOk;
    ObjectLists lists;
    NullStatusSink sink;
    if (!LoadForTool(versionRef, lists, sink)) return kRejected;
    PrintSystemText("Reference Number : " + EscapeForListing(lists.referenceNumber) + '\n');
    return kOk;
  }
  const auto action = actions.find(Innermost(top));
  if (action != actions.end()) return action->second();
  return Error(kUsage, "a command is needed: " + CommandList(top) + " (see 'orvtool --help')");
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
    return orv::Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
}
