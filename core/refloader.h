// Loads the reference file into the object lists and reports it on the status page.
#pragma once

#include <memory>
#include <string>

#include "core/objectlists.h"
#include "core/status.h"
#include "core/texttable.h"
#include "platform/filesystem.h"

namespace orv {

// Resolves the path placeholders ("%programfiles%" ...) of conditional file and
// folder patterns. The default leaves patterns as they are.
class PlaceholderResolver {
 public:
  virtual ~PlaceholderResolver() = default;
  // Called once per load, before any pattern is resolved, to look up the
  // program-files and common-files folders.
  virtual void PrepareFolders() {}
  // Resolves `pattern` in place. False when it cannot be resolved on this
  // machine: the object is then left out of the lists.
  virtual bool Resolve(std::string& pattern) const { return true; }
};

struct ReferenceLoadEnv {
  FileSystem& fs;
  StatusSink& status;
  const TextTable& texts;
  PlaceholderResolver* placeholders = nullptr;  // null: patterns kept as they are
};

// Loads `path` into the reference part of `lists`. True when the file was
// loaded. A missing file returns false and changes nothing; a file whose
// sections do not fit returns false with the reference lists emptied; a
// decimal field that is not a number raises ConversionError after the family
// names and sites were read and with every object list empty. The ignore list
// and the scan result are never touched.
bool LoadReferenceFile(const std::string& path, ObjectLists& lists, const ReferenceLoadEnv& env);

namespace reflayout {
struct RawRecord;
}

// Files a reference record as read from the deciphered file, adjusted for its
// list, into the list that takes it (a by-name ".exe" file also goes, as type
// 5, to the process targets); records of no list are dropped. The texts are
// adjusted in place and the lists refer to them, so the file's bytes must be
// writable and kept by the lists. Raises ConversionError, before filing
// anything, when a number is not one. `scratch` is working space.
void DistributeReferenceObject(const reflayout::RawRecord& raw, ObjectLists& lists,
                               const PlaceholderResolver& placeholders, std::string& scratch);

}  // namespace orv
