/*
 * Turns the scan's counters into the texts and highlights of the scanning page's summary box, and
 * picks the result picture shown once a scan ends. Each summary row takes its label from the Core
 * text section and is highlighted when its figure is above 0, except the two rows handled below.
 */
#include "ui/model/scanningpage.h"

namespace orv {

std::string ScannedFigure(const ScanFigures& figures) { return std::to_string(figures.scanned); }

std::vector<FigureRow> SummaryRows(const ScanFigures& f, const TextTable& texts) {
  auto row = [&texts](int id, int value) {
    return FigureRow{texts.Get(TextSection::Core, id), std::to_string(value), value > 0};
  };
  const int identified = f.Identified();
  std::vector<FigureRow> rows;
  rows.push_back(row(1045, f.runningProcesses));
  // Until the memory scan has counted, `runningProcesses` is -1, so the row shows "?" and, since
  // -1 is not above 0, stays unhighlighted.
  if (f.runningProcesses < 0) rows.back().value = "?";
  rows.push_back(row(1046, identified + f.ignored));
  rows.push_back(row(1047, f.ignored));
  rows.push_back(row(1048, identified));
  // This row shows `identified` but is highlighted by `identified - ignored`: with 3 identified
  // and 3 ignored it reads "3" yet stays plain.
  rows.back().highlighted = identified - f.ignored > 0;
  rows.push_back(row(1049, f.processesFound));
  rows.push_back(row(1050, f.keysFound));
  rows.push_back(row(1051, f.valuesFound));
  rows.push_back(row(1052, f.filesFound));
  rows.push_back(row(1053, f.foldersFound));
  return rows;
}

ResultPictureState ResultPictureAfterScan(size_t resultCount) {
  if (resultCount == 0) return {ResultPicture::NothingFound, false};
  return {ResultPicture::ObjectsFound, true};
}

}  // namespace orv
