/*
 * Exercises ObjectView, which turns an object list into rows for the result view and the
 * ignore-list view, and QuarantineView, which holds backup rows given as text. Rows point at the
 * list's own objects and carry their cell texts, picture kind and check mark; the result view
 * checks some rows by type or tweak, while the ignore-list view checks none. Sort uses the
 * direction in a SortDirection and then reverses it, so views sharing one flag alternate
 * directions between them. SelectRows, hover hints, context menu state, report tables and bookmark
 * lines all read the rows in their shown order.
 */
#include "ui/model/objectviews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace orv {
namespace {

// Builds one owned object with only the fields the views read; family and category default to 0,
// the first entry of each list.
std::unique_ptr<tbot> Make(int32_t type, int32_t root, const char* location, const char* valueName, const char* match,
                           int32_t family = 0, int32_t category = 0, const char* comment = "") {
  auto o = std::make_unique<tbot>();
  o->ObjType = type;
  o->RootKey = root;
  o->Location = location;
  o->ValueName = valueName;
  o->Match = match;
  o->Family = family;
  o->Category = category;
  o->Comment = comment;
  return o;
}

// Three families with "Unknown" last; objects whose family lies outside the list show "Unknown"
// too.
const std::vector<std::string> kFamilies = {"Adco", "barware", "Unknown"};

// Type names come from the untranslated default table, so cells show the English names such as
// "File" and "LSP".
std::vector<std::string> TypeNames() { return TextTable().TypeNames(); }

// Registry types start with the root key's name and a colon: a key ends in a backslash, a value
// adds "\Match", data adds the quoted value name and the match in parentheses after two spaces,
// and root 9 shows HKEY_USERS. Files and processes join Location and Match with one backslash,
// never doubling one already there; an NSP shows only its value name, and a hosts entry shows
// Match, a colon and the value name.
TEST(ObjectViewsTest, ResultLocationTextByType) {
  const struct {
    int32_t type;
    int32_t root;
    const char* location;
    const char* valueName;
    const char* match;
    const char* expected;
  } cases[] = {
      {kRegKey, kLocalMachine, "Software\\Adco", "", "", "HKEY_LOCAL_MACHINE:Software\\Adco\\"},
      {kRegValue, kCurrentUser, "Software\\Run", "", "adco", "HKEY_CURRENT_USER:Software\\Run\\adco"},
      {kRegData, kClassesRoot, "CLSID\\{1}", "Default", "x.dll", "HKEY_CLASSES_ROOT:CLSID\\{1}\"Default\"  (x.dll)"},
      {kRegData, 9, "S-1", "v", "d", "HKEY_USERS:S-1\"v\"  (d)"},
      {kFile, 0, "C:\\Windows", "", "a.dll", "C:\\Windows\\a.dll"},
      {kFile, 0, "C:\\", "", "a.dll", "C:\\a.dll"},
      {kFolder, 0, "C:\\Program Files\\Adco", "", "", "C:\\Program Files\\Adco\\"},
      {kProcess, 0, "C:\\Windows", "", "adco.exe", "C:\\Windows\\adco.exe"},
      {kLsp, 0, "Protocol 0001", "", "adlsp.dll", "Protocol 0001 (adlsp.dll)"},
      {kNsp, 0, "Catalog", "Adco NSP", "x", "Adco NSP"},
      {kCssHijack, 0, "C:\\css", "", "a.css", "C:\\css\\a.css"},
      {kHostsFile, 0, "C:\\hosts", "1.2.3.4 ads.example", "C:\\Windows\\hosts", "C:\\Windows\\hosts:1.2.3.4 ads.example"},
  };
  for (const auto& c : cases) {
    const auto o = Make(c.type, c.root, c.location, c.valueName, c.match);
    EXPECT_EQ(c.expected, ResultLocationText(*o)) << "type " << c.type << " " << c.location;
  }
}

// The ignore list writes registry data and LSP objects as Location, a backslash and Match, instead
// of the quoted value name or parentheses; root 3 shows HKEY_USERS. Types 0 to 5 keep their own
// picture, 6 and 7 share picture 6, and 8 and 9 share picture 7.
TEST(ObjectViewsTest, IgnoreLocationTextAndImageKinds) {
  EXPECT_EQ("HKEY_LOCAL_MACHINE:Software\\Adco\\", IgnoreLocationText(*Make(kRegKey, 2, "Software\\Adco", "", "")));
  EXPECT_EQ("HKEY_USERS:S\\v", IgnoreLocationText(*Make(kRegData, 3, "S", "name", "v")));
  EXPECT_EQ("Protocol\\a.dll", IgnoreLocationText(*Make(kLsp, 0, "Protocol", "", "a.dll")));
  const int32_t kinds[10] = {0, 1, 2, 3, 4, 5, 6, 6, 7, 7};
  for (int32_t type = 0; type < 10; ++type) EXPECT_EQ(kinds[type], ResultImageKind(type)) << type;
}

// The fifth object has family 7 and category 9, both out of range, to test the fallback texts.
tbotlist SampleResult() {
  tbotlist list;
  list.Add(Make(kFile, 0, "C:\\Windows", "", "a.dll", 0, 1, "dropper"));
  list.Add(Make(kLsp, 0, "Protocol 0001", "", "adlsp.dll", 1, 0));
  list.Add(Make(kRegKey, kLocalMachine, "Software\\Adco", "", "", 0, 4));
  list.Add(Make(kNsp, 0, "Catalog", "Bar NSP", "", 1, 2));
  list.Add(Make(kFolder, 0, "C:\\Adco", "", "", 7, 9));  // family and category out of range
  return list;
}

TEST(ObjectViewsTest, ResultViewRowsAndCheckMarks) {
  const tbotlist result = SampleResult();
  ObjectView view;
  view.BuildResultView(result, kFamilies, TypeNames(), false);
  ASSERT_EQ(5, view.RowCount());
  // Only layered and name-space providers are checked without the tweak.
  const bool checked[5] = {false, true, false, true, false};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(checked[i], view.Checked(i)) << i;
    // Rows keep pointers to the list's objects rather than copies, so later changes to an object
    // reach the next build.
    EXPECT_EQ(result.Items(i), view.Row(i).object);
  }
  // The object column shows a picture only, so its cell text is empty.
  EXPECT_EQ("", view.CellText(0, kColumnObject));
  EXPECT_EQ("Adco", view.CellText(0, kColumnVendor));
  EXPECT_EQ("File", view.CellText(0, kColumnType));
  EXPECT_EQ("Malware", view.CellText(0, kColumnCategory));
  EXPECT_EQ("C:\\Windows\\a.dll", view.CellText(0, kColumnLocation));
  EXPECT_EQ("dropper", view.CellText(0, kColumnComment));
  EXPECT_EQ("LSP", view.CellText(1, kColumnType));
  EXPECT_EQ(6, view.Row(3).imageKind);
  EXPECT_EQ("Unknown", view.CellText(4, kColumnVendor));
  // An out-of-range category shows "unknown" in lower case, while the vendor fallback is
  // capitalized.
  EXPECT_EQ("unknown", view.CellText(4, kColumnCategory));

  // With the tweak on, every row starts checked.
  view.BuildResultView(result, kFamilies, TypeNames(), true);
  EXPECT_EQ(5u, view.CheckedObjects().size());
  // What a removal kept is never checked again, by the tweak or by its type.
  result.Items(0)->Comment = kKeptProtected;
  result.Items(1)->Comment = kKeptProtected;
  view.BuildResultView(result, kFamilies, TypeNames(), true);
  EXPECT_EQ(3u, view.CheckedObjects().size());
}

// Location, comment and family texts are cut to 255 characters and the type text to 128.
TEST(ObjectViewsTest, LongTextsAreCut) {
  tbotlist list;
  list.Add(Make(kFile, 0, std::string(300, 'L').c_str(), "", "x.dll", 0, 0, std::string(300, 'c').c_str()));
  const std::vector<std::string> families = {std::string(300, 'f')};
  const std::vector<std::string> types = {"", "", "", std::string(200, 't')};
  ObjectView view;
  view.BuildResultView(list, families, types, false);
  EXPECT_EQ(255u, view.Location(0).size());
  EXPECT_EQ(255u, view.Comment(0).size());
  EXPECT_EQ(255u, view.Family(0).size());
  EXPECT_EQ(128u, view.Type(0).size());
}

// The ignore-list view checks no row; the NSP row shows picture 7 here, whereas the same type got
// picture 6 in the result view. Type 42 has no name and shows "Unknown", and category -1 shows
// "unknown".
TEST(ObjectViewsTest, IgnoreListViewRows) {
  tbotlist ignore;
  ignore.Add(Make(kNsp, 0, "Catalog", "Bar NSP", "x", 5, -1));
  ignore.Add(Make(kRegValue, kCurrentUser, "Run", "", "adco", 0, 0));
  ignore.Add(Make(42, 0, "Odd", "", "y", 0, 0));
  ObjectView view;
  view.BuildIgnoreListView(ignore, kFamilies, TypeNames());
  ASSERT_EQ(3, view.RowCount());
  EXPECT_TRUE(view.CheckedObjects().empty());
  EXPECT_EQ(7, view.Row(0).imageKind);  // the type, not the result's picture
  EXPECT_EQ("unknown", view.Category(0));
  EXPECT_EQ("Unknown", view.Family(0));
  EXPECT_EQ("Catalog\\x", view.Location(0));
  EXPECT_EQ("HKEY_CURRENT_USER:Run\\adco", view.Location(1));
  EXPECT_EQ("Unknown", view.Type(2));
}

// Reads one column of every row in shown order.
std::vector<std::string> Column(const ObjectView& view, int column) {
  std::vector<std::string> texts;
  for (int i = 0; i < view.RowCount(); ++i) texts.emplace_back(view.CellText(i, column));
  return texts;
}

TEST(ObjectViewsTest, SortingIgnoresCaseAndReversesTheFlag) {
  const tbotlist result = SampleResult();
  ObjectView view;
  view.BuildResultView(result, kFamilies, TypeNames(), false);
  // Sort applies the direction the flag holds and then reverses it; a default flag gives ascending
  // order and leaves false behind.
  SortDirection direction;
  view.Sort(kColumnVendor, direction);
  EXPECT_FALSE(direction.ascending);
  // "barware" sorts after "Adco" only because case is ignored; equal rows keep their order.
  EXPECT_EQ((std::vector<std::string>{"Adco", "Adco", "barware", "barware", "Unknown"}), Column(view, kColumnVendor));
  // Rows 0 and 2 both read "Adco" and keep their original order, so the file row stays first.
  EXPECT_EQ("C:\\Windows\\a.dll", view.CellText(0, kColumnLocation));
  view.Sort(kColumnVendor, direction);
  EXPECT_TRUE(direction.ascending);
  // The second call sorts descending with the reversed flag; the two "barware" rows still keep
  // their original order, so the checked LSP row is at index 1.
  EXPECT_EQ((std::vector<std::string>{"Unknown", "barware", "barware", "Adco", "Adco"}), Column(view, kColumnVendor));
  // Check marks follow their rows.
  EXPECT_EQ("LSP", view.CellText(1, kColumnType));
  EXPECT_TRUE(view.Checked(1));
}

// Enough rows with shared beginnings, equal texts in other letter case, and
// texts that are beginnings of others, checked against a plain stable sort.
TEST(ObjectViewsTest, SortingManyTextsMatchesAStableSort) {
  tbotlist list;
  uint32_t seed = 7;
  const char* const parts[] = {"Software\\", "SOFTWARE\\", "Soft", "a", "B", "\xE4", "", "Run\\x", "run\\X"};
  for (int i = 0; i < 600; ++i) {
    std::string location, comment;
    for (int k = 0; k < 3; ++k) {
      // A linear congruential step; bits from 16 up pick the location piece and bits from 20 up
      // the comment piece, so the two columns differ.
      seed = seed * 1103515245u + 12345u;
      location += parts[(seed >> 16) % 9];
      comment += parts[(seed >> 20) % 9];
    }
    list.Add(Make(kFile, 0, location.c_str(), "", "", 0, 0, comment.c_str()));
  }
  // Lowers only ASCII A to Z, so the expected order folds case for those letters alone and
  // compares every other byte unchanged.
  const auto fold = [](std::string_view t) {
    std::string out(t);
    for (char& c : out) c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    return out;
  };
  for (int column : {kColumnLocation, kColumnComment}) {
    for (bool ascending : {true, false}) {
      ObjectView view;
      view.BuildResultView(list, kFamilies, TypeNames(), false);
      SortDirection direction{ascending};
      view.Sort(column, direction);
      std::vector<int> expected(static_cast<size_t>(list.Count()));
      for (int i = 0; i < list.Count(); ++i) expected[static_cast<size_t>(i)] = i;
      // Stable sorting of the original indices gives the expected order; descending swaps the
      // operands, so equal texts keep list order in both directions and the view has to match that
      // too.
      std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const std::string x = fold(column == kColumnLocation ? ResultLocationText(*list.Items(a)) : list.Items(a)->Comment.str());
        const std::string y = fold(column == kColumnLocation ? ResultLocationText(*list.Items(b)) : list.Items(b)->Comment.str());
        return ascending ? x < y : y < x;
      });
      for (int i = 0; i < view.RowCount(); ++i) {
        ASSERT_EQ(list.Items(expected[static_cast<size_t>(i)]), view.Row(i).object)
            << "column " << column << (ascending ? " up" : " down") << " row " << i;
      }
    }
  }
}

// Sorting by the object column orders rows by their picture kind, ascending on the first click, so
// rows with equal kind end up together.
TEST(ObjectViewsTest, SortingByTheFirstColumnGroupsByPicture) {
  tbotlist list;
  for (int32_t type : {kHostsFile, kRegKey, kNsp, kFile, kLsp, kCssHijack, kRegKey}) list.Add(Make(type, 0, "L", "", "m"));
  ObjectView view;
  view.BuildResultView(list, kFamilies, TypeNames(), false);
  SortDirection direction;
  view.Sort(kColumnObject, direction);
  std::vector<int32_t> kinds;
  for (int i = 0; i < view.RowCount(); ++i) kinds.push_back(view.Row(i).imageKind);
  EXPECT_EQ((std::vector<int32_t>{0, 0, 3, 6, 6, 7, 7}), kinds);
}

// Each case builds a fresh view, so the LSP and NSP marks from the build are the starting point.
// The focused row supplies the family or type: focusing row 2 (Adco) adds rows 0 and 2, focusing
// row 1 removes both barware rows or only the LSP row. A focus of -1 or one past the last row
// changes nothing.
TEST(ObjectViewsTest, SelectRowsModes) {
  // Rows: Adco/File, barware/LSP (checked), Adco/RegKey, barware/NSP (checked), Unknown/Folder.
  const struct {
    SelectMode mode;
    int focused;
    std::vector<bool> expected;
  } cases[] = {
      {kUncheckAll, -1, {false, false, false, false, false}},
      {kCheckAll, -1, {true, true, true, true, true}},
      {kInvert, -1, {true, false, true, false, true}},
      {kCheckFamily, 2, {true, true, true, true, false}},
      {kUncheckFamily, 1, {false, false, false, false, false}},
      {kCheckType, 0, {true, true, false, true, false}},
      {kUncheckType, 1, {false, false, false, true, false}},
      {kCheckFamily, -1, {false, true, false, true, false}},  // no focused row: nothing
      {kUncheckType, 5, {false, true, false, true, false}},
  };
  const tbotlist result = SampleResult();
  for (const auto& c : cases) {
    ObjectView view;
    view.BuildResultView(result, kFamilies, TypeNames(), false);
    view.SelectRows(c.mode, c.focused);
    std::vector<bool> checked;
    for (int i = 0; i < view.RowCount(); ++i) checked.push_back(view.Checked(i));
    EXPECT_EQ(c.expected, checked) << "mode " << c.mode << " focused " << c.focused;
  }
}

// Matching uses the displayed family text: family 9 and family 2 both show "Unknown", so focusing
// row 1 checks row 2 as well.
TEST(ObjectViewsTest, SelectRowsByFamilyComparesTheShownText) {
  tbotlist list;
  list.Add(Make(kFile, 0, "a", "", "b", 0));
  list.Add(Make(kFile, 0, "a", "", "c", 9));  // shows "Unknown" like the list's own entry
  list.Add(Make(kFile, 0, "a", "", "d", 2));
  ObjectView view;
  view.BuildResultView(list, kFamilies, TypeNames(), false);
  view.SelectRows(kCheckFamily, 1);
  EXPECT_FALSE(view.Checked(0));
  EXPECT_TRUE(view.Checked(1));
  EXPECT_TRUE(view.Checked(2));
}

TEST(ObjectViewsTest, HoverHints) {
  const tbotlist result = SampleResult();
  ObjectView view;
  view.BuildResultView(result, kFamilies, TypeNames(), false);
  // "3/5" is the one-based row number over the row count; category 4 shows "Misc" and an empty
  // comment still yields its line.
  const std::vector<std::string> expected = {
      "Obj. : 3/5",
      "Vendor : Adco",
      "Type : RegKey",
      "Category : Misc",
      "Object : HKEY_LOCAL_MACHINE:Software\\Adco\\",
      "Comment : ",
  };
  EXPECT_EQ(expected, view.HoverHint(2, TextTable()));

  QuarantineView quarantine;
  // Fill takes name, size, creation text and object count in that order, but the hint lists the
  // object count before the creation date.
  quarantine.Fill({{"14-12-2026 06-00-00.bckp", "4 kb", "14.12.2026 06:00:00", "12"}});
  const std::vector<std::string> four = {
      "Name : 14-12-2026 06-00-00.bckp",
      "Size : 4 kb",
      "Objects Total : 12",
      "Creation Date : 14.12.2026 06:00:00",
  };
  EXPECT_EQ(four, quarantine.HoverHint(0, TextTable()));
}

TEST(ObjectViewsTest, QuarantineSortNumbers) {
  const struct {
    const char* text;
    int64_t number;
  } cases[] = {{"900 bytes", 900}, {"1200 bytes", 1200}, {"4 kb", 4}, {"12", 12}, {"-", 0}, {"", 0}, {"x1 kb", 0}};
  // Only leading digits count and the unit is ignored, so "4 kb" is 4; text that starts with
  // anything else, or is empty, gives 0.
  for (const auto& c : cases) EXPECT_EQ(c.number, QuarantineSortNumber(c.text)) << c.text;
}

std::vector<std::string> Names(const QuarantineView& view) {
  std::vector<std::string> names;
  for (int i = 0; i < view.RowCount(); ++i) names.emplace_back(view.CellText(i, kColumnFileName));
  return names;
}

// Sizes sort as numbers: "damaged" counts as 0, then 900 before 1200, which plain text order would
// swap.
TEST(ObjectViewsTest, QuarantineSortsSizeAndCountAsNumbers) {
  QuarantineView view;
  view.Fill({
      {"b.bckp", "1200 bytes", "2", "10"},
      {"A.bckp", "900 bytes", "3", "9"},
      {"c.bckp", "damaged", "1", "-"},
  });
  SortDirection direction;
  view.Sort(kColumnSize, direction);
  EXPECT_EQ((std::vector<std::string>{"c.bckp", "A.bckp", "b.bckp"}), Names(view));
  // After that first sort the flag is false, so objects sort descending: 10, 9, then "-" as 0; the
  // next sort runs ascending again.
  view.Sort(kColumnObjects, direction);  // the flag now says descending
  EXPECT_EQ((std::vector<std::string>{"b.bckp", "A.bckp", "c.bckp"}), Names(view));
  view.Sort(kColumnFileName, direction);
  EXPECT_EQ((std::vector<std::string>{"A.bckp", "b.bckp", "c.bckp"}), Names(view));
  // The flag is false again, so creation texts sort descending: "3", "2", "1" puts A, b, c first
  // to last.
  view.Sort(kColumnCreated, direction);
  EXPECT_EQ((std::vector<std::string>{"A.bckp", "b.bckp", "c.bckp"}), Names(view));
  EXPECT_EQ("3", view.CellText(0, kColumnCreated));
}

TEST(ObjectViewsTest, QuarantineHeaderClickReversesTheIgnoreListDirection) {
  // The quarantine sort turns the shared flag to false, so the ignore-list sort runs descending
  // and puts "Unknown" first, then turns the flag back to true.
  SortDirection shared;  // the ignore-list and quarantine views share one flag
  QuarantineView quarantine;
  quarantine.Fill({{"a.bckp", "1 kb", "", "1"}});
  quarantine.Sort(kColumnFileName, shared);

  const tbotlist result = SampleResult();
  ObjectView ignoreView;
  ignoreView.BuildIgnoreListView(result, kFamilies, TypeNames());
  ignoreView.Sort(kColumnVendor, shared);
  EXPECT_EQ("Unknown", ignoreView.CellText(0, kColumnVendor));  // descending
  EXPECT_TRUE(shared.ascending);
}

TEST(ObjectViewsTest, ContextMenuEnabling) {
  const TextTable texts;
  const tbotlist result = SampleResult();
  ObjectView view;
  view.BuildResultView(result, kFamilies, TypeNames(), false);

  // With no focused row, details, jump-to-key and explorer are off while the row items stay on
  // because the view has rows; the family and type items show "No objects selected".
  ObjectMenuState none = ObjectContextMenu(view, -1, false, texts);
  EXPECT_FALSE(none.details);
  EXPECT_TRUE(none.rowItems);
  EXPECT_TRUE(none.familyTypeItems);
  EXPECT_FALSE(none.jumpToKey);
  EXPECT_FALSE(none.explorer);
  EXPECT_EQ("No objects selected", none.checkFamily);
  EXPECT_EQ("No objects selected", none.uncheckType);
  // The ignore-list view enables its family and type items only with a focused row.
  EXPECT_FALSE(ObjectContextMenu(view, -1, true, texts).familyTypeItems);
  EXPECT_TRUE(ObjectContextMenu(view, 0, true, texts).familyTypeItems);

  // A file row allows details and explorer but not a registry jump; the family name is quoted in
  // the labels and the type name is not.
  const ObjectMenuState file = ObjectContextMenu(view, 0, false, texts);
  EXPECT_TRUE(file.details);
  EXPECT_FALSE(file.jumpToKey);
  EXPECT_TRUE(file.explorer);
  EXPECT_EQ("Select all \"Adco\" objects", file.checkFamily);
  EXPECT_EQ("Deselect all \"Adco\" objects", file.uncheckFamily);
  EXPECT_EQ("Select all File objects", file.checkType);
  EXPECT_EQ("Deselect all File objects", file.uncheckType);

  const ObjectMenuState key = ObjectContextMenu(view, 2, false, texts);
  EXPECT_TRUE(key.jumpToKey);
  EXPECT_FALSE(key.explorer);

  // An empty view turns off the row items and the family and type items as well.
  ObjectView empty;
  empty.BuildResultView(tbotlist(), kFamilies, TypeNames(), false);
  const ObjectMenuState nothing = ObjectContextMenu(empty, -1, false, texts);
  EXPECT_FALSE(nothing.rowItems);
  EXPECT_FALSE(nothing.familyTypeItems);
  EXPECT_FALSE(nothing.details);
}

TEST(ObjectViewsTest, ExportsFollowTheShownOrder) {
  const tbotlist result = SampleResult();
  ObjectView view;
  view.BuildResultView(result, kFamilies, TypeNames(), false);
  SortDirection direction;
  // After sorting by picture the registry key row is first, and the report table follows that
  // shown order, with an empty text in the object column.
  view.Sort(kColumnObject, direction);
  const ReportTable table = view.AsReportTable({"Obj.", "Vendor", "Type", "Category", "Object", "Comment"});
  ASSERT_EQ(5u, table.rows.size());
  EXPECT_EQ((std::vector<std::string>{"", "Adco", "RegKey", "Misc", "HKEY_LOCAL_MACHINE:Software\\Adco\\", ""}),
            table.rows[0]);
  // Of the five rows only the registry key yields a bookmark line: the root and path joined by a
  // backslash instead of a colon, then the given text and the family name, each part separated by
  // a 0x12 byte.
  const auto bookmarks = RegistryBookmarkLines(view.BookmarkRows(), "when");
  ASSERT_EQ(1u, bookmarks.lines.size());
  EXPECT_EQ("HKEY_LOCAL_MACHINE\\Software\\Adco\x12when\x12" "Adco", bookmarks.lines[0]);
}

}  // namespace
}  // namespace orv
