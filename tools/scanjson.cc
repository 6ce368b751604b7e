/*
 * Turns a finished scan into one JSON document. Finding builds one object per record of the result
 * list into a "findings" array, and a "summary" object of the counters follows.
 * nlohmann::ordered_json keeps keys in insertion order, so the output lists them as written here.
 * Texts pass through Cp1252ToUtf8 before they go in.
 */
#include "tools/scanjson.h"

#include <nlohmann/json.hpp>

#include "tools/codepage.h"

namespace orv {

namespace {

std::string Utf8(std::string_view text) { return Cp1252ToUtf8(text); }

nlohmann::ordered_json Finding(const ScanJsonInput& in, const tbot& o) {
  // The type index names a row of typeNames only when it lies inside the table: a type of -1, or 5
  // with three names, gives an empty typeName.
  const bool named = o.ObjType >= 0 && static_cast<size_t>(o.ObjType) < in.typeNames.size();
  nlohmann::ordered_json f;
  f["type"] = o.ObjType;
  f["typeName"] = named ? Utf8(in.typeNames[static_cast<size_t>(o.ObjType)]) : std::string();
  f["category"] = o.Category;
  f["categoryName"] = Utf8(CategoryName(o.Category));
  f["family"] = o.Family;
  f["familyName"] = Utf8(FamilyName(in.families, o.Family));
  f["rootKey"] = o.RootKey;
  f["rootName"] = RootName(o.RootKey);
  f["location"] = Utf8(o.Location);
  f["valueName"] = Utf8(o.ValueName);
  f["dataType"] = o.DataType;
  f["match"] = Utf8(o.Match);
  f["expected"] = Utf8(o.Expected);
  f["flag"] = o.Flag;
  f["comment"] = Utf8(o.Comment);
  f["risk"] = o.Risk;
  // Either callback may be empty, in which case the section is "" and protected is false.
  f["section"] = in.foundIn ? in.foundIn(&o) : "";
  f["protected"] = in.protects ? in.protects(&o) : false;
  return f;
}

}  // namespace

std::string ScanJson(const ScanJsonInput& in) {
  nlohmann::ordered_json doc;
  doc["findings"] = nlohmann::ordered_json::array();
  for (const auto& record : in.result) doc["findings"].push_back(Finding(in, *record));
  const ScanCounters& c = in.counters;
  const int identified = c.Identified();
  nlohmann::ordered_json& summary = doc["summary"];
  summary["referenceFile"] = Utf8(in.referenceNumber);
  summary["stopped"] = in.stopped;
  summary["scanned"] = c.ScannedCount;
  summary["identified"] = identified;
  summary["ignored"] = c.IgnoredCount;
  // Clamped at zero, so 2 identified with 3 ignored gives 0, not -1.
  summary["new"] = identified - c.IgnoredCount > 0 ? identified - c.IgnoredCount : 0;
  summary["results"] = in.result.Count();
  summary["processes"] = c.ProcessesFound;
  summary["keys"] = c.KeysFound;
  summary["values"] = c.ValuesFound;
  summary["files"] = c.FilesFound;
  summary["folders"] = c.FoldersFound;
  return doc.dump(2) + "\n";
}

}  // namespace orv
