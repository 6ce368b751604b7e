// The plug-ins page of the main window: its columns and the rows it shows of
// the plug-in list (hidden entries left out), each with its mark as the
// row's picture.
#pragma once

#include <string>
#include <vector>

#include "extend/plugins.h"

namespace orv {

// Name, file name, vendor, description; the last takes the spare width.
struct PluginColumn {
  const char* caption;
  int width;
};
const std::vector<PluginColumn>& PluginPageColumns();

class PluginPage {
 public:
  explicit PluginPage(const PluginCatalog& catalog);
  size_t Count() const { return rows_.size(); }
  // The plug-in list's entry shown in `row`; -1 for a row that is not there.
  int EntryAt(int row) const;
  std::string Cell(int row, int column) const;
  // The row's mark (12 plug-in, 25 anything else); -1 for no row.
  int Mark(int row) const;

 private:
  const PluginCatalog* catalog_;
  std::vector<int> rows_;
};

}  // namespace orv
