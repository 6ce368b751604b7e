/*
 * Builds the list views for scan results, the ignore list and quarantine, then sorts, checks and
 * describes their rows. ObjectView copies its name tables once in Start. Each AddRow then stores a
 * row with indices into those tables, clamped to a final "Unknown" entry, and appends its number
 * to order_, the shown order. The sorts permute only order_, and SetChecked reaches a row through
 * it. Free-text columns sort with a radix quicksort over folded copies; table columns use a
 * counting sort over text ranks. QuarantineView uses stable comparison sorts.
 */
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

// A plain byte cut with no line-break handling.
std::string Cut(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Compares without regard to A-Z case; <0, 0 or >0.
int CompareText(const std::string& a, const std::string& b) {
  // Bytes compare unsigned, so one above 127 sorts after every ASCII byte. A text that is a prefix
  // of the other sorts first: "ab" comes before "abc".
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(AsciiLower(a[i]));
    const unsigned char y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Example: a label "Vendor" and the value "X" give "Vendor : X".
std::string Line(const TextTable& texts, TextId label, const std::string& value) {
  return texts.Get(label) + " : " + value;
}

// Sorts `order` by `less` in the flag's direction, keeping equal rows in order,
// then reverses the flag for the next click.
template <typename Compare>
void SortOrder(std::vector<size_t>& order, Compare compare, SortDirection& direction) {
  // The direction is read before it is flipped, so each click sorts in the stored direction and
  // leaves the opposite one for next time.
  const bool ascending = direction.ascending;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int c = compare(a, b);
    return ascending ? c < 0 : c > 0;
  });
  direction.ascending = !direction.ascending;
}

}  // namespace

// Registry entries start with the root's name and a colon. Registry data quotes the value name and
// puts the match in parentheses after two spaces.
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
      // The backslash is added only when missing, so "C:\d" and "C:\d\" both give "C:\d\x" for the
      // match "x".
      if (text.empty() || text.back() != '\\') text += '\\';
      return text + o.Match;
    }
  }
}

std::string IgnoreLocationText(const tbot& o) {
  // Takes kRegKey to kRegData as one run of values. Other kinds join location and match with a
  // backslash, without the trailing-backslash test that ResultLocationText makes.
  if (o.ObjType >= kRegKey && o.ObjType <= kRegData) {
    return std::string(RootName(o.RootKey)) + ":" + o.Location + "\\" + o.Match;
  }
  return o.Location + "\\" + o.Match;
}

int32_t ResultImageKind(int32_t objType) {
  // NSP takes picture 6, and CSS hijack and hosts-file entries share 7; every other kind uses its
  // own type number.
  if (objType == kNsp) return 6;
  if (objType == kCssHijack || objType == kHostsFile) return 7;
  return objType;
}

void ObjectView::SetTypeNames(const std::vector<std::string>& typeNames) {
  typeTexts_.clear();
  for (const std::string& name : typeNames) typeTexts_.push_back(Cut(name, 128));
  // The sentinel goes last, so TableIndex's out-of-range index lands on it.
  typeTexts_.push_back("Unknown");
}

void ObjectView::Start(size_t rows, const std::vector<std::string>& families,
                       const std::vector<std::string>& typeNames) {
  // Each table ends with the text shown for an index outside its list.
  familyTexts_.clear();
  for (const std::string& name : families) familyTexts_.push_back(Cut(name, 255));
  familyTexts_.push_back("Unknown");
  SetTypeNames(typeNames);
  categoryTexts_.clear();
  // Five category names for codes 0 to 4, then the sentinel "unknown".
  for (int32_t c = 0; c <= 4; ++c) categoryTexts_.push_back(CategoryName(c));
  categoryTexts_.push_back("unknown");
  // Drops the previous view's rows and order before the new rows are added.
  rows_.clear();
  order_.clear();
  rows_.reserve(rows);
  order_.reserve(rows);
}

namespace {

// Example: with table size 4 (three names plus the sentinel), codes 0 to 2 map to themselves,
// while -1 and 3 map to 3. Once Start has run, every table holds at least its sentinel, so
// tableSize - 1 cannot wrap.
uint32_t TableIndex(int32_t code, size_t tableSize) {
  return code >= 0 && static_cast<size_t>(code) < tableSize - 1 ? static_cast<uint32_t>(code)
                                                                 : static_cast<uint32_t>(tableSize - 1);
}

}  // namespace

// Only the object pointer is kept; Comment, CheckedObjects and BookmarkRows read through it later,
// so the object must stay alive while the view is in use.
void ObjectView::AddRow(tbot* object, std::string location, int32_t imageKind, bool checked) {
  ObjectRow row;
  row.object = object;
  row.location = Cut(std::move(location), 255);
  row.family = TableIndex(object->Family, familyTexts_.size());
  row.type = TableIndex(object->ObjType, typeTexts_.size());
  row.category = TableIndex(object->Category, categoryTexts_.size());
  row.imageKind = imageKind;
  row.checked = checked;
  // New rows join the end of the shown order, so rows appear in insertion order until they are
  // sorted.
  order_.push_back(static_cast<uint32_t>(rows_.size()));
  rows_.push_back(std::move(row));
}

void ObjectView::BuildResultView(const tbotlist& result, const std::vector<std::string>& families,
                                 const std::vector<std::string>& typeNames, bool markAll) {
  Start(static_cast<size_t>(result.Count()), families, typeNames);
  for (int i = 0; i < result.Count(); ++i) {
    tbot* o = result.Items(i);
    // What a removal kept stays unchecked: it will be kept again.
    const bool checked = (markAll || o->ObjType == kLsp || o->ObjType == kNsp) && o->Comment != kKeptProtected;
    AddRow(o, ResultLocationText(*o), ResultImageKind(o->ObjType), checked);
  }
}

void ObjectView::BuildIgnoreListView(const tbotlist& ignore, const std::vector<std::string>& families,
                                     const std::vector<std::string>& typeNames) {
  Start(static_cast<size_t>(ignore.Count()), families, typeNames);
  for (int i = 0; i < ignore.Count(); ++i) {
    tbot* o = ignore.Items(i);
    // Ignore-list rows use the raw type number as their picture and always start unchecked.
    AddRow(o, IgnoreLocationText(*o), o->ObjType, false);
  }
}

// Cut to 255 bytes on every read, the same limit as the location.
std::string_view ObjectView::Comment(int shown) const { return Row(shown).object->Comment.view().substr(0, 255); }

// The object column has no text, so it takes the empty default along with unknown columns.
std::string_view ObjectView::CellText(int shown, int column) const {
  switch (column) {
    case kColumnVendor: return Family(shown);
    case kColumnType: return Type(shown);
    case kColumnCategory: return Category(shown);
    case kColumnLocation: return Location(shown);
    case kColumnComment: return Comment(shown);
    default: return std::string_view();
  }
}

// `shown` is a position in the shown order; order_ maps it to the stored row.
void ObjectView::SetChecked(int shown, bool checked) { rows_[order_[static_cast<size_t>(shown)]].checked = checked; }

// Objects come out in shown order, so a sort changes the order the caller receives them in.
std::vector<tbot*> ObjectView::CheckedObjects() const {
  std::vector<tbot*> objects;
  for (uint32_t index : order_) {
    if (rows_[index].checked) objects.push_back(rows_[index].object);
  }
  return objects;
}

namespace {

// Ranks of texts compared without regard to A-Z case: equal texts share a rank.
std::vector<uint32_t> Ranks(const std::vector<std::string>& texts, uint32_t& count) {
  // Example: "b", "A", "a" sort stably to "A", "a", "b", which gives ranks 1, 0, 0 and a count of
  // 2. `count` ends as the number of distinct texts, or 0 for an empty list.
  std::vector<uint32_t> byText(texts.size());
  std::iota(byText.begin(), byText.end(), 0u);
  std::stable_sort(byText.begin(), byText.end(),
                   [&](uint32_t a, uint32_t b) { return CompareText(texts[a], texts[b]) < 0; });
  std::vector<uint32_t> rank(texts.size());
  count = 0;
  for (size_t i = 0; i < byText.size(); ++i) {
    if (i != 0 && CompareText(texts[byText[i - 1]], texts[byText[i]]) != 0) ++count;
    rank[byText[i]] = count;
  }
  if (!texts.empty()) ++count;
  return rank;
}

}  // namespace

// A counting sort: stable, and linear in the rows.
void ObjectView::SortByKey(const std::vector<uint32_t>& key, uint32_t keys, bool ascending) {
  // start[k + 1] first counts the rows with slot k, and the prefix sum then makes start[k] the
  // first output place of slot k. Example: keys 1, 0, 1 with keys = 2 give counts [0,1,2] and
  // starts [0,1,3], so the output is the second row, then the first and the third.
  std::vector<uint32_t> start(static_cast<size_t>(keys) + 1, 0);
  // Descending flips each key to keys - 1 - key, so rank 0 goes last; `keys` must exceed every
  // key.
  const auto slot = [&](uint32_t row) { return ascending ? key[row] : keys - 1 - key[row]; };
  for (uint32_t row : order_) ++start[slot(row) + 1];
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<uint32_t> sorted(order_.size());
  // The ++ moves the slot's next row one place on, which keeps rows with equal keys in their
  // former order.
  for (uint32_t row : order_) sorted[start[slot(row)]++] = row;
  order_ = std::move(sorted);
}

namespace {

struct TextKey {
  const char* text;  // folded
  // The text has no terminator; its end is known only through this length.
  uint32_t size;
  uint32_t position;  // in the shown order before sorting: equal texts keep it
};

// The byte at `depth` as a sort key: the end of a text sorts before every
// byte going up, after every byte going down.
inline int KeyByte(const TextKey& k, size_t depth, bool ascending) {
  // Smaller values come first in both directions. Example: "ab" against "abc" at depth 2 gives -1
  // against 'c' going up, so "ab" sorts first; going down it gives 256 against 255 - 'c', so "abc"
  // sorts first.
  if (depth >= k.size) return ascending ? -1 : 256;
  const int c = static_cast<unsigned char>(k.text[depth]);
  return ascending ? c : 255 - c;
}

// Starts at `depth` on the assumption that earlier bytes are equal. When both texts end together,
// their former positions decide, which keeps the sort stable.
bool KeyLess(const TextKey& a, const TextKey& b, size_t depth, bool ascending) {
  for (;; ++depth) {
    const int x = KeyByte(a, depth, ascending);
    const int y = KeyByte(b, depth, ascending);
    if (x != y) return x < y;
    if (x == -1 || x == 256) return a.position < b.position;
  }
}

// A three-way radix quicksort: texts that share long beginnings (every
// registry location starts with a root name) are compared once per byte
// position, not again in every comparison.
void SortKeys(TextKey* keys, size_t n, size_t depth, bool ascending) {
  while (n > 1) {
    // Short runs are finished by insertion sort, where KeyLess compares the rest of each text from
    // this depth.
    if (n < 24) {
      for (size_t i = 1; i < n; ++i) {
        for (size_t j = i; j > 0 && KeyLess(keys[j], keys[j - 1], depth, ascending); --j) std::swap(keys[j], keys[j - 1]);
      }
      return;
    }
    const int pivot = KeyByte(keys[n / 2], depth, ascending);
    size_t lt = 0, i = 0, gt = n;
    // Three-way partition on the pivot byte: [0,lt) below, [lt,gt) equal, [gt,n) above. i stays
    // put after a swap from the top because that key is still unexamined.
    while (i < gt) {
      const int c = KeyByte(keys[i], depth, ascending);
      if (c < pivot) {
        std::swap(keys[lt++], keys[i++]);
      } else if (c > pivot) {
        std::swap(keys[i], keys[--gt]);
      } else {
        ++i;
      }
    }
    // The lower and upper parts differ from the pivot at this byte, so they recurse at the same
    // depth.
    SortKeys(keys, lt, depth, ascending);
    SortKeys(keys + gt, n - gt, depth, ascending);
    // The equal part carries on in the loop one byte deeper, so only the unequal parts use
    // recursion.
    keys += lt;
    n = gt - lt;
    // If the shared byte is the end marker, every text in this part is identical, so only the
    // former positions order them.
    if (pivot == -1 || pivot == 256) {
      std::sort(keys, keys + n, [](const TextKey& a, const TextKey& b) { return a.position < b.position; });
      return;
    }
    ++depth;
  }
}

}  // namespace

// Sorts by one folded copy of the column's texts in one buffer, so that the
// comparisons read neighbouring memory instead of every row's record.
void ObjectView::SortByText(int column, bool ascending) {
  std::vector<std::string_view> texts(order_.size());
  size_t total = 0;
  for (size_t position = 0; position < order_.size(); ++position) {
    // Position p's text is the one shown at p, so a key's position maps back through order_ to its
    // row.
    texts[position] = CellText(static_cast<int>(position), column);
    total += texts[position].size();
  }
  // One buffer of the summed size holds every folded text back to back; it is never resized, so
  // the pointers taken into it stay valid.
  std::string folded(total, '\0');
  std::vector<TextKey> keys;
  keys.reserve(order_.size());
  char* at = folded.data();
  for (size_t position = 0; position < texts.size(); ++position) {
    const std::string_view text = texts[position];
    for (size_t i = 0; i < text.size(); ++i) at[i] = AsciiLower(text[i]);
    keys.push_back({at, static_cast<uint32_t>(text.size()), static_cast<uint32_t>(position)});
    at += text.size();
  }
  SortKeys(keys.data(), keys.size(), 0, ascending);
  std::vector<uint32_t> sorted;
  sorted.reserve(order_.size());
  for (const TextKey& k : keys) sorted.push_back(order_[k.position]);
  order_ = std::move(sorted);
}

void ObjectView::Sort(int column, SortDirection& direction) {
  const bool ascending = direction.ascending;
  // The flag flips before sorting, so the next click sorts the other way.
  direction.ascending = !direction.ascending;
  // Location and comment are free text; the other columns draw from small tables and use ranks
  // with the counting sort.
  if (column == kColumnLocation || column == kColumnComment) {
    SortByText(column, ascending);
    return;
  }
  std::vector<uint32_t> key(rows_.size());
  uint32_t keys = 0;
  if (column == kColumnObject) {
    // Picture numbers are ranked by their decimal text, not their value: with kinds 7 and 10, "10"
    // sorts before "7".
    std::vector<int32_t> kinds;
    for (const ObjectRow& row : rows_) kinds.push_back(row.imageKind);
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    std::vector<std::string> texts;
    for (int32_t kind : kinds) texts.push_back(std::to_string(kind));
    const std::vector<uint32_t> rank = Ranks(texts, keys);
    for (size_t i = 0; i < rows_.size(); ++i) {
      // kinds holds every row's value, so lower_bound always lands on an exact match.
      const auto at = std::lower_bound(kinds.begin(), kinds.end(), rows_[i].imageKind) - kinds.begin();
      key[i] = rank[static_cast<size_t>(at)];
    }
  } else {
    // Any column other than vendor or type uses the category table.
    const std::vector<std::string>& table =
        column == kColumnVendor ? familyTexts_ : column == kColumnType ? typeTexts_ : categoryTexts_;
    const std::vector<uint32_t> rank = Ranks(table, keys);
    for (size_t i = 0; i < rows_.size(); ++i) {
      const ObjectRow& row = rows_[i];
      // Table entries that show the same text share a rank, so their rows sort together.
      key[i] = rank[column == kColumnVendor ? row.family : column == kColumnType ? row.type : row.category];
    }
  }
  SortByKey(key, keys, ascending);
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
  // The whole-list modes ignore `focused`; the family and type modes return without change when no
  // valid row is focused.
  if (focused < 0 || focused >= RowCount()) return;
  const bool byFamily = mode == kCheckFamily || mode == kUncheckFamily;
  const bool check = mode == kCheckFamily || mode == kCheckType;
  // Rows match by the text they show: two table entries may show one text.
  const std::vector<std::string>& table = byFamily ? familyTexts_ : typeTexts_;
  const std::string_view key = byFamily ? Family(focused) : Type(focused);
  std::vector<bool> same(table.size());
  // Example: if the table holds "X" at 1 and at 3, both match, so checking one focused row also
  // checks the rows of the other entry.
  for (size_t i = 0; i < table.size(); ++i) same[i] = table[i] == key;
  // Every stored row is updated, whatever its place in the shown order.
  for (ObjectRow& row : rows_) {
    if (same[byFamily ? row.family : row.type]) row.checked = check;
  }
}

std::vector<std::string> ObjectView::HoverHint(int shown, const TextTable& texts) const {
  const auto line = [&](TextId label, std::string_view value) { return Line(texts, label, std::string(value)); };
  // The first line gives the 1-based position out of the count, e.g. "3/10" for shown position 2
  // of 10 rows.
  return {
      line(kTextObjColumn, std::to_string(shown + 1) + "/" + std::to_string(RowCount())),
      line(kTextVendorColumn, Family(shown)),
      line(kTextLabelType, Type(shown)),
      line(kTextLabelCategory, Category(shown)),
      line(kTextLabelObject, Location(shown)),
      line(kTextLabelComment, Comment(shown)),
  };
}

ReportTable ObjectView::AsReportTable(const std::vector<std::string>& captions) const {
  ReportTable table;
  table.captions = captions;
  table.rows.reserve(order_.size());
  for (int shown = 0; shown < RowCount(); ++shown) {
    std::vector<std::string> texts;
    // Each row gets one cell per caption, taken from CellText; a column CellText does not know
    // gives an empty cell.
    for (size_t column = 0; column < captions.size(); ++column) {
      texts.emplace_back(CellText(shown, static_cast<int>(column)));
    }
    table.rows.push_back(std::move(texts));
  }
  return table;
}

std::vector<BookmarkRow> ObjectView::BookmarkRows() const {
  std::vector<BookmarkRow> out;
  out.reserve(order_.size());
  // Rows come out in shown order with the type, root, location and vendor text of each.
  for (int shown = 0; shown < RowCount(); ++shown) {
    const tbot* object = Row(shown).object;
    out.push_back({object->ObjType, object->RootKey, object->Location.view(), Family(shown)});
  }
  return out;
}

int64_t QuarantineSortNumber(const std::string& text) {
  // Only the text before the first space counts, or the whole text if it has none: "12 KB" gives
  // 12. A text that TryStrToInt rejects gives 0.
  const std::string number = text.substr(0, text.find(' '));
  int32_t value = 0;
  return TryStrToInt(number, value) ? value : 0;
}

void QuarantineView::Fill(std::vector<QuarantineRow> rows) {
  rows_ = std::move(rows);
  order_.resize(rows_.size());
  // Resets the shown order to 0, 1, 2 and so on over the new rows.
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
  // Size and object columns sort by their leading number, and the other two by case-folded text.
  // All go through the stable SortOrder, so equal keys keep their shown order.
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
        // Creation dates compare as case-folded text, character by character.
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
  // On the ignore list the family and type items need a focused row; on the result list any rows
  // are enough.
  state.familyTypeItems = ignoreListView ? hasFocus : hasRows;
  if (hasFocus) {
    const ObjectRow& row = view.Row(focused);
    // Kinds below 3 offer the jump to the key and kinds above 2 offer the explorer, so each row
    // gets exactly one of the two.
    state.jumpToKey = row.imageKind < 3;
    state.explorer = row.imageKind > 2;
    const std::string& select = texts.Get(kTextSelectAll);
    const std::string& deselect = texts.Get(kTextDeselectAll);
    const std::string& objects = texts.Get(kTextObjectsWord);
    // The family name is quoted and the type is not, e.g. Select all "X" objects against Select
    // all Y objects.
    const std::string family = " \"" + std::string(view.Family(focused)) + "\" " + objects;
    const std::string type = " " + std::string(view.Type(focused)) + " " + objects;
    state.checkFamily = select + family;
    state.uncheckFamily = deselect + family;
    state.checkType = select + type;
    state.uncheckType = deselect + type;
  } else {
    const std::string& none = texts.Get(kTextNoObjects);
    // Without a focused row, all four items show the no-objects text.
    state.checkFamily = state.uncheckFamily = state.checkType = state.uncheckType = none;
  }
  return state;
}

}  // namespace orv
