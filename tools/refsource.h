// The signature source: a readable text form of a reference file, compiled by
// `orvtool ref build` and produced by `orvtool ref dump`. Dumping a file and
// building the dump gives the same bytes again.
//
//   # a comment; blank lines are ignored
//   reference "ORV-2026.12-A"        the reference number (at most 25 bytes)
//   stamp 20261213                   the file stamp (at most 14 bytes)
//   family "Examplesoft Toolbar"     family names, in index order
//   site "ads.example.test"          site strings
//   object type=3 category=1 vendor="Examplesoft Toolbar" match="exsoft.exe" comment="..."
//
// Object keys: type category family root location value datatype match spare
// expected flag comment after, plus vendor (the family by name). Numbers are
// written bare; a quoted number is taken as the exact stored text. Texts are
// quoted; inside quotes \\ \" and \xHH are escapes. Keys left out are 0 or empty.
// Files that differ from what these lines produce carry the differing bytes in
// `header "..."` (all 64 header bytes) and `tail families|sites|objects|file "..."`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/reflayout.h"

namespace orv {

struct RefImage {
  bool hasRawHeader = false;
  std::string rawHeader;  // 64 bytes; the section offsets in it are recomputed
  std::string reference;
  std::string stamp;
  std::vector<std::string> families;
  std::vector<std::string> sites;
  std::string familiesTail;
  std::string sitesTail;
  std::string objectsTail = std::string(3, '\xFF');
  std::string fileTail;
  struct Record {
    std::string field[reflayout::kFieldCount];
    char after = reflayout::kCommentEnd;
  };
  std::vector<Record> records;
};

// The deciphered file bytes of `image`.
std::string SerializeReference(const RefImage& image);

// Splits deciphered file bytes into an image. False with `error` set when the
// bytes are not laid out as a reference file.
bool ParseReferenceBytes(std::string_view plain, RefImage& image, std::string& error);

std::string FormatSignatureSource(const RefImage& image);

// False with `error` set to "line N: ..." when the text is not valid source or
// describes something the file format cannot hold.
bool ParseSignatureSource(std::string_view text, RefImage& image, std::string& error);

}  // namespace orv
