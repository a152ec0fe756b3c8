#include "console/format_text.h"

#include <climits>
#include <cstring>

namespace hdrvue {
namespace {

// The digits of `value`, written backwards from `end`; returns where they
// start.
char* decimal_digits(unsigned value, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

}  // namespace

int format_text(char* out, std::size_t size, const char* format, va_list args) {
  if (size == 0 || size - 1 > INT_MAX) return -1;
  char* at = out;
  char* const end = out + (size - 1);  // the last byte is the zero's
  const char* f = format;
  for (;;) {
    // The text up to the next conversion, in one piece: the C library finds
    // the '%' many bytes at a time.
    const char* const percent = std::strchr(f, '%');
    const std::size_t run = percent != nullptr ? static_cast<std::size_t>(percent - f) : std::strlen(f);
    if (static_cast<std::size_t>(end - at) < run) return -1;
    std::memcpy(at, f, run);
    at += run;
    if (percent == nullptr) break;
    f = percent + 1;
    if (*f == '%') {
      if (at == end) return -1;
      *at++ = '%';
      ++f;
      continue;
    }
    bool left = false;
    while (*f == '-') {
      left = true;
      ++f;
    }
    std::size_t width = 0;
    if (*f == '*') {
      // A negative width is the flag '-' and its magnitude, as in printf.
      const int given = va_arg(args, int);
      if (given < 0) left = true;
      width = given < 0 ? 0u - static_cast<unsigned>(given) : static_cast<unsigned>(given);
      ++f;
    } else {
      if (*f == '0') return -1;  // the flag '0': padding with zeros
      while (*f >= '0' && *f <= '9') {
        width = width * 10 + static_cast<std::size_t>(*f - '0');
        if (width >= size) return -1;  // it could not fit
        ++f;
      }
    }
    char digits[3 * sizeof(unsigned) + 1];
    char* const digits_end = digits + sizeof digits;
    const char* text = nullptr;
    std::size_t length = 0;
    switch (*f) {
      case 's':
        text = va_arg(args, const char*);
        if (text == nullptr) return -1;  // glibc's "(null)" is the C library's to show
        length = std::strlen(text);
        break;
      case 'u':
        text = decimal_digits(va_arg(args, unsigned), digits_end);
        length = static_cast<std::size_t>(digits_end - text);
        break;
      case 'd': {
        const int value = va_arg(args, int);
        char* start = decimal_digits(
            value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value),
            digits_end);
        if (value < 0) *--start = '-';
        text = start;
        length = static_cast<std::size_t>(digits_end - start);
        break;
      }
      default:
        return -1;
    }
    const std::size_t padding = width > length ? width - length : 0;
    if (static_cast<std::size_t>(end - at) < length + padding) return -1;
    if (!left) {
      std::memset(at, ' ', padding);
      at += padding;
    }
    std::memcpy(at, text, length);
    at += length;
    if (left) {
      std::memset(at, ' ', padding);
      at += padding;
    }
    ++f;
  }
  *at = '\0';
  return static_cast<int>(at - out);
}

}  // namespace hdrvue
