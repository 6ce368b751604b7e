// The text form of an object-list file, printed by `orvtool objlist dump` and
// compiled by `orvtool objlist build`. One line each, fields separated by tabs:
//
//   family  NAME                 the family-name header, in order
//   record  F1 ... F12           the twelve stored fields in file order
//                                (type category family root location value
//                                datatype match spare expected flag comment)
//   after   \xHH                 the byte after the previous record's comment,
//                                only when it is not 0xFE
//   end     BYTES                the bytes after the three-byte end marker,
//                                only when they are not the single 0xFF
//
// Texts are escaped as in every listing: \\ \t \n \r and \xHH for other bytes
// below 0x20 and for 0xFE and 0xFF. Empty lines are ignored. Building a dump
// gives the dumped file's bytes again.
#pragma once

#include <string>
#include <string_view>

#include "core/objectlistfile.h"

namespace orv {

std::string FormatObjectListSource(const ObjectListImage& image);

// False with `error` set to "line N: ..." when the text is not valid, or set
// when the image could not be stored as a file that reads back the same.
bool ParseObjectListSource(std::string_view text, ObjectListImage& image, std::string& error);

}  // namespace orv
