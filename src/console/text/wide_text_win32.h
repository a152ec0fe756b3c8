// UTF-8 inside the program, UTF-16 at the Windows API.
#pragma once

#include <windows.h>

#include <string>

namespace hdrvue {

// `text` (UTF-8) as UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring widen(const char* text, std::size_t length);
std::wstring widen(const char* text);

// `text` (UTF-16) as UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(const wchar_t* text);

// Writes `length` bytes of UTF-8 text to the console screen `console` as
// characters. Returns false when not all of it was written.
bool write_console(HANDLE console, const char* text, std::size_t length);

}  // namespace hdrvue
