#pragma once

#include <windows.h>

#include <string>

namespace platform::win32 {

// Writes a minidump next to the host executable when the host process fails while an editor
// window is open. It joins the chain of unhandled-exception filters instead of ending it:
// the filter it replaced (a host's own crash handler, which may save the user's work) still
// runs after the dump is written, and gets its place back when the last editor closes.
// Editor thread for Install/Uninstall; the filter itself runs on the failing thread.
class CrashDumpWriter {
public:
    // Each open editor window installs once; the first installation puts the writer in front.
    static void Install();
    // The last uninstallation puts the replaced filter back, unless another filter was
    // installed after the writer; that one then stays in front.
    static void Uninstall();

    // The dump file for an executable path and a UTC time: the path with its last four
    // characters (the extension) replaced by "_YYYYMMDD_hhmmss.dmp".
    static std::string DumpPathFor(const std::string& executable, const SYSTEMTIME& utc);

private:
    static LONG WINAPI Filter(EXCEPTION_POINTERS* exception);
    static void WriteDump(EXCEPTION_POINTERS* exception);

    static inline int installations_ = 0;
    static inline bool inChain_ = false;
    static inline LPTOP_LEVEL_EXCEPTION_FILTER previous_ = nullptr;
};

}  // namespace platform::win32
