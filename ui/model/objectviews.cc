#include "ui/model/objectviews.h"

#include <algorithm>
#include <numeric>

#include "base/text.h"
#include "core/textids.h"

namespace orv {
namespace {

constexpr TextId kTextObjColumn{TextSection::Core, 1126};      // "Obj."
constexpr TextId kTextVendorColumn{TextSection::Core, 1127};   // "Vendor"
constexpr TextId kTextSelectAll{TextSection::Core, 1256};      // "Select all"
constexpr TextId kTextDeselectAll{TextSection::Core, 1257};    // "Deselect all"
constexpr TextId kTextNoObjects{TextSection::Core, 1269};      // "No objects selected"
constexpr TextId kTextObjectsWord{TextSection::Core, 1270};    // "objects"

std::string Cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Compares without regard to A-Z case; <0, 0 or >0.
int CompareText(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(AsciiLower(a[i]));
    const unsigned char y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string Line(const TextTable& texts, TextId label, const std::string& value) {
  return texts.Get(label) + " : " + value;
}

// Sorts `order` by `less` in the flag's direction, keeping equal rows in order,
// then reverses the flag for the next click.
template <typename Compare>
void SortOrder(std::vector<size_t>& order, Compare compare, SortDirection& direction) {
  const bool ascending = direction.ascending;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int c = compare(a, b);
    return ascending ? c < 0 : c > 0;
  });
  direction.ascending = !direction.ascending;
}

}  // namespace

std::string ResultLocationText(const tbot& o) {
  switch (o.ObjType) {
    case kRegKey:
    case kRegValue:
      return std::string(RootName(o.RootKey)) + ":" + o.Location + "\\" + o.Match;
    case kRegData:
      return std::string(RootName(o.RootKey)) + ":" + o.Location + "\"" + o.ValueName + "\"  (" + o.Match + ")";
    case kLsp:
      return o.Location + " (" + o.Match + ")";
    case kNsp:
      return o.ValueName.str();
    case kHostsFile:
      return o.Match + ":" + o.ValueName;
    default: {
      std::string text = o.Location.str();
      if (text.empty() || text.back() != '\\') text += '\\';
      return text + o.Match;
    }
  }
}

std::string IgnoreLocationText(const tbot& o) {
  if (o.ObjType >= kRegKey && o.ObjType <= kRegData) {
    return std::string(RootName(o.RootKey)) + ":" + o.Location + "\\" + o.Match;
  }
  return o.Location + "\\" + o.Match;
}

int32_t ResultImageKind(int32_t objType) {
  if (objType == kNsp) return 6;
  if (objType == kCssHijack || objType == kHostsFile) return 7;
  return objType;
}

void ObjectView::Clear() {
  rows_.clear();
  order_.clear();
}

void ObjectView::AddRow(tbot* object, const std::vector<std::string>& families,
                        const std::vector<std::string>& typeNames, std::string location, int32_t imageKind,
                        bool checked) {
  ObjectRow row;
  row.category = Cut(object->Category >= 0 && object->Category <= 4 ? CategoryName(object->Category) : "unknown", 128);
  row.type = Cut(TypeDisplayName(typeNames, object->ObjType), 128);
  row.family = Cut(object->Family >= 0 && static_cast<size_t>(object->Family) < families.size()
                       ? families[static_cast<size_t>(object->Family)]
                       : std::string("Unknown"),
                   255);
  row.location = Cut(std::move(location), 255);
  row.comment = Cut(object->Comment.str(), 255);
  row.imageKind = imageKind;
  row.object = object;
  row.checked = checked;
  order_.push_back(rows_.size());
  rows_.push_back(std::move(row));
}

void ObjectView::BuildResultView(const tbotlist& result, const std::vector<std::string>& families,
                                 const std::vector<std::string>& typeNames, bool markAll) {
  Clear();
  rows_.reserve(static_cast<size_t>(result.Count()));
  order_.reserve(static_cast<size_t>(result.Count()));
  for (int i = 0; i < result.Count(); ++i) {
    tbot* o = result.Items(i);
    const bool checked = markAll || o->ObjType == kLsp || o->ObjType == kNsp;
    AddRow(o, families, typeNames, ResultLocationText(*o), ResultImageKind(o->ObjType), checked);
  }
}

void ObjectView::BuildIgnoreListView(const tbotlist& ignore, const std::vector<std::string>& families,
                                     const std::vector<std::string>& typeNames) {
  Clear();
  rows_.reserve(static_cast<size_t>(ignore.Count()));
  order_.reserve(static_cast<size_t>(ignore.Count()));
  for (int i = 0; i < ignore.Count(); ++i) {
    tbot* o = ignore.Items(i);
    AddRow(o, families, typeNames, IgnoreLocationText(*o), o->ObjType, false);
  }
}

std::string ObjectView::CellText(int shown, int column) const {
  const ObjectRow& row = Row(shown);
  switch (column) {
    case kColumnVendor: return row.family;
    case kColumnType: return row.type;
    case kColumnCategory: return row.category;
    case kColumnLocation: return row.location;
    case kColumnComment: return row.comment;
    default: return std::string();
  }
}

void ObjectView::SetChecked(int shown, bool checked) { rows_[order_[static_cast<size_t>(shown)]].checked = checked; }

std::vector<tbot*> ObjectView::CheckedObjects() const {
  std::vector<tbot*> objects;
  for (size_t index : order_) {
    if (rows_[index].checked) objects.push_back(rows_[index].object);
  }
  return objects;
}

void ObjectView::Sort(int column, SortDirection& direction) {
  if (column == kColumnObject) {
    SortOrder(
        order_,
        [this](size_t a, size_t b) {
          return CompareText(std::to_string(rows_[a].imageKind), std::to_string(rows_[b].imageKind));
        },
        direction);
    return;
  }
  const auto field = [column](const ObjectRow& row) -> const std::string& {
    switch (column) {
      case kColumnVendor: return row.family;
      case kColumnType: return row.type;
      case kColumnCategory: return row.category;
      case kColumnLocation: return row.location;
      default: return row.comment;
    }
  };
  SortOrder(
      order_, [this, &field](size_t a, size_t b) { return CompareText(field(rows_[a]), field(rows_[b])); },
      direction);
}

void ObjectView::SelectRows(SelectMode mode, int focused) {
  switch (mode) {
    case kUncheckAll:
    case kCheckAll:
      for (ObjectRow& row : rows_) row.checked = mode == kCheckAll;
      return;
    case kInvert:
      for (ObjectRow& row : rows_) row.checked = !row.checked;
      return;
    default:
      break;
  }
  if (focused < 0 || focused >= RowCount()) return;
  const bool byFamily = mode == kCheckFamily || mode == kUncheckFamily;
  const bool check = mode == kCheckFamily || mode == kCheckType;
  const std::string key = byFamily ? Row(focused).family : Row(focused).type;
  for (ObjectRow& row : rows_) {
    if ((byFamily ? row.family : row.type) == key) row.checked = check;
  }
}

std::vector<std::string> ObjectView::HoverHint(int shown, const TextTable& texts) const {
  const ObjectRow& row = Row(shown);
  return {
      Line(texts, kTextObjColumn, std::to_string(shown + 1) + "/" + std::to_string(RowCount())),
      Line(texts, kTextVendorColumn, row.family),
      Line(texts, kTextLabelType, row.type),
      Line(texts, kTextLabelCategory, row.category),
      Line(texts, kTextLabelObject, row.location),
      Line(texts, kTextLabelComment, row.comment),
  };
}

ReportTable ObjectView::AsReportTable(const std::vector<std::string>& captions) const {
  ReportTable table;
  table.captions = captions;
  table.rows.reserve(order_.size());
  for (int shown = 0; shown < RowCount(); ++shown) {
    std::vector<std::string> texts;
    for (size_t column = 0; column < captions.size(); ++column) texts.push_back(CellText(shown, int(column)));
    table.rows.push_back(std::move(texts));
  }
  return table;
}

std::vector<BookmarkRow> ObjectView::BookmarkRows() const {
  std::vector<BookmarkRow> out;
  out.reserve(order_.size());
  for (size_t index : order_) {
    const ObjectRow& row = rows_[index];
    out.push_back({row.object->ObjType, row.object->RootKey, row.object->Location.view(), row.family});
  }
  return out;
}

int64_t QuarantineSortNumber(const std::string& text) {
  const std::string number = text.substr(0, text.find(' '));
  int32_t value = 0;
  return TryStrToInt(number, value) ? value : 0;
}

void QuarantineView::Fill(std::vector<QuarantineRow> rows) {
  rows_ = std::move(rows);
  order_.resize(rows_.size());
  std::iota(order_.begin(), order_.end(), size_t{0});
}

std::string QuarantineView::CellText(int shown, int column) const {
  const QuarantineRow& row = Row(shown);
  switch (column) {
    case kColumnFileName: return row.fileName;
    case kColumnSize: return row.size;
    case kColumnCreated: return row.created;
    case kColumnObjects: return row.objects;
    default: return std::string();
  }
}

void QuarantineView::Sort(int column, SortDirection& direction) {
  if (column == kColumnSize || column == kColumnObjects) {
    const auto number = [column](const QuarantineRow& row) {
      return QuarantineSortNumber(column == kColumnSize ? row.size : row.objects);
    };
    SortOrder(
        order_,
        [this, &number](size_t a, size_t b) {
          const int64_t x = number(rows_[a]);
          const int64_t y = number(rows_[b]);
          return x == y ? 0 : (x < y ? -1 : 1);
        },
        direction);
    return;
  }
  SortOrder(
      order_,
      [this, column](size_t a, size_t b) {
        return column == kColumnCreated ? CompareText(rows_[a].created, rows_[b].created)
                                        : CompareText(rows_[a].fileName, rows_[b].fileName);
      },
      direction);
}

std::vector<std::string> QuarantineView::HoverHint(int shown, const TextTable& texts) const {
  const QuarantineRow& row = Row(shown);
  return {
      Line(texts, kTextName, row.fileName),
      Line(texts, kTextSize, row.size),
      Line(texts, kTextObjectsTotal, row.objects),
      Line(texts, kTextCreationDate, row.created),
  };
}

ObjectMenuState ObjectContextMenu(const ObjectView& view, int focused, bool ignoreListView, const TextTable& texts) {
  ObjectMenuState state;
  const bool hasRows = view.RowCount() > 0;
  const bool hasFocus = focused >= 0 && focused < view.RowCount();
  state.rowItems = hasRows;
  state.details = hasFocus;
  state.familyTypeItems = ignoreListView ? hasFocus : hasRows;
  if (hasFocus) {
    const ObjectRow& row = view.Row(focused);
    state.jumpToKey = row.imageKind < 3;
    state.explorer = row.imageKind > 2;
    const std::string& select = texts.Get(kTextSelectAll);
    const std::string& deselect = texts.Get(kTextDeselectAll);
    const std::string& objects = texts.Get(kTextObjectsWord);
    const std::string family = " \"" + row.family + "\" " + objects;
    const std::string type = " " + row.type + " " + objects;
    state.checkFamily = select + family;
    state.uncheckFamily = deselect + family;
    state.checkType = select + type;
    state.uncheckType = deselect + type;
  } else {
    const std::string& none = texts.Get(kTextNoObjects);
    state.checkFamily = state.uncheckFamily = state.checkType = state.uncheckType = none;
  }
  return state;
}

}  // namespace orv
