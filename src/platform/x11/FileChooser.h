#pragma once

#include "platform/WindowServices.h"
#include "platform/x11/ModalEvents.h"

#include <string>
#include <vector>

namespace platform::x11 {

// Open and save dialogs without a toolkit in the module (the host has its own, and two in
// one process break): the desktop's dialog program, zenity or kdialog, runs as a child
// process and prints the chosen path. The editor keeps serving its window meanwhile.
class FileChooser {
public:
    enum class Outcome { kChosen, kCancelled, kUnavailable };

    // `path` and `folder` as WindowServices::ChooseFile has them; `owner` is the window the
    // dialog should stay above.
    static Outcome Choose(ModalEvents& events, FileAction action, std::string& path,
                          std::string& folder, const std::string& extensions, unsigned long owner,
                          const std::string& title);

    // The program's arguments; empty when no dialog program is installed. Exposed for tests.
    // An empty title gives "Save" or "Open".
    static std::vector<std::string> CommandFor(const std::string& program, FileAction action,
                                               const std::string& startPath,
                                               const std::string& extensions,
                                               unsigned long owner,
                                               const std::string& title = {});
    // The title of the dialog: `title`, or "Save" or "Open" when it is empty.
    static std::string TitleOf(FileAction action, const std::string& title);
    // A saved file without an extension gets the first of the list, as on Windows.
    static std::string WithDefaultExtension(const std::string& path, const std::string& extensions);
    static std::string FolderOf(const std::string& path);
};

}  // namespace platform::x11
