#pragma once

#include "platform/x11/FileChooser.h"

#include <string>

namespace platform::x11 {

// The desktop's own file dialog through its portal on the session bus
// (org.freedesktop.portal.FileChooser), asked over a private connection of the editor so
// that the host's bus use is not touched. The answer comes as a signal on a request object;
// while it is awaited the editor keeps serving its window without the instance lock.
class PortalFileChooser {
public:
    // kUnavailable when there is no session bus or no portal on it; the caller then tries the
    // dialog programs. `owner` is the host's top-level window the dialog belongs to.
    static FileChooser::Outcome Choose(ModalEvents& events, FileAction action, std::string& path,
                                       std::string& folder, const std::string& extensions,
                                       unsigned long owner, const std::string& title);

    // The local path of a file:// URI with its %XX escapes decoded; empty for other URIs.
    static std::string PathOfFileUri(const std::string& uri);
};

}  // namespace platform::x11
