#include "report/exceptionlog.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "base/errors.h"
#include "base/text.h"
#include "core/product.h"
#include "core/steplabel.h"
#include "platform/lasterror.h"

namespace orv {

namespace {

std::string Demangled(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (status != 0 || name == nullptr) return type.name();
  std::string text = name;
  std::free(name);
  return text;
}

struct KnownClass {
  bool (*is)(const std::exception*);
  size_t size;
};

template <typename T>
KnownClass Known() {
  return {[](const std::exception* e) { return dynamic_cast<const T*>(e) != nullptr; },
          sizeof(T)};
}

// The size of the nearest class of `error` this program knows, the most
// derived tried first.
size_t KnownSize(const std::exception& error) {
  static const KnownClass kKnown[] = {
      Known<ConversionError>(),     Known<FileError>(),           Known<RegistryError>(),
      Known<std::ios_base::failure>(), Known<std::system_error>(), Known<std::range_error>(),
      Known<std::overflow_error>(), Known<std::underflow_error>(), Known<std::runtime_error>(),
      Known<std::invalid_argument>(), Known<std::out_of_range>(), Known<std::length_error>(),
      Known<std::domain_error>(),   Known<std::logic_error>(),    Known<std::bad_alloc>(),
      Known<std::bad_cast>(),       Known<std::exception>(),
  };
  for (const KnownClass& known : kKnown)
    if (known.is(&error)) return known.size;
  return sizeof(std::exception);
}

volatile int uncaughtAtStart;

}  // namespace

std::vector<std::string> BuildErrorReport(const UnexpectedError& error) {
  if (error.lastError == 0 || error.lastError == 2) return {};
  std::vector<std::string> lines = {
      "Exception generated on : " + error.timestamp,
      std::string(kProductName) + " " + std::to_string(kMajorVersion) + " Build" + kBuildNumber,
      "ErrorCode : " + std::to_string(error.lastError),
      "Message : " + error.systemMessage + "(" + error.message + ")",
      "Section : " + CurrentSection(),
      "Object ClassName : " + error.className,
      "Object InstanceSize : " + std::to_string(error.instanceSize),
  };
  if (error.isComponent) lines.push_back("Object InstanceName : " + error.componentName);
  lines.push_back(std::string(49, '='));
  return lines;
}

bool AppendLines(FileSystem& fs, const std::string& path, const std::vector<std::string>& lines) {
  std::string existing;
  std::vector<std::string> all;
  if (fs.FileExists(path)) {
    // A log that exists but cannot be read is left as it is rather than replaced.
    if (!fs.ReadWholeFile(path, existing)) return false;
    all = SplitLines(existing);
  }
  all.insert(all.end(), lines.begin(), lines.end());
  return fs.ReplaceFile(path, JoinLinesCrLf(all));
}

void HandleUnexpectedError(FileSystem& fs, const std::string& programFolder,
                           const UnexpectedError& error) {
  const std::vector<std::string> report = BuildErrorReport(error);
  if (report.empty()) return;
  AppendLines(fs, programFolder + kDebugLogName, report);
}

UnexpectedError DescribeCurrentException(const System& system) {
  UnexpectedError error;
  error.lastError = LastSystemError();
  error.systemMessage = SystemErrorMessage(error.lastError);
  const CivilTime now = system.LocalNow();
  error.timestamp = system.ShortDateText(now) + " " + system.LongTimeText(now);
  try {
    const std::exception_ptr current = std::current_exception();
    if (current) std::rethrow_exception(current);
  } catch (const std::exception& e) {
    error.className = Demangled(typeid(e));
    error.instanceSize = KnownSize(e);
    error.message = e.what();
  } catch (...) {
    // Not an exception class: its type is all there is to tell.
    if (const std::type_info* type = abi::__cxa_current_exception_type())
      error.className = Demangled(*type);
  }
  return error;
}

void PrepareExceptionReports() {
  // The first query of the thread's exception state creates it. The query is
  // declared free of side effects, so its answer is kept where the compiler
  // cannot drop it.
  uncaughtAtStart = std::uncaught_exceptions();
}

void HandleCurrentException(FileSystem& fs, const System& system,
                            const std::string& programFolder) noexcept {
  try {
    HandleUnexpectedError(fs, programFolder, DescribeCurrentException(system));
  } catch (...) {
    // A failure to describe or write the report is not reported either.
  }
}

}  // namespace orv
