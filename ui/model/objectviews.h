// The rows of the result, ignore-list and quarantine views: how they are built
// from the lists, their texts, check marks, sorting, the selection commands,
// hover hints and the enabling of the context menus. The window asks these
// models for its row count and texts; it holds no rows of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/tbot.h"
#include "core/texttable.h"
#include "report/reportexport.h"

namespace orv {

// One direction flag per view; the ignore-list and quarantine views share one.
// Each header click sorts in the flag's direction and then reverses it.
struct SortDirection {
  bool ascending = true;
};

// The location text of a result row, by type.
std::string ResultLocationText(const tbot& object);
// The location text of an ignore-list row.
std::string IgnoreLocationText(const tbot& object);
// The picture of the first column and the grouping key: the type, except that
// name-space providers share the layered providers' picture (7 gives 6), and
// style-sheet and hosts-file finds share one (8 and 9 give 7).
int32_t ResultImageKind(int32_t objType);

// A row keeps its record, its location text, and the indices of its family,
// type and category texts in the view's text tables.
struct ObjectRow {
  tbot* object = nullptr;  // in the result list or the ignore list
  std::string location;    // at most 255 characters
  uint32_t family = 0;
  uint32_t type = 0;
  uint32_t category = 0;
  int32_t imageKind = 0;
  bool checked = false;
};

// The columns of the result and ignore-list views.
enum ObjectColumn { kColumnObject = 0, kColumnVendor, kColumnType, kColumnCategory, kColumnLocation, kColumnComment };

// The modes of SelectRows.
enum SelectMode {
  kUncheckAll = 0,
  kCheckAll = 1,
  kInvert = 2,
  kCheckFamily = 3,
  kUncheckFamily = 4,
  kCheckType = 5,
  kUncheckType = 6,
};

// The result view or the ignore-list view. Rows are kept in build order; the
// shown order is an index vector that sorting rearranges. Row numbers given to
// and returned by the members are positions in the shown order. The texts a
// row shows are views into the view's tables and into its record: they stay
// valid until the next build.
class ObjectView {
 public:
  // Rebuilds from the scan result. A row is checked when `markAll` is on (the
  // tweak that marks every result, or the automatic clean-up pass), and always
  // for layered and name-space providers; never for what a removal kept
  // (kKeptProtected). The rows refer to the records of
  // `result`: rebuild before those are freed.
  void BuildResultView(const tbotlist& result, const std::vector<std::string>& families,
                       const std::vector<std::string>& typeNames, bool markAll);
  // Rebuilds from the ignore list, every row unchecked.
  void BuildIgnoreListView(const tbotlist& ignore, const std::vector<std::string>& families,
                           const std::vector<std::string>& typeNames);

  // The type names again (a language file was loaded); rows, marks and
  // order stay.
  void SetTypeNames(const std::vector<std::string>& typeNames);

  int RowCount() const { return static_cast<int>(order_.size()); }
  const ObjectRow& Row(int shown) const { return rows_[order_[static_cast<size_t>(shown)]]; }
  // The shown texts: the family name ("Unknown" outside the family list, at
  // most 255 characters), the type name ("Unknown" outside the type names, at
  // most 128), the category name ("unknown" outside 0..4), the location and
  // the comment (at most 255).
  std::string_view Family(int shown) const { return familyTexts_[Row(shown).family]; }
  std::string_view Type(int shown) const { return typeTexts_[Row(shown).type]; }
  std::string_view Category(int shown) const { return categoryTexts_[Row(shown).category]; }
  std::string_view Location(int shown) const { return Row(shown).location; }
  std::string_view Comment(int shown) const;
  // The text of a column; the first column shows a picture and has none.
  std::string_view CellText(int shown, int column) const;
  bool Checked(int shown) const { return Row(shown).checked; }
  void SetChecked(int shown, bool checked);
  // The records of the checked rows, in shown order.
  std::vector<tbot*> CheckedObjects() const;

  // Sorts by `column` in the direction of `direction`, then reverses it. Texts
  // compare without regard to A-Z case; the first column compares the image
  // kinds as decimal texts. Equal rows keep their order.
  void Sort(int column, SortDirection& direction);

  // Sets check marks by mode; modes 3 to 6 use the family or type text of
  // `focused`, and do nothing without a focused row (-1).
  void SelectRows(SelectMode mode, int focused);

  // The six lines of the hover hint of a row.
  std::vector<std::string> HoverHint(int shown, const TextTable& texts) const;

  // The view as the report exports show it, with the given column captions.
  ReportTable AsReportTable(const std::vector<std::string>& captions) const;
  // The rows the bookmark file is built from, in shown order.
  std::vector<BookmarkRow> BookmarkRows() const;

 private:
  void Start(size_t rows, const std::vector<std::string>& families, const std::vector<std::string>& typeNames);
  void AddRow(tbot* object, std::string location, int32_t imageKind, bool checked);
  // Sorts the shown order by a small key per row (indexed by build position).
  void SortByKey(const std::vector<uint32_t>& key, uint32_t keys, bool ascending);
  void SortByText(int column, bool ascending);

  std::vector<std::string> familyTexts_, typeTexts_, categoryTexts_;
  std::vector<ObjectRow> rows_;
  std::vector<uint32_t> order_;
};

// The quarantine view: the four texts of each archive (name, size, creation
// date, object count), as the archive listing gives them.
enum QuarantineColumn { kColumnFileName = 0, kColumnSize, kColumnCreated, kColumnObjects };

struct QuarantineRow {
  std::string fileName;
  std::string size;
  std::string created;
  std::string objects;
};

class QuarantineView {
 public:
  void Fill(std::vector<QuarantineRow> rows);
  int RowCount() const { return static_cast<int>(order_.size()); }
  const QuarantineRow& Row(int shown) const { return rows_[order_[static_cast<size_t>(shown)]]; }
  std::string CellText(int shown, int column) const;
  // Names and dates compare as texts without regard to A-Z case; the size and
  // the object count as numbers (the size text is cut at its first blank; a
  // text that is no number counts as 0).
  void Sort(int column, SortDirection& direction);
  // The four lines of the hover hint of a row.
  std::vector<std::string> HoverHint(int shown, const TextTable& texts) const;

 private:
  std::vector<QuarantineRow> rows_;
  std::vector<size_t> order_;
};

// The number a quarantine size or object-count text sorts by.
int64_t QuarantineSortNumber(const std::string& text);

// The state of a context menu of the result or ignore-list view when it opens.
struct ObjectMenuState {
  bool details = false;    // "Item details...": a row has the focus
  bool rowItems = false;   // every item that works on rows: the view has rows
  bool familyTypeItems = false;
  bool jumpToKey = false;  // the focused row is a registry object
  bool explorer = false;   // "Show properties in explorer", "Open folder in explorer"
  std::string checkFamily, uncheckFamily, checkType, uncheckType;  // captions
};

// `ignoreListView` selects the ignore list's rule, under which the family and
// type items need a focused row; in the result view they need rows.
ObjectMenuState ObjectContextMenu(const ObjectView& view, int focused, bool ignoreListView, const TextTable& texts);

}  // namespace orv
