/*
 * Runs the wide-character open and save dialogs from UTF-8 paths and a space-separated list of
 * extensions, and writes the chosen file and its folder back as UTF-8. PatternsOf and
 * DefaultExtensionOf turn the extension list into the dialog's filter text and default extension,
 * and FolderOf splits the chosen path so the folder can be offered next time. Choose first fills
 * an empty folder with the desktop.
 */
#include "platform/win32/FileDialog.h"

#include "platform/win32/WideText.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace platform::win32 {

namespace {

constexpr std::size_t kFileBufferCharacters = 255;
constexpr std::size_t kFilterCharacters = 255;
constexpr std::size_t kDefaultExtensionCharacters = 15;

std::string DesktopFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_DESKTOP, FALSE)) return {};
    return Narrow(folder);
}

// One filter entry whose description and patterns are the same text, then the closing zero.
std::wstring FilterOf(const std::string& patterns) {
    const std::wstring wide = Widen(patterns);
    // Description and patterns are separated by a zero, and the string's own terminator after the
    // last added zero gives the double zero that ends the filter list.
    std::wstring filter = wide;
    filter += L'\0';
    filter += wide;
    filter += L'\0';
    return filter;
}

}  // namespace

// For "wav aiff" the result is "*.wav;*.aiff"; text with no words gives an empty string.
std::string FileDialog::PatternsOf(const std::string& extensions) {
    std::istringstream words(extensions);
    std::string patterns;
    for (std::string extension; words >> extension;) {
        if (!patterns.empty()) patterns += ";";
        patterns += "*." + extension;
    }
    // The joined patterns are cut to 255 characters, even in the middle of a pattern.
    if (patterns.size() > kFilterCharacters) patterns.resize(kFilterCharacters);
    return patterns;
}

std::string FileDialog::DefaultExtensionOf(const std::string& extensions) {
    std::istringstream words(extensions);
    std::string first;
    // With no words the result is empty, and Choose then passes no default extension.
    words >> first;
    if (first.size() > kDefaultExtensionCharacters) first.resize(kDefaultExtensionCharacters);
    return first;
}

std::string FileDialog::FolderOf(const std::wstring& path) {
    wchar_t drive[_MAX_DRIVE] = {};
    wchar_t directory[_MAX_DIR] = {};
    if (_wsplitpath_s(path.c_str(), drive, _MAX_DRIVE, directory, _MAX_DIR, nullptr, 0, nullptr,
                      0) != 0) {
        return {};
    }
    return Narrow(std::wstring(drive) + directory);
}

bool FileDialog::Choose(HWND owner, FileAction action, std::string& path, std::string& folder,
                        const std::string& extensions, const std::string& title) {
    if (folder.empty()) folder = DesktopFolder();
    std::vector<wchar_t> file(kFileBufferCharacters, L'\0');
    const std::wstring start = Widen(path);
    // At most one character less than the buffer is copied, so the starting name keeps a
    // terminating zero; a longer path is cut.
    start.copy(file.data(), std::min(start.size(), file.size() - 1));
    const std::wstring filter = FilterOf(PatternsOf(extensions));
    const std::wstring defaultExtension = Widen(DefaultExtensionOf(extensions));
    const std::wstring initialFolder = Widen(folder);
    const std::wstring wideTitle = Widen(title);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size());
    // Empty strings are passed as null so the dialog uses its own default folder, extension or
    // title.
    dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    dialog.lpstrTitle = wideTitle.empty() ? nullptr : wideTitle.c_str();
    bool confirmed = false;
    if (action == FileAction::kSave) {
        dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        confirmed = GetSaveFileNameW(&dialog) != 0;
    } else {
        dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        confirmed = GetOpenFileNameW(&dialog) != 0;
    }
    if (!confirmed) {
        // A cancelled or failed dialog clears the path but keeps the folder for next time.
        path.clear();
        return false;
    }
    // The chosen name is read up to the first zero the dialog wrote.
    const std::wstring chosen(file.data());
    folder = FolderOf(chosen);
    path = Narrow(chosen);
    return true;
}

}  // namespace platform::win32
