/*
 * Records scan finds. Each find is checked against the ignore list, then against the result list
 * both by pointer and by a per-type equality rule, and only then logged and stored as a copy.
 * LogWriter appends lines to the recorder's log, with labels from the text table formatted by
 * LabelLine. File and process finds must also pass a name check, get optional lowercasing and,
 * when Expected starts with '<', pass a content search through the recorder's callback.
 */
#include "scan/findings.h"

#include "base/text.h"
#include "core/textids.h"

namespace orv {

namespace {

// The rule is chosen by b's type alone; a's type is not compared. Types without a case here
// (registry data, LSP, NSP, process) never compare equal, so only pointer identity catches them as
// duplicates.
bool SameEntry(const tbot& a, const tbot& b) {
  switch (b.ObjType) {
    case kRegKey:
      return a.RootKey == b.RootKey && SameText(a.Location, b.Location);
    case kRegValue:
      return SameText(a.Location, b.Location) && SameText(a.ValueName, b.ValueName) &&
             SameText(a.Match, b.Match);
    case kFile:
      return SameText(a.Location, b.Location) && SameText(a.Match, b.Match) &&
             SameText(a.Comment, b.Comment);
    case kFolder:
      return SameText(a.Location, b.Location);
    case kCssHijack:
      return a.RootKey == b.RootKey && SameText(a.Location, b.Location) &&
             SameText(a.Match, b.Match) && SameText(a.ValueName, b.ValueName);
    case kHostsFile:
      return SameText(a.Location, b.Location) && SameText(a.Match, b.Match) &&
             SameText(a.ValueName, b.ValueName);
    default:
      return false;
  }
}

class LogWriter {
 public:
  explicit LogWriter(FindingRecorder& r) : r_(r) {}

  void Line(std::string text) { r_.log.push_back(std::move(text)); }
  void Label(TextId id, const std::string& value) { Line(LabelLine(Text(id), value)); }
  std::string Text(TextId id) const { return r_.texts.Get(id); }
  std::string Family(const tbot& t) const { return FamilyName(r_.lists.families, t.Family); }
  std::string Type(const tbot& t) const { return TypeDisplayName(r_.typeNames, t.ObjType); }

  // The data line is left out for folders; category and comment appear only with objectDetails.
  void Header(const tbot& t) {
    Line("");
    Line(" " + Family(t) + " " + Text(kTextObjectRecognized));
    Label(kTextLabelType, Type(t));
    if (t.ObjType != kFolder) Label(kTextLabelData, t.Match);
    if (r_.settings.objectDetails) {
      Label(kTextLabelCategory, CategoryName(t.Category));
      Label(kTextLabelComment, t.Comment);
    }
  }

  // Unlike Header, this always writes category and comment, plus the location and match joined
  // with no separator.
  void Ignored(const tbot& t) {
    Line("");
    Line(" " + Family(t) + " " + Text(kTextObjectRecognizedIgnored));
    Label(kTextLabelType, Type(t));
    if (t.ObjType != kFolder) Label(kTextLabelData, t.Match);
    Label(kTextLabelCategory, CategoryName(t.Category));
    Label(kTextLabelComment, t.Comment);
    Label(kTextLabelObject, t.Location + t.Match);
    Line("");
  }

  // Files and processes produce nothing here; RecordFinding writes their object line itself.
  void TypeLines(const tbot& t) {
    switch (t.ObjType) {
      case kRegKey:
      case kRegValue:
      case kRegData:
        Label(kTextLabelRootKey, RootName(t.RootKey));
        Label(kTextLabelObject, t.Location);
        if (t.ObjType != kRegKey) Label(kTextLabelValue, t.ValueName);
        if (t.ObjType == kRegData) Label(kTextLabelData, t.Match);
        break;
      case kFolder: Label(kTextLabelObject, t.Location); break;
      case kLsp: Line(LabelLine("Layered Service Provider", t.Location)); break;
      case kNsp: Line(LabelLine("Name Space Provider", t.Location)); break;
      case kCssHijack: Line(LabelLine("CSS Hijack", t.Location + "\\" + t.Match)); break;
      case kHostsFile: Line(LabelLine("Bad Hostfile entry", t.Match + ":" + t.ValueName)); break;
      default: break;
    }
  }

 private:
  FindingRecorder& r_;
};

}  // namespace

// For example, "Type" becomes "    Type" padded to 23 characters, then ": " and the value. A
// longer label is neither padded nor cut.
std::string LabelLine(const std::string& label, const std::string& value) {
  std::string line = "    " + label;
  if (line.size() < 23) line.resize(23, ' ');
  return line + ": " + EscapeControls(value);
}

bool SameFinding(const tbotlist& list, const tbot& finding) {
  for (const auto& entry : list)
    if (SameEntry(*entry, finding)) return true;
  return false;
}

int RecordFinding(const tbot& finding, FindingRecorder& r) {
  LogWriter log(r);
  // An ignored find is counted and optionally logged, but it never reaches the duplicate check or
  // the result list.
  if (r.lists.ignore.FindEqual(finding) >= 0) {
    ++r.ignoredCount;
    if (r.settings.logIgnored) log.Ignored(finding);
    return -1;
  }
  // Duplicates return -1 without writing any log line.
  if (r.lists.result.IndexOf(&finding) >= 0 || SameFinding(r.lists.result, finding)) return -1;

  int index = -1;
  switch (finding.ObjType) {
    case kRegKey:
    case kRegValue:
    case kRegData:
    case kFolder:
    case kLsp:
    case kNsp:
    case kCssHijack:
    case kHostsFile:
      log.Header(finding);
      log.TypeLines(finding);
      index = r.lists.result.AddCopy(finding);
      break;
    case kFile:
    case kProcess: {
      if (finding.Match.empty() || finding.Match == "." || finding.Match == "..") return -1;
      auto copy = std::make_unique<tbot>(finding);
      // Lowercasing changes only the stored copy and its header. The object line, the content
      // search and the file details still use the finding's original text.
      if (!r.settings.keepFileNameCase) {
        copy->Location = LowerCase(copy->Location);
        copy->Match = LowerCase(copy->Match);
      }
      // Expected "<abc" searches for "abc"; a lone "<" is no pattern. Without a callback the find
      // is refused. The searched path is Location directly followed by Match.
      if (finding.Expected.size() > 1 && finding.Expected[0] == '<') {
        const std::string pattern = finding.Expected.substr(1);
        if (!r.contentCheck || !r.contentCheck(finding.Location + finding.Match, pattern)) return -1;
      }
      log.Header(*copy);
      log.Label(kTextLabelObject, finding.Location);
      if (r.settings.fileDetails) {
        log.Line(r.fileDetails ? r.fileDetails(finding.Location + "\\" + finding.Match) : "");
        log.Line("");
      }
      index = r.lists.result.Add(std::move(copy));
      break;
    }
    default:
      break;
  }
  // Recorded finds end with a blank line, and so does a find of an unlisted type, which otherwise
  // writes nothing.
  log.Line("");
  return index;
}

}  // namespace orv
