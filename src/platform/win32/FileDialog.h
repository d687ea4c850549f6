#pragma once

#include "platform/WindowServices.h"

#include <windows.h>

#include <string>

namespace platform::win32 {

// The common open and save dialogs. Paths are UTF-8 inside the system and are handed to the
// wide-character dialogs as UTF-16, so folder and file names outside the ANSI code page
// survive the round trip. Editor thread; modal.
class FileDialog {
public:
    // See WindowServices::ChooseFile.
    static bool Choose(HWND owner, FileAction action, std::string& path, std::string& folder,
                       const std::string& extensions, const std::string& title);

    // The filter text for the extensions: "*.a;*.b" (at most 255 characters).
    static std::string PatternsOf(const std::string& extensions);
    // The first extension (at most 15 characters).
    static std::string DefaultExtensionOf(const std::string& extensions);
    // The drive and folder part of a full path, as the runtime's path splitter gives them.
    static std::string FolderOf(const std::wstring& path);
};

}  // namespace platform::win32
