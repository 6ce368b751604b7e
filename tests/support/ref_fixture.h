// Builds deciphered reference-file bytes straight from the layout table, with
// every offset and terminator spelled out, so that tests do not depend on the
// writer they check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::test {

inline void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Twelve stored fields in file order (the spare field ninth), comment last.
using Fields = std::vector<std::string>;

inline std::string RecordBytes(const Fields& f, char after = '\xFE') {
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) out += f[i] + (i + 1 == f.size() ? '\xFE' : '\xFF');
  return out + after;
}

// A record of type `type` with everything else at simple defaults.
inline Fields Obj(const std::string& type, const std::string& location = "", const std::string& match = "",
                  const std::string& flag = "0", const std::string& expected = "",
                  const std::string& comment = "c") {
  return {type, "1", "0", "2", location, "val", "0", match, "", expected, flag, comment};
}

struct RefFile {
  std::string reference = "REF-1";
  std::string stamp = "777";
  std::vector<std::string> families = {"Alpha", "Beta"};
  std::vector<std::string> sites = {"Ads.Example.TEST"};
  std::vector<Fields> records;
  std::string endMarker = std::string(3, '\xFF');

  std::string Bytes() const {
    std::string out(64, '\0');
    out.replace(24, reference.size(), reference);
    out[24 + reference.size()] = '\xFF';
    out.replace(50, stamp.size(), stamp);
    if (stamp.size() < 14) out[50 + stamp.size()] = '\xFF';
    for (const auto& n : families) out += n + '\xFF';
    PutU32(out, 2, static_cast<uint32_t>(out.size()));
    for (const auto& n : sites) out += n + '\xFF';
    PutU32(out, 8, static_cast<uint32_t>(out.size()));
    for (const auto& r : records) out += RecordBytes(r);
    out += endMarker;
    PutU32(out, 16, static_cast<uint32_t>(out.size()));
    return out;
  }
};

}  // namespace orv::test
