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

}  // namespace orv
