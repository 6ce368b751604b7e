// The shell's file operations and verbs: deletion (optionally to the recycle
// bin), opening a file or folder with a verb, and a file's properties dialog.
// The shell reports its own errors in its own dialogs.
#pragma once

#include <string>

namespace orv {

class Shell {
 public:
  virtual ~Shell() = default;

  // Deletes the file or the folder with everything below it, silently and
  // without asking; to the recycle bin when `toRecycleBin`. True when the
  // shell did it and nothing was aborted. An empty path deletes nothing.
  [[nodiscard]] virtual bool DeletePath(const std::string& path, bool toRecycleBin) = 0;
  // Runs `verb` ("open", "explore") on `file`, shown normally, with
  // `parameters` when not empty. True when the shell started it.
  [[nodiscard]] virtual bool Execute(const std::string& verb, const std::string& file,
                       const std::string& parameters) = 0;
  // Opens the shell's properties dialog of the file.
  [[nodiscard]] virtual bool ShowProperties(const std::string& path) = 0;
};

// The shell of the machine the program runs on. On POSIX systems it deletes
// native trees through MachineFileSystem() (never to a recycle bin, which
// does not exist there) and has no verbs or dialogs.
Shell& MachineShell();

}  // namespace orv
