/*
 * Pure functions behind the small windows: the splash fade, the message window's geometry and
 * face, and the rows, texts and clipboard text of the object detail window. Layout and face are
 * computed separately, so the window asks LayoutMessageWindow for positions and MessageFaceOf for
 * title, captions and picture. Only ReadObjectFacts touches the machine, through SystemTools,
 * System and FileSystem; the rest only combine their arguments.
 */
#include "ui/model/smallwindows.h"

#include "base/text.h"
#include "systemtools/systemtools.h"

namespace orv {

int SplashOpacity(int percent) {
  if (percent <= 0) return 0;
  if (percent >= 100) return 255;
  const int scaled = percent * 255;
  int opacity = scaled / 100;
  const int rest = scaled % 100;
  // Rounds half to even. For 10 percent, 2550 gives 25 rest 50, and 25 is odd, so 26; for 1
  // percent, 255 gives 2 rest 55, so 3.
  if (rest > 50 || (rest == 50 && opacity % 2 == 1)) ++opacity;
  return opacity;
}

MessageLayout LayoutMessageWindow(MessageKind kind, int clientWidth, int listHeight,
                                  int questionHeight, int messageHeight) {
  MessageLayout l;
  l.cancelShown = kind == MessageKind::Question || kind == MessageKind::ListQuestion;
  // Only the list question keeps its computed height; the other kinds start at 115 and may grow
  // below.
  l.clientHeight = kind == MessageKind::ListQuestion ? listHeight + questionHeight + 125 : 115;
  constexpr int kTop = 16, kTextLeft = 72;
  const int textHeight = messageHeight > 32 ? messageHeight : 32;
  l.picture = PixelRect{24, kTop, 24 + 32, kTop + 32};
  l.text = PixelRect{kTextLeft, kTop, kTextLeft + kMessageTextWidth, kTop + textHeight};
  // Picture top, text, a 12-pixel gap, the button and a 10-pixel margin. At the minimum text
  // height this is 95, under 115, so growth starts only when the text is more than 52 pixels high
  // (80 gives 143).
  const int needed = kTop + textHeight + 12 + kMessageButtonHeight + 10;
  if (kind != MessageKind::ListQuestion && l.clientHeight < needed) l.clientHeight = needed;
  const int centre = clientWidth / 2;
  const int top = l.clientHeight - 10 - kMessageButtonHeight;
  auto at = [top](int left) {
    return PixelRect{left, top, left + kMessageButtonWidth, top + kMessageButtonHeight};
  };
  // With a width of 430 the centre is 215: two buttons put OK at 71 to 199 and Cancel at 231 to
  // 359; one puts OK at 143 to 271.
  if (l.cancelShown) {
    l.ok = at(centre - 144);
    l.cancel = at(centre + 16);
  } else {
    l.ok = at(centre - 72);
  }
  return l;
}

MessageFace MessageFaceOf(TextProgram program, MessageKind kind, const TextTable& texts) {
  MessageFace face;
  switch (kind) {
    case MessageKind::Question: face.picture = MessagePicture::Question; break;
    case MessageKind::Information:
    // The list question has no picture of its own and borrows the information one.
    case MessageKind::ListQuestion: face.picture = MessagePicture::Information; break;
    case MessageKind::Warning: face.picture = MessagePicture::Warning; break;
    case MessageKind::Error:
      face.picture = program == TextProgram::Monitor ? MessagePicture::Error : MessagePicture::Warning;
      break;
  }
  if (program == TextProgram::Monitor) {
    face.title = "Kestrin";
    face.ok = texts.Get(TextSection::Kestrin, 1009);
    face.cancel = texts.Get(TextSection::Kestrin, 1010);
    face.className = "Tksmessage";
  } else {
    face.title = "Orvane 6";
    face.ok = texts.Get(TextSection::Core, 1114);
    face.cancel = texts.Get(TextSection::Core, 1115);
    face.className = nullptr;
  }
  return face;
}

RiskText RiskLevelText(int risk) {
  switch (risk) {
    case 1: return {1055, SkinColor::FontWarningState2};
    case 2: return {1056, SkinColor::FontWarningState3};
    // Any risk other than 1 or 2, including 0 and negative values, reads as the lowest level.
    default: return {1054, SkinColor::FontWarningState1};
  }
}

std::string DetailName(const std::vector<std::string>& names, int index) {
  if (index < 0 || size_t(index) >= names.size()) return "Uknonwn";
  return names[size_t(index)];
}

std::string DetailLocation(int objType, const std::string& location,
                           const std::string& valueName, const std::string& match) {
  if (objType == 2) return location + " \"" + valueName + "\" (" + match + ")";
  // Avoids a doubled backslash when the location already ends with one; an empty location gives a
  // leading backslash.
  if (!location.empty() && location.back() == '\\') return location + match;
  return location + "\\" + match;
}

ObjectDescription DescribeFamily(const IniFile& descriptions, const std::string& family) {
  ObjectDescription d;
  d.content = ExpandLineBreaks(
      descriptions.ReadString(family, "content", "No Detail Information Available."));
  std::string url = LowerCase(descriptions.ReadString(family, "infourl", ""));
  if (url.find("://") != std::string::npos || url.find("www.") != std::string::npos)
    d.link = url;
  return d;
}

ObjectFacts ReadObjectFacts(const SystemTools& tools, const System& system, const FileSystem& fs,
                            const std::string& programFolder, const tbot& object,
                            const std::string& vendor) {
  ObjectFacts facts;
  // Always joined the file way (type 3), whatever the object's own type, since this path is only
  // used for file size and date.
  const std::string path = DetailLocation(3, object.Location.str(), "", object.Match.str());
  facts.size = object.ObjType == 3 ? std::to_string(tools.GetFileSize32(path)) + " Bytes" : "-";
  facts.lastActivity =
      object.ObjType > 2 ? tools.GetFileDateText(path) : system.ShortDateText(system.LocalNow());
  std::string bytes;
  IniFile descriptions;
  // `programFolder` is joined directly and so must end with its separator. An unreadable file
  // leaves `descriptions` empty, and DescribeFamily then falls back to its default text.
  if (fs.ReadWholeFile(programFolder + "description.ini", bytes)) descriptions.Parse(bytes);
  facts.description = DescribeFamily(descriptions, vendor);
  return facts;
}

std::string DetailClipboardText(const std::vector<DetailRow>& rows, const std::string& description) {
  std::string text;
  // Label and value are joined with nothing between them, so any separator must already be part of
  // the label.
  for (const DetailRow& row : rows) text += row.label + row.value + "\r\n";
  return text + "Description:" + description + "\r\n";
}

}  // namespace orv
