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
