// The figures of the scanning page's summary box, from the scan's counters.
#pragma once

#include <string>
#include <vector>

#include "core/texttable.h"
#include "ui/model/skin.h"

namespace orv {

// The counters the scan keeps, as the page needs them.
struct ScanFigures {
  int runningProcesses = -1;  // -1 until the memory scan has counted them
  int processesFound = 0;
  int keysFound = 0;
  int valuesFound = 0;
  int filesFound = 0;
  int foldersFound = 0;
  int ignored = 0;
  int scanned = 0;

  int Identified() const {
    return processesFound + keysFound + valuesFound + filesFound + foldersFound;
  }
};

struct FigureRow {
  std::string label;
  std::string value;
  bool highlighted;  // label and figure in the highlight colour
};

// The colours of a figure row.
constexpr SkinColor kFigureHighlight = SkinColor::FontWarningState4;
constexpr SkinColor kFigureNormal = SkinColor::Fontregular;

// The text after "Objects scanned:".
std::string ScannedFigure(const ScanFigures& figures);

// The summary rows top to bottom: running processes ("?" until counted),
// objects recognized (identified + ignored), objects ignored, new objects
// (identified), then processes, registry keys, registry values, files and
// folders identified. A row is highlighted when its figure is above 0; new
// objects when identified minus ignored is above 0.
std::vector<FigureRow> SummaryRows(const ScanFigures& figures, const TextTable& texts);

// The result picture of the scanning page: hidden while a scan runs; after
// it, the picture for no objects found, or the one for objects found, which
// blinks (its visibility toggles every kResultBlinkMs) until the next scan or
// the status page stops it.
enum class ResultPicture { Hidden, NothingFound, ObjectsFound };
constexpr int kResultBlinkMs = 200;
struct ResultPictureState {
  ResultPicture picture = ResultPicture::Hidden;
  bool blinks = false;
};
ResultPictureState ResultPictureAfterScan(size_t resultCount);

}  // namespace orv
