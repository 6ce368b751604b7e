/*
 * Serves the plug-ins page from the catalog. The constructor records, once, the catalog indices of
 * the entries that are not hidden. Every cell and mark lookup goes through EntryAt to map a shown
 * row back to its catalog entry. The page keeps only a pointer, so the catalog must outlive it.
 */
#include "ui/model/pluginpage.h"

namespace orv {

const std::vector<PluginColumn>& PluginPageColumns() {
  static const std::vector<PluginColumn> columns = {
      {"Name", 150}, {"File Name", 150}, {"Vendor", 120}, {"Description", 110}};
  return columns;
}

PluginPage::PluginPage(const PluginCatalog& catalog) : catalog_(&catalog) {
  for (size_t i = 0; i < catalog.list.size(); ++i)
    if (!catalog.list[i].hidden) rows_.push_back(int(i));
}

// A negative or too large row gives -1; Cell turns that into an empty text and Mark passes it on.
int PluginPage::EntryAt(int row) const {
  return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : -1;
}

std::string PluginPage::Cell(int row, int column) const {
  const int entry = EntryAt(row);
  if (entry < 0) return std::string();
  const PluginListEntry& e = catalog_->list[size_t(entry)];
  switch (column) {
    case 0: return e.name;
    case 1: return e.fileName;
    case 2: return e.vendor;
    case 3: return e.description;
    default: return std::string();
  }
}

int PluginPage::Mark(int row) const {
  const int entry = EntryAt(row);
  return entry < 0 ? -1 : catalog_->list[size_t(entry)].mark;
}

}  // namespace orv
