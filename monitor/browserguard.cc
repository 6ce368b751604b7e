/*
 * Makes the browser guard's decisions as plain functions over data the platform code gathers.
 * JudgeWindow turns one top-level window into a verdict: browser dialogs are recognised by title
 * or by style signature, and other windows by a banned site in the title or by a browser frame
 * lacking normal frame styles. WindowFactsCache carries window facts across ticks. The cookie
 * functions delete matching files, and the listing comparisons produce the directory watcher's
 * events.
 */
#include "monitor/browserguard.h"

#include <algorithm>

#include "base/text.h"
#include "base/wildcard.h"

namespace orv {

namespace {

// The dialogs of the browser: web-install warnings, then file-save dialogs.
const char* const kWebInstallSignatures[] = {"2496135364658010", "2496135364657930"};
const char* const kFileSaveSignatures[] = {"2630486980657930", "2496137924657930"};

constexpr uint32_t kWsCaption = 0x00C00000, kWsSysMenu = 0x00080000, kWsMinimizeBox = 0x00020000,
                   kWsThickFrame = 0x00040000;

template <size_t N>
bool OneOf(const std::string& s, const char* const (&list)[N]) {
  for (const char* item : list)
    if (s == item) return true;
  return false;
}

bool Present(const std::vector<FolderEntry>& entries, const std::string& name) {
  for (const FolderEntry& e : entries)
    if (e.name == name) return true;
  return false;
}

}  // namespace

// The numbers are joined without separators, so style 1, extended style 2 and identifier 3 give
// "123".
std::string WindowSignature(uint32_t style, uint32_t exStyle, uint32_t id) {
  return std::to_string(style) + std::to_string(exStyle) + std::to_string(id);
}

bool IsDialogClass(const std::string& className) {
  return className == "#32770" || SameText(className, "IEDummyFrame");
}

bool IsPopupFrameStyle(uint32_t style) {
  const uint32_t normal = kWsCaption | kWsSysMenu | kWsMinimizeBox | kWsThickFrame;
  // True when any one of the four bits is missing. A style with only caption and system menu lacks
  // two of them, so it counts as a pop-up frame.
  return (style & normal) != normal;
}

WindowVerdict JudgeWindow(const WatchedWindow& w, const WindowWatchOptions& options,
                          const std::vector<std::string>& bannedSites) {
  if (!options.Any()) return WindowVerdict::Leave;
  if (IsDialogClass(w.className)) {
    // Dialog-class windows end here whatever the outcome. They are judged only when the browser
    // owns them, and they never reach the banned-site check.
    if (w.ownerFile != "iexplore.exe") return WindowVerdict::Leave;
    const std::string signature = WindowSignature(w.style, w.exStyle, w.id);
    const bool webInstall =
        options.closeWebInstall && (w.title == "Security Warning" || w.title == "Sicherheitswarnung" ||
                                    OneOf(signature, kWebInstallSignatures));
    const bool fileSave = options.closeFileSave && OneOf(signature, kFileSaveSignatures);
    return webInstall || fileSave ? WindowVerdict::CloseWebInstall : WindowVerdict::Leave;
  }
  const std::string title = LowerCase(w.title);
  // Only titles holding "http:/" are searched. The title is lowercased first, and each site is
  // sought as a plain substring of it.
  if (options.closeBannedSites && title.find("http:/") != std::string::npos) {
    for (const std::string& site : bannedSites)
      if (title.find(site) != std::string::npos) return WindowVerdict::CloseBannedSite;
  }
  // Pop-up frames are closed only when progressive blocking and the file-save option are both on.
  if (options.progressiveBlocking && options.closeFileSave &&
      (SameText(w.className, "Internet Explorer_Server") || SameText(w.className, "IEFrame")) &&
      IsPopupFrameStyle(w.style))
    return WindowVerdict::ClosePopupFrame;
  return WindowVerdict::Leave;
}

WindowFactsCache::Facts& WindowFactsCache::Get(uint64_t handle, bool& fresh) {
  // The window order changes little between ticks: the search starts
  // behind the window found last.
  const size_t n = last_.size();
  // The search wraps around from from_. With an empty last_, the loop is skipped and no modulo by
  // zero occurs. A window found at i moves the start to i + 1, where the next window in order is
  // expected.
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (from_ + k) % n;
    if (last_[i].first == handle) {
      from_ = i + 1;
      fresh = false;
      now_.push_back(std::move(last_[i]));
      // The emptied slot gets handle 0, so a later lookup in the same tick cannot take it again.
      last_[i].first = 0;  // taken
      return now_.back().second;
    }
  }
  fresh = true;
  now_.emplace_back(handle, Facts());
  return now_.back().second;
}

void WindowFactsCache::EndTick() {
  // After the swap, the previous tick's list holds only windows that were not looked up, and
  // clearing it forgets them.
  last_.swap(now_);
  now_.clear();
  from_ = 0;
}

std::vector<std::string> ParseBannedSites(const std::string& text) {
  std::vector<std::string> sites;
  for (const std::string& line : SplitLines(text))
    if (line.size() > 4) sites.push_back(line);
  // The stable sort keeps lines that differ only in case in their file order, so unique keeps the
  // first of them: "Ads.com" before "ads.com" leaves "Ads.com". Lines of 4 characters or fewer,
  // such as "a.de", were dropped above.
  std::stable_sort(sites.begin(), sites.end(),
                   [](const std::string& a, const std::string& b) { return LowerCase(a) < LowerCase(b); });
  sites.erase(std::unique(sites.begin(), sites.end(),
                          [](const std::string& a, const std::string& b) { return SameText(a, b); }),
              sites.end());
  return sites;
}

bool CookieMatches(const std::string& name, const std::string& mask) { return MatchesMask(name, mask); }

int SweepCookieFolder(const CookieEnv& env, const std::string& folder,
                      const std::vector<std::string>& masks) {
  std::vector<FolderEntry> entries;
  if (!env.fs.ListFolder(folder, entries)) return 0;
  int events = 0;
  for (const FolderEntry& entry : entries) {
    if (entry.IsFolder() || !MatchesMask(entry.name, "*.txt")) continue;
    // Every matching mask removes and reports again, so a file matching two masks yields two
    // removal calls and two events.
    for (const std::string& mask : masks) {
      if (!CookieMatches(entry.name, mask)) continue;
      (void)env.fs.RemoveFile(folder + entry.name);  // a cookie that stays still gives its event
      env.addEvent(kEventCookie, CookieEvent(env.texts, entry.name, entry.size));
      ++events;
    }
  }
  return events;
}

int CookieFileAppeared(const CookieEnv& env, const std::string& folder, const FolderEntry& entry,
                       const std::vector<std::string>& masks) {
  const std::string name = LowerCase(entry.name);
  int events = 0;
  for (const std::string& mask : masks) {
    if (!CookieMatches(name, mask)) continue;
    (void)env.fs.RemoveFile(folder + name);
    env.addEvent(kEventCookie, CookieEvent(env.texts, entry.name, entry.size));
    ++events;
  }
  return events;
}

std::vector<FolderEntry> WatcherListing(const std::vector<FolderEntry>& entries) {
  std::vector<FolderEntry> kept;
  for (const FolderEntry& e : entries)
    if (e.name.empty() || e.name[0] != '.') kept.push_back(e);
  return kept;
}

std::vector<ListingEvent> CompareListings(const std::vector<FolderEntry>& before,
                                          const std::vector<FolderEntry>& after) {
  std::vector<ListingEvent> events;
  for (const FolderEntry& old : before) {
    const FolderEntry* now = nullptr;
    for (const FolderEntry& e : after)
      if (e.name == old.name) now = &e;
    if (now == nullptr) continue;
    bool any = false;
    auto fire = [&](bool differs, ListingChange change) {
      if (!differs) return;
      events.push_back(ListingEvent{change, old, *now});
      any = true;
    };
    // Each differing fact gives its own event, and Any follows once after them. A file whose write
    // time and size changed gives WriteTime, Size, then Any.
    fire(old.attributes != now->attributes, ListingChange::Attributes);
    fire(old.created != now->created, ListingChange::CreationTime);
    fire(old.accessed != now->accessed, ListingChange::AccessTime);
    fire(old.modified != now->modified, ListingChange::WriteTime);
    fire(old.size != now->size, ListingChange::Size);
    if (any) events.push_back(ListingEvent{ListingChange::Any, old, *now});
  }
  for (const FolderEntry& old : before) {
    if (Present(after, old.name)) continue;
    // When one entry went and another appeared with equal lengths, it counts as a rename. Before
    // {a, b} and after {a, c} give Any for b, then Renamed and Any for c, and no Deleted.
    if (after.size() < before.size()) events.push_back(ListingEvent{ListingChange::Deleted, old, {}});
    events.push_back(ListingEvent{ListingChange::Any, old, {}});
  }
  for (const FolderEntry& now : after) {
    if (Present(before, now.name)) continue;
    if (after.size() == before.size()) events.push_back(ListingEvent{ListingChange::Renamed, {}, now});
    if (after.size() > before.size()) events.push_back(ListingEvent{ListingChange::New, {}, now});
    events.push_back(ListingEvent{ListingChange::Any, {}, now});
  }
  return events;
}

std::vector<FolderEntry> AppearedEntries(const std::vector<FolderEntry>& before,
                                         const std::vector<FolderEntry>& after) {
  std::vector<FolderEntry> appeared;
  for (const FolderEntry& now : after)
    if (!Present(before, now.name)) appeared.push_back(now);
  return appeared;
}

}  // namespace orv
