// Prints the language file of the built-in English texts; data/lang/English.ini
// is this program's output.
#include <cstdio>

#include "ui/model/language.h"

int main() {
  const std::string file = orv::WriteLanguageFile(orv::TextTable());
  std::fwrite(file.data(), 1, file.size(), stdout);
  return 0;
}
