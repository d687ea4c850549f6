/*
 * Keeps an unhandled-exception filter in place that writes a minidump beside the executable and
 * then hands the exception to the filter it replaced. Install and Uninstall share a counter: only
 * the first Install sets Filter, and only the last Uninstall tries to restore the previous filter,
 * leaving Filter in the chain when another filter was set after it. Filter writes a dump only
 * while the count is positive, then returns what the previous filter returns, or
 * EXCEPTION_EXECUTE_HANDLER when there was none.
 */
#include "platform/win32/CrashDumpWriter.h"

#include <dbghelp.h>

#include <cstdio>

namespace platform::win32 {

namespace {

using MiniDumpWriter = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                     PMINIDUMP_EXCEPTION_INFORMATION,
                                     PMINIDUMP_USER_STREAM_INFORMATION,
                                     PMINIDUMP_CALLBACK_INFORMATION);

constexpr auto kDumpType = MINIDUMP_TYPE(MiniDumpScanMemory | MiniDumpWithIndirectlyReferencedMemory);
constexpr DWORD kExecutablePathCharacters = 260;

}  // namespace

void CrashDumpWriter::Install() {
    // While Filter is still in the chain from an earlier round, installing again would overwrite
    // previous_ with the filter on top and lose the one below, so only the count grows.
    if (installations_++ > 0 || inChain_) return;
    previous_ = SetUnhandledExceptionFilter(&Filter);
    inChain_ = true;
}

void CrashDumpWriter::Uninstall() {
    if (installations_ <= 0 || --installations_ > 0) return;
    // The filter that was on top comes back; if it is not Filter, another one has been set since
    // and is put back on top below.
    const LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(previous_);
    if (current == &Filter) {
        inChain_ = false;
        previous_ = nullptr;
        return;
    }
    // A filter installed after the writer may pass exceptions on to it: the writer stays in
    // the chain, writing nothing, so that the filters below it are still reached.
    SetUnhandledExceptionFilter(current);
}

std::string CrashDumpWriter::DumpPathFor(const std::string& executable, const SYSTEMTIME& utc) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%4d%02d%02d_%02d%02d%02d.dmp", utc.wYear, utc.wMonth,
                  utc.wDay, utc.wHour, utc.wMinute, utc.wSecond);
    // The last four characters are dropped, so a path ending in "Host.exe" gives "Host" followed
    // by the stamp; a path shorter than four characters contributes nothing.
    const std::size_t kept = executable.size() >= 4 ? executable.size() - 4 : 0;
    return executable.substr(0, kept) + stamp;
}

LONG WINAPI CrashDumpWriter::Filter(EXCEPTION_POINTERS* exception) {
    // Once the count is back at zero, a writer left in the chain only passes exceptions on.
    if (installations_ > 0) WriteDump(exception);
    if (previous_) return previous_(exception);
    return EXCEPTION_EXECUTE_HANDLER;
}

void CrashDumpWriter::WriteDump(EXCEPTION_POINTERS* exception) {
    // The library is looked up only when a dump is about to be written.
    HMODULE dbghelp = LoadLibraryA("dbghelp");
    if (!dbghelp) return;
    const auto writeDump =
        reinterpret_cast<MiniDumpWriter>(reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
    if (!writeDump) return;

    // The buffer is one character longer than the size passed and starts zeroed, so a truncated
    // path still ends in a terminator.
    char executable[kExecutablePathCharacters + 1] = {};
    GetModuleFileNameA(GetModuleHandleA(nullptr), executable, kExecutablePathCharacters);
    SYSTEMTIME now;
    GetSystemTime(&now);
    const std::string dumpPath = DumpPathFor(executable, now);
    HANDLE file = CreateFileA(dumpPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;

    MINIDUMP_EXCEPTION_INFORMATION information{};
    information.ThreadId = GetCurrentThreadId();
    information.ExceptionPointers = exception;
    information.ClientPointers = FALSE;
    // Without exception pointers the dump is written with no exception record.
    writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, kDumpType,
              exception ? &information : nullptr, nullptr, nullptr);
    CloseHandle(file);
}

}  // namespace platform::win32
