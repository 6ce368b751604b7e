// Building the result view from 100,000 finds and sorting it by each column,
// against the cost of copying the same rows' texts into a plain vector. Prints
// the times and their ratios; the figures are compared within one run, never
// asserted. Times are the thread's processor time, best of several rounds.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/texttable.h"
#include "ui/model/objectviews.h"
#include "timing.h"

namespace {

using orvbench::BestMs;
using orvbench::ThreadMs;

// Finds of every result type with texts of the lengths real finds have, in a
// shuffled order so that no column comes sorted.
void MakeResult(orv::tbotlist& result, int count) {
  result.Reserve(static_cast<size_t>(count));
  uint32_t seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t r = seed >> 8;
    orv::tbot* o = result.New();
    o->ObjType = static_cast<int32_t>(r % 10);
    o->Category = static_cast<int32_t>(r % 5);
    o->Family = static_cast<int32_t>(r % 400);
    o->RootKey = static_cast<int32_t>(r % 4);
    o->Location = "Software\\Vendor" + std::to_string(r % 9973) + "\\Component\\Settings";
    o->ValueName = "Value" + std::to_string(r % 7919);
    o->Match = "tool" + std::to_string(r) + ".dll";
    o->Comment = "Signature comment for object " + std::to_string(r % 100000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  orv::tbotlist result;
  MakeResult(result, count);
  std::vector<std::string> families;
  for (int i = 0; i < 400; ++i) families.push_back("Family number " + std::to_string(i));
  families.push_back("Unknown");
  const std::vector<std::string> typeNames = orv::TextTable().TypeNames();

  orv::ObjectView view;
  view.BuildResultView(result, families, typeNames, false);

  // The baseline: the rows' five texts copied into a plain vector.
  std::vector<std::array<std::string, 5>> texts;
  for (int i = 0; i < view.RowCount(); ++i) {
    texts.push_back({std::string(view.Family(i)), std::string(view.Type(i)), std::string(view.Category(i)),
                     std::string(view.Location(i)), std::string(view.Comment(i))});
  }
  std::vector<std::array<std::string, 5>> copy;
  const double baseline = BestMs(5, [&] { copy = texts; });

  const double build = BestMs(5, [&] { view.BuildResultView(result, families, typeNames, false); });
  std::printf("rows %d\ncopy texts     %8.2f ms\n", view.RowCount(), baseline);
  std::printf("build view     %8.2f ms  ratio %.2f\n", build, build / baseline);
  static const char* const kColumns[] = {"Obj.", "Vendor", "Type", "Category", "Object", "Comment"};
  for (int column = 0; column < 6; ++column) {
    orv::SortDirection direction;
    // Each round starts from the build order, so every round sorts unsorted rows.
    double best = 1e100;
    for (int round = 0; round < 5; ++round) {
      view.BuildResultView(result, families, typeNames, false);
      const double start = ThreadMs();
      view.Sort(column, direction);
      best = std::min(best, ThreadMs() - start);
    }
    std::printf("sort %-9s %8.2f ms  ratio %.2f\n", kColumns[column], best, best / baseline);
  }
  return copy.size() == texts.size() ? 0 : 1;
}
