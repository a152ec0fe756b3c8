/*
 * Converts in two passes: a first API call measures the result, a second fills a string of exactly
 * that size. Lengths are passed explicitly, so no terminator is counted in the result. When
 * measuring fails, the caller gets an empty string.
 */
#include "console/text/wide_text_win32.h"

#include <cstring>
#include <cwchar>

namespace hdrvue {

std::wstring widen(const char* text, std::size_t length) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered before the
  // call.
  if (length == 0) return std::wstring();
  const int size = static_cast<int>(length);
  const int wide_length = MultiByteToWideChar(CP_UTF8, 0, text, size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_length > 0 ? wide_length : 0), L'\0');
  if (wide_length > 0) MultiByteToWideChar(CP_UTF8, 0, text, size, wide.data(), wide_length);
  return wide;
}

std::wstring widen(const char* text) { return widen(text, std::strlen(text)); }

std::string narrow(const wchar_t* text) {
  const int length = static_cast<int>(std::wcslen(text));
  if (length == 0) return std::string();
  const int narrow_length = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(narrow_length > 0 ? narrow_length : 0), '\0');
  if (narrow_length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), narrow_length, nullptr, nullptr);
  }
  return result;
}

bool write_console(HANDLE console, const char* text, std::size_t length) {
  const std::wstring wide = widen(text, length);
  DWORD written = 0;
  // Both counts are in UTF-16 units, not bytes: "é" has length 2 but wide size 1.
  return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
         written == wide.size();
}

}  // namespace hdrvue
