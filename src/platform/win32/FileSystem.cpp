#include "platform/FileSystem.h"

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string utf8(size_t(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring TemporaryPathBeside(const std::wstring& path) {
    static std::atomic<unsigned> counter{0};
    return path + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter++);
}
}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    FILE* file = _wfopen(Widen(path).c_str(), L"rb");
    if (!file) return false;
    bytes.clear();
    std::uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (path.empty()) return false;
    const std::wstring target = Widen(path);
    const std::wstring temporary = TemporaryPathBeside(target);
    FILE* file = _wfopen(temporary.c_str(), L"wb");
    if (!file) return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    ok = (std::fflush(file) == 0) && ok;
    ok = (std::fclose(file) == 0) && ok;
    if (ok) {
        ok = MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

void CreateFolder(const std::string& path) { CreateDirectoryW(Widen(path).c_str(), nullptr); }

std::string LocalAppDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder))) return {};
    std::string utf8 = Narrow(folder);
    if (utf8.size() > 256) utf8.resize(256);
    return utf8;
}

void SleepMilliseconds(int milliseconds) { Sleep(DWORD(milliseconds)); }

}  // namespace platform
