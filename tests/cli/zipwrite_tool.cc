// Writes a zip archive with our writer, for the interoperability test:
//   orv_zipwrite OUT.zip DRIVE_ROOT ENTRY...
// DRIVE_ROOT is the native folder that drive C: stands for. Each ENTRY is
//   full:C:\path\file    the file stored under its full path
//   rel:NAME=NATIVE_PATH the file stored under the relative name NAME
//   dir:NAME             a folder member
// No entry gives an empty archive. Exits 1 when an entry was refused.
#include <iostream>
#include <string>

#include "core/zip/zipwriter.h"
#include "platform/posix/posix_filesystem.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: orv_zipwrite OUT.zip DRIVE_ROOT ENTRY...\n";
    return 2;
  }
  orv::PosixFileSystem fs;
  fs.MapDrive('C', argv[2]);
  orv::ZipWriter zip;
  int status = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string entry = argv[i];
    bool ok = false;
    if (entry.compare(0, 5, "full:") == 0) {
      ok = zip.AddFileWithFullPath(fs, entry.substr(5));
    } else if (entry.compare(0, 4, "rel:") == 0 && entry.find('=') != std::string::npos) {
      const size_t eq = entry.find('=');
      ok = zip.AddFile(fs, entry.substr(eq + 1), entry.substr(4, eq - 4));
    } else if (entry.compare(0, 4, "dir:") == 0) {
      ok = zip.AddFolder(entry.substr(4));
    }
    if (!ok) {
      std::cerr << "error: refused " << entry << "\n";
      status = 1;
    }
  }
  if (!zip.WriteTo(fs, argv[1])) {
    std::cerr << "error: cannot write " << argv[1] << "\n";
    return 1;
  }
  return status;
}
