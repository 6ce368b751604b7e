/*
 * Tests the browser guard's parts: how window styles are turned into a signature, how a window is
 * judged under each option, the per-tick cache of window facts, the banned-site list, and how
 * cookies are deleted in a sweep and as they appear. The last test compares folder listings the
 * way the folder watcher does.
 */
#include "monitor/browserguard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fakes.h"

namespace orv {
namespace {

TEST(WindowWatcherTest, TheFourDialogSignaturesAreTheirStyles) {
  // The fourth argument is zero in all four signatures; only the two style words differ.
  EXPECT_EQ("2496135364658010", WindowSignature(0x94C800C4, 0x00010109, 0));
  EXPECT_EQ("2496135364657930", WindowSignature(0x94C800C4, 0x00010101, 0));
  EXPECT_EQ("2630486980657930", WindowSignature(0x9CCA0BC4, 0x00010101, 0));
  EXPECT_EQ("2496137924657930", WindowSignature(0x94C80AC4, 0x00010101, 0));
}

TEST(WindowWatcherTest, EachWindowIsJudgedByItsOptions) {
  const std::vector<std::string> banned = {"bad.test", "EVIL.TEST"};
  WindowWatchOptions all;
  all.closeWebInstall = all.closeFileSave = all.closeBannedSites = all.progressiveBlocking = true;
  WindowWatchOptions webOnly;
  webOnly.closeWebInstall = true;
  WindowWatchOptions saveOnly;
  saveOnly.closeFileSave = true;
  const WindowWatchOptions none;
  // The caption, system-menu, minimize-box and sizing-frame style bits; without the minimize and
  // sizing bits an IEFrame counts as a popup frame.
  const uint32_t normalFrame = 0x00C00000 | 0x00080000 | 0x00020000 | 0x00040000;
  const struct {
    WatchedWindow window;
    WindowWatchOptions options;
    WindowVerdict verdict;
  } cases[] = {
      {{"Security Warning", "#32770", 0, 0, 0, "iexplore.exe"}, webOnly, WindowVerdict::CloseWebInstall},
      {{"Sicherheitswarnung", "#32770", 0, 0, 0, "iexplore.exe"}, webOnly, WindowVerdict::CloseWebInstall},
      {{"Security Warning", "#32770", 0, 0, 0, "iexplore.exe"}, saveOnly, WindowVerdict::Leave},
      {{"Security Warning", "#32770", 0, 0, 0, "notepad.exe"}, all, WindowVerdict::Leave},
      {{"x", "IEDummyFrame", 0x94C800C4, 0x00010101, 0, "iexplore.exe"}, webOnly, WindowVerdict::CloseWebInstall},
      {{"Save As", "#32770", 0x9CCA0BC4, 0x00010101, 0, "iexplore.exe"}, saveOnly, WindowVerdict::CloseWebInstall},
      {{"Save As", "#32770", 0x9CCA0BC4, 0x00010101, 0, "iexplore.exe"}, webOnly, WindowVerdict::Leave},
      {{"Save As", "#32770", 0x9CCA0BC4, 0x00010101, 1, "iexplore.exe"}, saveOnly, WindowVerdict::Leave},
      {{"http://www.BAD.test/ - Browser", "IEFrame", normalFrame, 0, 0, ""}, all, WindowVerdict::CloseBannedSite},
      {{"www.bad.test - Browser", "IEFrame", normalFrame, 0, 0, ""}, all, WindowVerdict::Leave},
      {{"http://evil.test/", "Notepad", 0, 0, 0, ""}, all, WindowVerdict::Leave},  // capitals never match
      {{"Popup", "IEFrame", 0x00C00000 | 0x00080000, 0, 0, ""}, all, WindowVerdict::ClosePopupFrame},
      {{"Popup", "Internet Explorer_Server", 0, 0, 0, ""}, all, WindowVerdict::ClosePopupFrame},
      {{"Popup", "IEFrame", 0, 0, 0, ""}, saveOnly, WindowVerdict::Leave},  // without ProgressiveBlocking
      {{"Browser", "IEFrame", normalFrame | 0x10000000, 0, 0, ""}, all, WindowVerdict::Leave},
      {{"Security Warning", "#32770", 0, 0, 0, "iexplore.exe"}, none, WindowVerdict::Leave},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.verdict, JudgeWindow(c.window, c.options, banned)) << c.window.title << " " << c.window.className;
}

TEST(WindowWatcherTest, OnlyWindowsNewSinceTheLastTickAreAskedTheirClass) {
  // Get hands back the stored facts for a window and sets `fresh` when the window has none.
  // EndTick forgets every window not asked for since the last EndTick.
  WindowFactsCache cache;
  int reads = 0;
  // One tick: each window once, in the order given; a fresh one is read.
  auto tick = [&](std::vector<uint64_t> windows) {
    std::vector<std::string> classes;
    for (uint64_t w : windows) {
      bool fresh = false;
      WindowFactsCache::Facts& facts = cache.Get(w, fresh);
      if (fresh) {
        ++reads;
        facts.className = "class" + std::to_string(w);
      }
      classes.push_back(facts.className);
    }
    cache.EndTick();
    return classes;
  };
  EXPECT_EQ((std::vector<std::string>{"class1", "class2", "class3"}), tick({1, 2, 3}));
  EXPECT_EQ(3, reads);
  // Another order and a new window: only that one is read.
  EXPECT_EQ((std::vector<std::string>{"class3", "class4", "class1", "class2"}), tick({3, 4, 1, 2}));
  EXPECT_EQ(4, reads);
  // A window missing at one tick is forgotten: seen again, it is read again.
  (void)tick({1, 3, 4});
  EXPECT_EQ(4, reads);
  (void)tick({1, 2});
  EXPECT_EQ(5, reads);
  bool fresh = false;
  // A Get outside the tick helper still marks window 1 as seen, so its owner file survives this
  // EndTick.
  cache.Get(1, fresh).ownerFile = "iexplore.exe";
  cache.EndTick();
  EXPECT_EQ("iexplore.exe", cache.Get(1, fresh).ownerFile);
  EXPECT_FALSE(fresh);
}

TEST(WindowWatcherTest, BannedSitesAreLongerThanFourCharactersSortedOnce) {
  // "abcd" and "xyz" are too short, and "ADS.TEST" repeats "ads.test" ignoring case; the first
  // spelling is kept. Sorting ignores case, so "ads" comes before "Zeta".
  EXPECT_EQ((std::vector<std::string>{"ads.test", "Zeta.test"}),
            ParseBannedSites("Zeta.test\r\nabcd\r\nads.test\r\nADS.TEST\r\n\r\nxyz\n"));
  EXPECT_TRUE(ParseBannedSites("abcd\r\nab\r\n").empty());
}

class CookieGuardTest : public ::testing::Test {
 protected:
  CookieGuardTest() {
    fs.AddFolder(kCookies);
  }
  static constexpr const char* kCookies = "C:\\Cookies\\";
  test::MemoryFileSystem fs;
  TextTable texts;
  std::vector<EventText> events;
  // Each reported event must be of the cookie kind; events collect in the order they are raised.
  CookieEnv env{fs, texts, [this](int32_t kind, const EventText& e) {
                  EXPECT_EQ(kEventCookie, kind);
                  events.push_back(e);
                }};
  const std::vector<std::string> masks = {"user@ads.example?1?.txt", "*@tracker*.txt"};
};

TEST_F(CookieGuardTest, TheSweepDeletesEveryMatchingCookie) {
  fs.Put("C:\\Cookies\\User@Ads.Example[1].txt", std::string(120, 'c'));
  fs.Put("C:\\Cookies\\user@tracker.txt", "t");
  fs.Put("C:\\Cookies\\user@friend[1].txt", "f");
  fs.Put("C:\\Cookies\\index.dat", "i");
  fs.Put("C:\\Cookies\\Sub\\user@tracker.txt", "deep");
  // Two files are deleted: the friend cookie and index.dat match no mask, and the file in "Sub" is
  // not reached because the sweep does not enter subfolders.
  EXPECT_EQ(2, SweepCookieFolder(env, kCookies, masks));
  EXPECT_FALSE(fs.FileExists("C:\\Cookies\\User@Ads.Example[1].txt"));
  EXPECT_FALSE(fs.FileExists("C:\\Cookies\\user@tracker.txt"));
  EXPECT_TRUE(fs.FileExists("C:\\Cookies\\user@friend[1].txt"));
  EXPECT_TRUE(fs.FileExists("C:\\Cookies\\Sub\\user@tracker.txt"));
  ASSERT_EQ(2u, events.size());
  EXPECT_EQ("Tracking cookie blocked.", events[0].title);
  EXPECT_EQ("Name: User@Ads.Example[1].txt", events[0].lines[0]);
  EXPECT_EQ("Size: 120 Bytes.", events[0].lines[1]);
  EXPECT_EQ("", events[0].lines[2]);
  // A name that matches two masks gives two events: tracker1 two, friend one.
  fs.Put("C:\\Cookies\\user@tracker1.txt", "t");
  // The count is of mask matches, not files: tracker1 matches both masks and friend matches one,
  // giving 3 and the events 2 to 4.
  EXPECT_EQ(3, SweepCookieFolder(env, kCookies, {"*@tracker*.txt", "user@*.txt"}));
  EXPECT_EQ("Name: user@tracker1.txt", events[3].lines[0]);
}

TEST_F(CookieGuardTest, ANewCookieIsDeletedAsItAppears) {
  FolderEntry entry;
  entry.name = "User@Ads.Example[1].txt";
  entry.size = 7;
  fs.Put("C:\\Cookies\\user@ads.example[1].txt", "1234567");
  // The entry's name differs in case from the stored file, yet the file is deleted, and the
  // reported size is taken from the entry.
  EXPECT_EQ(1, CookieFileAppeared(env, kCookies, entry, masks));
  EXPECT_FALSE(fs.FileExists("C:\\Cookies\\user@ads.example[1].txt"));
  EXPECT_EQ("Size: 7 Bytes.", events.at(0).lines[1]);
  entry.name = "other.txt";
  EXPECT_EQ(0, CookieFileAppeared(env, kCookies, entry, masks));
}

// Defaults of size 1 and write time 1, so only the arguments a test passes make two entries
// differ.
FolderEntry Entry(const std::string& name, uint64_t size = 1, FileTime modified = 1) {
  FolderEntry e;
  e.name = name;
  e.size = size;
  e.modified = modified;
  return e;
}

TEST(ListingComparisonTest, TheWatcherTellsWhatChanged) {
  const std::vector<FolderEntry> before = {Entry("a.txt"), Entry("b.txt")};
  auto changes = [](const std::vector<ListingEvent>& events) {
    std::vector<ListingChange> out;
    for (const ListingEvent& e : events) out.push_back(e.change);
    return out;
  };
  // One more file: new.
  auto grown = CompareListings(before, {Entry("a.txt"), Entry("b.txt"), Entry("c.txt")});
  // Every comparison ends with an Any event.
  EXPECT_EQ((std::vector<ListingChange>{ListingChange::New, ListingChange::Any}), changes(grown));
  EXPECT_EQ("c.txt", grown[0].after.name);
  // A size and a write time changed.
  EXPECT_EQ((std::vector<ListingChange>{ListingChange::WriteTime, ListingChange::Size, ListingChange::Any}),
            changes(CompareListings(before, {Entry("a.txt", 2, 5), Entry("b.txt")})));
  // One gone: deleted.
  EXPECT_EQ((std::vector<ListingChange>{ListingChange::Deleted, ListingChange::Any}),
            changes(CompareListings(before, {Entry("a.txt")})));
  // One gone and one come between two notifications: a rename; the cookie
  // guard still takes the new name as a new file.
  const std::vector<FolderEntry> swapped = {Entry("a.txt"), Entry("user@ads.txt")};
  EXPECT_EQ((std::vector<ListingChange>{ListingChange::Any, ListingChange::Renamed, ListingChange::Any}),
            changes(CompareListings(before, swapped)));
  ASSERT_EQ(1u, AppearedEntries(before, swapped).size());
  EXPECT_EQ("user@ads.txt", AppearedEntries(before, swapped)[0].name);
  // AppearedEntries compares names with case, so "A.TXT" counts as new next to "a.txt".
  EXPECT_TRUE(AppearedEntries(before, {Entry("A.TXT")}).size() == 1);  // names compare by case
  // The watcher's listing keeps just one of these two entries.
  EXPECT_EQ(1u, WatcherListing({Entry(".hidden"), Entry("x")}).size());
}

}  // namespace
}  // namespace orv
