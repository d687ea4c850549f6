/*
 * Implements the platform file functions with wide-character Windows calls, converting UTF-8 paths
 * with Widen and Narrow. ReadWholeFile reads a regular disk file of at most kLargestFileRead
 * bytes. WriteFileReplacing writes a temporary file beside the target and moves it over the
 * target, except that an existing file with more than one hard link is overwritten in place.
 * Failures return false and, when a reason string is given, fill it with a fixed sentence or the
 * system's text for the error code; the folder functions ignore errors such as folders that
 * already exist.
 */
#include "platform/FileSystem.h"

#include "platform/win32/WideText.h"

#include <windows.h>
#include <shlobj.h>

#include <atomic>

namespace platform {

namespace {

using win32::Narrow;
using win32::Widen;

bool Fail(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
    return false;
}

// The system's own sentence for an error code, in English where the system has it.
bool FailWithError(std::string* reason, DWORD error) {
    // Without a reason string there is nothing to fill, so the message is not looked up.
    if (!reason) return false;
    wchar_t* text = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                        FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0) {
        // When no English text exists, language 0 lets the system choose its own.
        length = FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0,
                                nullptr);
    }
    std::wstring sentence = length > 0 && text ? std::wstring(text, length) : std::wstring();
    if (text) LocalFree(text);
    // Trailing line breaks, spaces and periods are removed, so "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!sentence.empty() && (sentence.back() == L'\r' || sentence.back() == L'\n' ||
                                 sentence.back() == L' ' || sentence.back() == L'.')) {
        sentence.pop_back();
    }
    *reason = sentence.empty() ? "Windows error " + std::to_string(error) : Narrow(sentence);
    return false;
}

std::wstring TemporaryPathBeside(const std::wstring& path) {
    static std::atomic<unsigned> counter{0};
    // The process id and the counter keep names distinct between processes and between calls in
    // one process, so CREATE_NEW does not collide with another writer's file.
    return path + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter++);
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Only INVALID_HANDLE_VALUE, CreateFileW's failure value, counts as invalid.
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    // Closing twice is harmless: the handle is marked invalid after the first close, so the
    // destructor does nothing after an explicit Close and its result can still be checked.
    bool Close() {
        if (!Valid()) return true;
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool WriteAll(HANDLE file, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // Each WriteFile call takes at most 0x40000000 bytes because its count is a DWORD; a call
        // that writes nothing is taken as a failure so the loop cannot stall.
        const DWORD piece = size > 0x40000000 ? 0x40000000 : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(file, data, piece, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// A symbolic link leads to the file it names; any other path is its own target.
std::wstring TargetOf(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A path that cannot be inspected, or that is not a reparse point, is returned unchanged.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return path;
    }
    // Access 0 opens the file only to ask for its name, and the backup flag lets the same call
    // open folders.
    Handle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) return path;
    std::wstring final(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file.Get(), final.data(), DWORD(final.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // A result of zero, or one as long as the buffer, means the name could not be had, and the
    // path is used unchanged.
    if (length == 0 || length >= final.size()) return path;
    final.resize(length);
    return final;
}

// The file keeps its identity (and so every hard link to it shows the new contents).
bool WriteInPlace(const std::wstring& target, const std::uint8_t* data, std::size_t size,
                  std::string* reason) {
    Handle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return FailWithError(reason, GetLastError());
    // SetEndOfFile cuts off the old bytes beyond the new contents when the file was longer.
    if (!WriteAll(file.Get(), data, size) || !SetEndOfFile(file.Get())) {
        return FailWithError(reason, GetLastError());
    }
    if (!file.Close()) return FailWithError(reason, GetLastError());
    return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                   std::string* reason) {
    Handle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return FailWithError(reason, GetLastError());
    // Pipes, consoles and devices are refused before their size is asked for.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) return Fail(reason, "It is not a regular file");
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.Get(), &information)) {
        return FailWithError(reason, GetLastError());
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return Fail(reason, "It is not a regular file");
    }
    const unsigned long long size =
        (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) |
        information.nFileSizeLow;
    // The size is checked before reading and checked again in the loop, where bytes read count, so
    // a file that grows while being read is still refused past the limit.
    if (size > kLargestFileRead) return Fail(reason, "It is larger than 1 MiB");
    bytes.clear();
    bytes.reserve(std::size_t(size));
    std::uint8_t buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            return FailWithError(reason, GetLastError());
        }
        if (got == 0) break;
        if (bytes.size() + got > kLargestFileRead) return Fail(reason, "It is larger than 1 MiB");
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return true;
}

bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size,
                        std::string* reason) {
    if (path.empty()) return Fail(reason, "No file name was given");
    const std::wstring target = TargetOf(Widen(path));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A target that does not exist yet skips straight to the temporary-file path.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(reason, "It is a folder");
        if (attributes & FILE_ATTRIBUTE_READONLY) return Fail(reason, "The file is read-only");
        Handle existing(CreateFileW(target.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        BY_HANDLE_FILE_INFORMATION information{};
        // When the file cannot be opened or queried, it is replaced through the temporary file
        // like a file with one link.
        if (existing.Valid() && GetFileInformationByHandle(existing.Get(), &information) &&
            information.nNumberOfLinks > 1) {
            // The query handle is closed before the file is opened again for writing.
            existing.Close();
            return WriteInPlace(target, data, size, reason);
        }
    }

    const std::wstring temporary = TemporaryPathBeside(target);
    // Share mode 0 and CREATE_NEW keep other openers out of the temporary file and refuse to reuse
    // an existing name.
    Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return FailWithError(reason, GetLastError());
    DWORD error = 0;
    if (!WriteAll(file.Get(), data, size)) error = GetLastError();
    // The first error is kept, so a failed write is not hidden by a later failure to close.
    if (!file.Close() && error == 0) error = GetLastError();
    // MOVEFILE_WRITE_THROUGH returns only after the move has been flushed to disk.
    if (error == 0 && !MoveFileExW(temporary.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error != 0) {
        // On any failure the temporary file is removed and the target is left as it was.
        DeleteFileW(temporary.c_str());
        return FailWithError(reason, error);
    }
    return true;
}

void CreateFolder(const std::string& path) { CreateDirectoryW(Widen(path).c_str(), nullptr); }

void CreateFoldersForUser(const std::string& path) {
    const std::wstring wide = Widen(path);
    // The search starts at 1 so a leading separator is not taken as an empty folder; "C:\\a\\b"
    // tries "C:" (skipped for its colon), then "C:\\a", then the whole path.
    for (std::size_t end = wide.find_first_of(L"\\/", 1);; end = wide.find_first_of(L"\\/", end + 1)) {
        const std::wstring folder = wide.substr(0, end);
        if (!folder.empty() && folder.back() != L':') CreateDirectoryW(folder.c_str(), nullptr);
        if (end == std::wstring::npos) break;
    }
}

std::string LocalAppDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder))) return {};
    std::string utf8 = Narrow(folder);
    // The UTF-8 path is cut to 256 bytes.
    if (utf8.size() > 256) utf8.resize(256);
    return utf8;
}

void SleepMilliseconds(int milliseconds) { Sleep(DWORD(milliseconds)); }

}  // namespace platform
