#pragma once

#include <string>

// Texts inside the system are UTF-8; the wide-character Win32 calls take UTF-16.
namespace platform::win32 {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
std::string Narrow(const wchar_t* wide);

}  // namespace platform::win32
