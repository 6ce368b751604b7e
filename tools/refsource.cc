/*
 * Converts reference files between three forms: deciphered bytes, a RefImage, and signature source
 * text. ParseReferenceBytes cuts the bytes at the header's three section offsets into family
 * names, site strings and object records. SerializeReference lays an image out in that order and
 * writes the new offsets back into the header. FormatSignatureSource prints an image as keyword
 * lines, and ParseSignatureSource tokenizes them back, checking each value against the bytes the
 * format reserves as separators. Bytes the canonical lines cannot express travel as a raw header
 * or as tail texts.
 */
#include "tools/refsource.h"

#include <cstring>
#include <map>

#include "base/text.h"

namespace orv {

namespace {

using namespace reflayout;

// ParseSignatureSource refuses longer reference numbers, and a longer one read from a file forces
// a raw header.
constexpr size_t kMaxReference = kStampAt - kReferenceNumberAt - 1;  // leaves room for the 0xFF
// The stamp may run to the header's end; at this full length CanonicalHeader writes no terminator
// after it.
constexpr size_t kMaxStamp = kHeaderSize - kStampAt;

const char* const kFieldKeys[kFieldCount] = {"type",     "category", "family", "root",
                                             "location", "value",    "datatype", "match",
                                             "spare",    "expected", "flag",   "comment"};

bool IsNumericField(int f) {
  return f == kFieldType || f == kFieldCategory || f == kFieldFamily || f == kFieldRoot ||
         f == kFieldDataType || f == kFieldFlag;
}

// Little-endian: 0x00000145 is stored as the bytes 45 01 00 00.
void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string CanonicalHeader(const std::string& reference, const std::string& stamp) {
  // Unused header bytes are zero, and the offset slots stay zero until SerializeReference writes
  // them.
  std::string header(kHeaderSize, '\0');
  header.replace(kReferenceNumberAt, reference.size(), reference);
  header[kReferenceNumberAt + reference.size()] = kTerminator;
  header.replace(kStampAt, stamp.size(), stamp);
  if (stamp.size() < kMaxStamp) header[kStampAt + stamp.size()] = kTerminator;
  return header;
}

// Zeroing the three offset slots lets a header be compared with CanonicalHeader wherever its
// sections lie, and keeps stale offsets out of a stored raw header.
std::string WithoutOffsets(std::string header) {
  for (size_t at : {kOffsetA, kOffsetB, kOffsetC}) PutU32(header, at, 0);
  return header;
}

// --- writing source text ---------------------------------------------------

std::string Quote(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      // Every byte outside printable ASCII becomes \xHH with upper-case digits, so 0xFF is written
      // as \xFF; ReadQuoted reverses exactly these three escapes.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// A number written bare reads back as its canonical decimal text.
bool IsCanonicalNumber(const std::string& text) {
  int32_t v = 0;
  // Texts that fail to parse, or whose decimal form differs (such as "007"), count as not
  // canonical, so they are quoted and kept exactly.
  return TryStrToInt(text, v) && std::to_string(v) == text;
}

std::string NumberOrQuoted(const std::string& text) {
  return IsCanonicalNumber(text) ? text : Quote(text);
}

// --- reading source text ---------------------------------------------------

struct Token {
  std::string key;    // before "=", empty for a plain word
  std::string value;  // unescaped
  bool quoted = false;
};

bool HexDigit(char c, int& v) {
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsWordChar(char c) { return !IsBlank(c) && c != '=' && c != '"' && c != '#'; }

// Reads the quoted text that starts at line[i] (the opening quote).
bool ReadQuoted(std::string_view line, size_t& i, std::string& value, std::string& error) {
  // Skips the opening quote; on success i stands just past the closing one.
  ++i;
  while (i < line.size()) {
    const char q = line[i++];
    if (q == '"') return true;
    if (q != '\\') {
      value += q;
      continue;
    }
    int hi = 0, lo = 0;
    // After a backslash, only \\, \" or x with two hex digits of either case is accepted.
    if (i < line.size() && (line[i] == '\\' || line[i] == '"')) {
      value += line[i++];
    } else if (i + 2 < line.size() && line[i] == 'x' &&
               HexDigit(line[i + 1], hi) && HexDigit(line[i + 2], lo)) {
      value += static_cast<char>(hi * 16 + lo);
      i += 3;
    } else {
      error = "unknown escape in a quoted text";
      return false;
    }
  }
  error = "a quoted text is not closed";
  return false;
}

// Splits a line into words, "quoted texts" and key=value pairs; "#" outside
// quotes starts a comment.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    // A '#' also ends the line when it directly follows a value, because IsWordChar stops at it.
    if (i == n || line[i] == '#') return true;
    Token token;
    size_t start = i;
    while (i < n && IsWordChar(line[i])) ++i;
    std::string word(line.substr(start, i - start));
    // For key=value, the text before '=' becomes the key and a second word is read after it. A
    // quoted value may follow the '=' directly.
    if (i < n && line[i] == '=') {
      token.key = word;
      word.clear();
      start = ++i;
      while (i < n && IsWordChar(line[i])) ++i;
      word.assign(line.substr(start, i - start));
    }
    if (i < n && line[i] == '"') {
      // A quote after bare characters, as in ab"c", is an error rather than part of the word.
      if (!word.empty()) {
        error = "a quote must start a value";
        return false;
      }
      token.quoted = true;
      if (!ReadQuoted(line, i, token.value, error)) return false;
    } else if (word.empty()) {
      error = "a value is missing";
      return false;
    } else {
      token.value = word;
    }
    // Values must be separated: a=b=c or "x""y" fails here.
    if (i < n && !IsBlank(line[i]) && line[i] != '#') {
      error = "a blank must separate values";
      return false;
    }
    tokens.push_back(std::move(token));
  }
}

bool ValidName(const std::string& name, bool first, std::string& error) {
  if (name.empty()) {
    error = "a name must have at least one character";
    return false;
  }
  // SerializeReference ends each name with kTerminator, so one inside the name would split it.
  if (name.find(kTerminator, 1) != std::string::npos) {
    error = "a name cannot contain the byte 0xFF";
    return false;
  }
  if (name[0] == kTerminator && !first) {
    error = "only the first name of a list may begin with the byte 0xFF";
    return false;
  }
  return true;
}

}  // namespace

std::string SerializeReference(const RefImage& image) {
  // A raw header is used as stored, and its offset slots are overwritten below. Resizing pads a
  // short header with zeros.
  std::string out = image.hasRawHeader ? image.rawHeader : CanonicalHeader(image.reference, image.stamp);
  out.resize(kHeaderSize, '\0');
  for (const std::string& name : image.families) (out += name) += kTerminator;
  out += image.familiesTail;
  // Each offset is the byte position where a section ends, tail included. With families "A" and
  // "BC" and no tail, a is kHeaderSize + 5.
  const uint32_t a = static_cast<uint32_t>(out.size());
  for (const std::string& name : image.sites) (out += name) += kTerminator;
  out += image.sitesTail;
  const uint32_t b = static_cast<uint32_t>(out.size());
  for (const RefImage::Record& record : image.records) {
    // Each field ends with kTerminator except the comment, which ends with kCommentEnd; the
    // record's after byte follows.
    for (int f = 0; f < kFieldCount; ++f)
      (out += record.field[f]) += f == kFieldComment ? kCommentEnd : kTerminator;
    out += record.after;
  }
  // The default objectsTail is three terminators, the end marker after the last record.
  out += image.objectsTail;
  const uint32_t c = static_cast<uint32_t>(out.size());
  out += image.fileTail;
  PutU32(out, kOffsetA, a);
  PutU32(out, kOffsetB, b);
  PutU32(out, kOffsetC, c);
  return out;
}

bool ParseReferenceBytes(std::string_view plain, RefImage& image, std::string& error) {
  Header header;
  if (!ReadHeader(plain, header) || plain.size() < kHeaderSize) {
    error = "the file is shorter than its header";
    return false;
  }
  if (!SectionsInside(header, plain.size())) {
    error = "the section offsets are out of order or past the end of the file";
    return false;
  }
  RefImage result;
  result.reference.assign(header.referenceNumber);
  result.stamp.assign(header.stampText);
  const std::string rawHeader(plain.substr(0, kHeaderSize));
  // A reference too long for CanonicalHeader, or a header that differs from its canonical rebuild
  // in any byte other than the offsets, is kept whole so that serializing reproduces it.
  if (result.reference.size() > kMaxReference ||
      WithoutOffsets(rawHeader) != CanonicalHeader(result.reference, result.stamp)) {
    result.hasRawHeader = true;
    result.rawHeader = WithoutOffsets(rawHeader);
  }

  std::vector<std::string_view> names;
  size_t tail = 0;
  // Names run from the header's end to offset a. The bytes from the position ReadNameList reports
  // in tail up to a are kept as familiesTail.
  if (!ReadNameList(plain, kHeaderSize, header.a, names, tail)) {
    error = "a family name runs to the end of its section without a terminator";
    return false;
  }
  result.families.assign(names.begin(), names.end());
  result.familiesTail.assign(plain.substr(tail, header.a - tail));
  names.clear();
  if (!ReadNameList(plain, header.a, header.b, names, tail)) {
    error = "a site string runs to the end of its section without a terminator";
    return false;
  }
  result.sites.assign(names.begin(), names.end());
  result.sitesTail.assign(plain.substr(tail, header.b - tail));

  size_t pos = header.b;
  RawRecord raw;
  for (;;) {
    const RecordStep step = NextRecord(plain, pos, header.c, raw);
    if (step == RecordStep::End) break;
    if (step == RecordStep::Malformed) {
      // records.size() + 1 is the 1-based number of the record that failed.
      error = "object record " + std::to_string(result.records.size() + 1) +
              " is cut off, or the end marker is missing";
      return false;
    }
    RefImage::Record record;
    for (int f = 0; f < kFieldCount; ++f) record.field[f].assign(raw.field[f]);
    record.after = static_cast<char>(raw.after);
    result.records.push_back(std::move(record));
  }
  // Whatever lies between where record reading stopped and offset c becomes objectsTail; the bytes
  // after c become fileTail.
  result.objectsTail.assign(plain.substr(pos, header.c - pos));
  result.fileTail.assign(plain.substr(header.c));
  // image is assigned only on success, so a failed parse leaves it as it was.
  image = std::move(result);
  return true;
}

std::string FormatSignatureSource(const RefImage& image) {
  std::string out = "# Signature source\n";
  // With a raw header, reference and stamp appear only in a comment, because ParseSignatureSource
  // rejects reference or stamp lines next to a header line.
  if (image.hasRawHeader) {
    out += "# reference number " + Quote(image.reference) + ", stamp " + Quote(image.stamp) +
           " (from the header bytes)\n";
    out += "header " + Quote(image.rawHeader) + "\n";
  } else {
    out += "reference " + Quote(image.reference) + "\n";
    // An empty stamp is quoted, since a bare empty value cannot be tokenized.
    const bool digits = !image.stamp.empty() &&
                        image.stamp.find_first_not_of("0123456789") == std::string::npos;
    out += "stamp " + (digits ? image.stamp : Quote(image.stamp)) + "\n";
  }

  out += "\n# families (index: name)\n";
  std::map<std::string, int> nameCount;
  for (size_t i = 0; i < image.families.size(); ++i) {
    out += "family " + Quote(image.families[i]) + "  # " + std::to_string(i) + "\n";
    ++nameCount[image.families[i]];
  }
  if (!image.familiesTail.empty()) out += "tail families " + Quote(image.familiesTail) + "\n";

  out += "\n# sites\n";
  for (const std::string& site : image.sites) out += "site " + Quote(site) + "\n";
  if (!image.sitesTail.empty()) out += "tail sites " + Quote(image.sitesTail) + "\n";

  out += "\n# objects\n";
  for (const RefImage::Record& record : image.records) {
    out += "object";
    for (int f = 0; f < kFieldCount; ++f) {
      const std::string& text = record.field[f];
      // The family is written as vendor= only when its text is a canonical index into families and
      // the name there is unique and does not begin with 0xFF. Otherwise the number stays, so
      // "007" is written as family="007".
      if (f == kFieldFamily && IsCanonicalNumber(text)) {
        const int32_t index = StrToInt(text);
        if (index >= 0 && static_cast<size_t>(index) < image.families.size() &&
            nameCount[image.families[index]] == 1 && image.families[index][0] != kTerminator) {
          out += " vendor=" + Quote(image.families[index]);
          continue;
        }
      }
      // Values equal to what ParseSignatureSource fills in for a missing key ("0" for numbers,
      // empty for texts) are left out. Type is always written because the parser requires it.
      const bool isDefault = IsNumericField(f) ? text == "0" : text.empty();
      if (isDefault && f != kFieldType) continue;
      out += " ";
      out += kFieldKeys[f];
      out += "=";
      out += IsNumericField(f) ? NumberOrQuoted(text) : Quote(text);
    }
    if (record.after != kCommentEnd) out += " after=" + Quote(std::string(1, record.after));
    out += "\n";
  }
  // Tails are written only when they differ from the RefImage defaults, which the parser also
  // starts from.
  if (image.objectsTail != std::string(3, kTerminator))
    out += "tail objects " + Quote(image.objectsTail) + "\n";
  if (!image.fileTail.empty()) out += "tail file " + Quote(image.fileTail) + "\n";
  return out;
}

bool ParseSignatureSource(std::string_view text, RefImage& image, std::string& error) {
  RefImage result;
  bool haveReference = false, haveStamp = false, haveTail[4] = {false, false, false, false};
  struct PendingVendor {
    size_t record;
    std::string name;
    int line;
  };
  std::vector<PendingVendor> vendors;
  int lineNumber = 0;
  auto fail = [&](int line, const std::string& message) {
    error = "line " + std::to_string(line) + ": " + message;
    return false;
  };

  size_t pos = 0;
  // Using <= lets a last line without a newline be read. A text ending in a newline gives one more
  // empty line, which is skipped.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNumber;

    std::vector<Token> tokens;
    std::string message;
    if (!Tokenize(line, tokens, message)) return fail(lineNumber, message);
    if (tokens.empty()) continue;
    if (!tokens[0].key.empty() || tokens[0].quoted)
      return fail(lineNumber, "a line must start with a keyword");
    const std::string keyword = tokens[0].value;

    if (keyword == "object") {
      RefImage::Record record;
      for (int f = 0; f < kFieldCount; ++f)
        if (IsNumericField(f)) record.field[f] = "0";
      // vendor shares family's slot, so the two cannot both be given; after uses the extra last
      // slot.
      bool seen[kFieldCount + 2] = {};
      for (size_t t = 1; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        if (token.key.empty()) return fail(lineNumber, "expected key=value, found '" + token.value + "'");
        int f = -1;
        for (int k = 0; k < kFieldCount; ++k)
          if (token.key == kFieldKeys[k]) f = k;
        if (token.key == "vendor") f = kFieldCount;
        if (token.key == "after") f = kFieldCount + 1;
        if (f < 0) return fail(lineNumber, "unknown key '" + token.key + "'");
        const int slot = f == kFieldCount ? kFieldFamily : f;
        if (seen[slot]) return fail(lineNumber, "key '" + token.key + "' given twice");
        seen[slot] = true;
        if (f == kFieldCount) {
          if (!token.quoted) return fail(lineNumber, "vendor takes a quoted name");
          // Vendors are resolved after all lines, since family lines may follow the object. The
          // stored index is the one this record gets when pushed.
          vendors.push_back({result.records.size(), token.value, lineNumber});
        } else if (f == kFieldCount + 1) {
          if (!token.quoted || token.value.size() != 1)
            return fail(lineNumber, "after takes a quoted text of one byte");
          record.after = token.value[0];
        } else if (IsNumericField(f) && !token.quoted) {
          int32_t v = 0;
          if (!TryStrToInt(token.value, v) || token.value.find(' ') != std::string::npos)
            return fail(lineNumber, "'" + token.value + "' is not a number for " + token.key);
          // A bare number is stored in canonical decimal; a quoted one keeps its exact text.
          record.field[f] = std::to_string(v);
        } else if (!token.quoted) {
          return fail(lineNumber, token.key + " takes a quoted text");
        } else {
          record.field[f] = token.value;
        }
      }
      if (!seen[kFieldType]) return fail(lineNumber, "an object needs a type");
      // Serialization ends every field but the comment with kTerminator and the comment with
      // kCommentEnd, so these bytes cannot appear inside them.
      for (int f = 0; f < kFieldComment; ++f)
        if (record.field[f].find(kTerminator) != std::string::npos)
          return fail(lineNumber, std::string(kFieldKeys[f]) + " cannot contain the byte 0xFF");
      if (record.field[kFieldComment].find(kCommentEnd) != std::string::npos)
        return fail(lineNumber, "comment cannot contain the byte 0xFE");
      // Numeric fields default to "0", so this needs type="", category="" and family="" written
      // quoted; such a record would serialize as three terminators in a row.
      if (record.field[kFieldType].empty() && record.field[kFieldCategory].empty() &&
          record.field[kFieldFamily].empty())
        return fail(lineNumber, "type, category and family cannot all be empty: that is the end marker");
      result.records.push_back(std::move(record));
      continue;
    }

    static const char* const kKeywords[] = {"reference", "stamp", "header", "family", "site", "tail"};
    bool known = false;
    for (const char* k : kKeywords) known = known || keyword == k;
    if (!known) return fail(lineNumber, "unknown keyword '" + keyword + "'");

    // The other keywords take exactly one value, or two for "tail".
    const size_t want = keyword == "tail" ? 3 : 2;
    if (tokens.size() != want) return fail(lineNumber, "wrong number of values for " + keyword);
    for (size_t t = 1; t < tokens.size(); ++t)
      if (!tokens[t].key.empty()) return fail(lineNumber, keyword + " takes no key=value");
    // The value is the last token; for tail, tokens[1] names the section.
    const Token& value = tokens.back();

    if (keyword == "reference") {
      if (!value.quoted) return fail(lineNumber, "reference takes a quoted text");
      if (haveReference) return fail(lineNumber, "reference given twice");
      if (value.value.size() > kMaxReference)
        return fail(lineNumber, "the reference number is longer than 25 bytes");
      if (value.value.find(kTerminator) != std::string::npos)
        return fail(lineNumber, "the reference number cannot contain the byte 0xFF");
      result.reference = value.value;
      haveReference = true;
    } else if (keyword == "stamp") {
      if (haveStamp) return fail(lineNumber, "stamp given twice");
      if (!value.quoted && value.value.find_first_not_of("0123456789") != std::string::npos)
        return fail(lineNumber, "a bare stamp must be decimal digits");
      if (value.value.size() > kMaxStamp) return fail(lineNumber, "the stamp is longer than 14 bytes");
      if (value.value.find(kTerminator) != std::string::npos)
        return fail(lineNumber, "the stamp cannot contain the byte 0xFF");
      result.stamp = value.value;
      haveStamp = true;
    } else if (keyword == "header") {
      if (!value.quoted || value.value.size() != kHeaderSize)
        return fail(lineNumber, "header takes a quoted text of exactly 64 bytes");
      if (result.hasRawHeader) return fail(lineNumber, "header given twice");
      result.hasRawHeader = true;
      result.rawHeader = value.value;
    } else if (keyword == "family" || keyword == "site") {
      if (!value.quoted) return fail(lineNumber, keyword + " takes a quoted text");
      std::vector<std::string>& list = keyword == "family" ? result.families : result.sites;
      // Names must come before their list's tail, matching the byte order SerializeReference
      // writes.
      const bool tailSeen = keyword == "family" ? haveTail[0] : haveTail[1];
      if (tailSeen) return fail(lineNumber, keyword + " after its list's tail");
      std::string message2;
      // Only the first name of a list may start with 0xFF; list.empty() tells ValidName that this
      // is the first.
      if (!ValidName(value.value, list.empty(), message2)) return fail(lineNumber, message2);
      list.push_back(value.value);
    } else if (keyword == "tail") {
      const std::string which = tokens[1].value;
      if (!value.quoted) return fail(lineNumber, "tail takes a quoted text");
      int index = which == "families" ? 0 : which == "sites" ? 1 : which == "objects" ? 2
                                                             : which == "file" ? 3 : -1;
      if (index < 0) return fail(lineNumber, "tail of families, sites, objects or file expected");
      if (haveTail[index]) return fail(lineNumber, "tail " + which + " given twice");
      haveTail[index] = true;
      if (index <= 1) {
        // A nonempty list tail must start with 0xFF and needs a name before it.
        const std::vector<std::string>& list = index == 0 ? result.families : result.sites;
        if (!value.value.empty() && (list.empty() || value.value[0] != kTerminator))
          return fail(lineNumber, "a list's tail must follow a name and begin with the byte 0xFF");
        (index == 0 ? result.familiesTail : result.sitesTail) = value.value;
      } else if (index == 2) {
        // compare returns nonzero for a text shorter than three bytes, so an empty objects tail is
        // refused too.
        if (value.value.compare(0, 3, std::string(3, kTerminator)) != 0)
          return fail(lineNumber, "the objects' tail must begin with the end marker FF FF FF");
        result.objectsTail = value.value;
      } else {
        result.fileTail = value.value;
      }
    }
  }
  // This is reported against the last line read, as the conflict is only known at the end.
  if (result.hasRawHeader && (haveReference || haveStamp))
    return fail(lineNumber, "a file with a header line takes its reference and stamp from it");

  for (const PendingVendor& vendor : vendors) {
    int found = -1;
    for (size_t i = 0; i < result.families.size(); ++i)
      if (result.families[i] == vendor.name) {
        // A name that matches two families cannot pick one index, so it is an error.
        if (found >= 0) return fail(vendor.line, "vendor '" + vendor.name + "' is not unique");
        found = static_cast<int>(i);
      }
    if (found < 0) return fail(vendor.line, "no family named '" + vendor.name + "'");
    // The found index is stored as decimal text, the form IsCanonicalNumber accepts when dumping.
    result.records[vendor.record].field[kFieldFamily] = std::to_string(found);
  }
  image = std::move(result);
  return true;
}

}  // namespace orv
