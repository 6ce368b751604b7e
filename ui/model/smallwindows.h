// The message window's buttons and height, and the rows of the object
// detail window.
#pragma once

#include <string>
#include <vector>

#include "core/inifile.h"
#include "core/messages.h"
#include "core/tbot.h"
#include "core/texttable.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "ui/model/mainlayout.h"
#include "ui/model/skin.h"

namespace orv {

class SystemTools;

// The message window's kinds are the engine's (core/messages.h): Question,
// Information, Warning, Error (drawn as a warning) and ListQuestion.

constexpr int kMessageWidth = 430;
constexpr int kMessageTextWidth = 338;
constexpr int kMessageButtonWidth = 128;
constexpr int kMessageButtonHeight = 25;

// The splash window's opacity (0 to 255) at `percent` (0 to 100) of its
// fade-in: percent × 255 / 100 rounded to the nearest integer, a half going
// to the even one (30 percent gives 76, 50 gives 128, 70 gives 178).
int SplashOpacity(int percent);
// The fade-in raises its percentage by this much on every 1 ms tick.
constexpr int kSplashFadeStep = 2;

struct MessageLayout {
  bool cancelShown;
  PixelRect ok, cancel;  // cancel empty when not shown
  int clientHeight;
  PixelRect picture, text;  // the 32 x 32 picture and the message text beside it
};

// Buttons around the centre of a client area `clientWidth` wide: with two,
// "OK" 144 pixels left of the centre and "Cancel" 16 pixels right of it;
// with one, "OK" 72 pixels left of it. 115 pixels high, the list question
// its list and question heights plus 125; buttons 10 pixels above the bottom.
// The text (`messageHeight` high, at least the picture's 32) stands right of
// the picture; a text too long for 115 pixels grows the window rather than
// being cut.
MessageLayout LayoutMessageWindow(MessageKind kind, int clientWidth, int listHeight = 0,
                                  int questionHeight = 0, int messageHeight = 0);

// The message window as each program shows it.
enum class MessagePicture { Question, Information, Warning, Error };
struct MessageFace {
  std::string title, ok, cancel;
  MessagePicture picture;
  const char* className;  // null: the window layer's own class
};
// The scanner's is titled "Orvane 6", has "OK" and "Cancel" (texts 1114 and
// 1115 of its own section) and draws errors as warnings. The monitor's is
// the window `Tksmessage` titled "Kestrin", with "OK" (1009) and "Cancel"
// (1010) of the monitor's section and a picture of its own for errors.
MessageFace MessageFaceOf(TextProgram program, MessageKind kind, const TextTable& texts);

// Risk level row: its text number ("Orvane Core") and colour.
struct RiskText {
  int text;
  SkinColor color;
};
RiskText RiskLevelText(int risk);

// The family or category name shown in the detail window; "Uknonwn", as
// the window has always written it, outside the list.
std::string DetailName(const std::vector<std::string>& names, int index);

// The location row before shortening: location and match text joined by
// one backslash; for registry data (type 2) the location, a blank, the value
// name in double quotes and the match text in parentheses.
std::string DetailLocation(int objType, const std::string& location,
                           const std::string& valueName, const std::string& match);

struct ObjectDescription {
  std::string content;  // line breaks as CR LF
  std::string link;     // lower case; empty when no link is shown
};

// The description of a family from "description.ini": "content" or "No
// Detail Information Available."; "infourl" lower-cased, shown only when it
// holds "://" or "www.".
ObjectDescription DescribeFamily(const IniFile& descriptions, const std::string& family);

// The detail window's rows that look at the machine, for `object` whose
// Vendor row shows `vendor`. Size: for a file object (type 3) its file's
// size (`GetFileSize32` of the location joined with the match text), a blank
// and "Bytes" ("0 Bytes" when the file is gone); "-" for other types. Last
// Activity: the file's date (`GetFileDateText`, empty when the file is gone)
// for types above 2, today's short date for registry objects (types 0 to 2).
// Description: the vendor's section of "description.ini" in
// `programFolder` (DescribeFamily; a missing file reads as empty).
struct ObjectFacts {
  std::string size, lastActivity;
  ObjectDescription description;
};
ObjectFacts ReadObjectFacts(const SystemTools& tools, const System& system, const FileSystem& fs,
                            const std::string& programFolder, const tbot& object,
                            const std::string& vendor);

// "To Cliboard": each row's label directly followed by its value, then
// "Description", ":" and the description; lines end with CR LF.
struct DetailRow {
  std::string label, value;
};
std::string DetailClipboardText(const std::vector<DetailRow>& rows, const std::string& description);

}  // namespace orv
