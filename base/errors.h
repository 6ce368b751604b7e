#pragma once

#include <stdexcept>
#include <string>

namespace orv {

// A decimal field that is empty or not a number. Raised out of loaders; the
// callers treat it as a failed load.
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const std::string& what) : std::runtime_error(what) {}
};

// A file that could not be written where the program must report it.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace orv

namespace orv {

// A registry operation that the caller needed has failed, or a registry file
// could not be read (missing file, bad format). `code` is the system's error
// number when there is one, else 0.
class RegistryError : public std::runtime_error {
 public:
  explicit RegistryError(const std::string& what, long code = 0)
      : std::runtime_error(what), code(code) {}
  long code;
};

}  // namespace orv
