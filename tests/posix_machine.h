// A small Windows machine on the native file system for native tests: drive
// C is a scratch folder with "WINDOWS\system32" in it, and the POSIX system
// stand-in has its default (XP-like) folders and environment.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/posix/posix_filesystem.h"
#include "platform/posix/posix_system.h"

namespace orv::test {

class PosixMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvmachineXXXXXX";
    root = mkdtemp(pattern);
    fs.MapDrive('C', root);
    MakeFolder("C:\\WINDOWS\\system32\\drivers\\etc");
  }
  void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

  // Creates the folder and every folder above it on drive C.
  void MakeFolder(const std::string& path) {
    std::string native = root;
    size_t pos = 3;
    while (pos <= path.size()) {
      size_t next = path.find('\\', pos);
      if (next == std::string::npos) next = path.size();
      native += "/" + path.substr(pos, next - pos);
      ::mkdir(native.c_str(), 0755);
      pos = next + 1;
    }
  }
  // Writes a file of `data`; its folder must exist.
  void PutFile(const std::string& path, const std::string& data) {
    std::ofstream(fs.NativePath(path), std::ios::binary) << data;
  }

  std::string root;
  PosixFileSystem fs;
  PosixSystem system{fs};
};

}  // namespace orv::test
