// UTF-8 inside the program, UTF-16 at the Windows API.
#pragma once

#include <string>

namespace hdrvue {

// `text` (UTF-8) as UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring widen(const char* text, std::size_t length);
std::wstring widen(const char* text);

// `text` (UTF-16) as UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(const wchar_t* text);

}  // namespace hdrvue
