#include "console/safe_text.h"

namespace hdrvue {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 character at `text` that is safe to show,
// or 0 if the bytes there are not one.
std::size_t safe_utf8_length(const unsigned char* text) {
  const unsigned char lead = text[0];
  std::size_t length;
  char32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // The terminating zero is not a continuation byte, so this never reads past it.
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(text[i])) return 0;
    code = (code << 6) | (text[i] & 0x3Fu);
  }
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length]) return 0;               // overlong form
  if (code < 0xA0) return 0;                           // C1 controls
  if (code >= 0xD800 && code <= 0xDFFF) return 0;      // surrogates
  if (code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

void upper_case(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

void make_terminal_safe(char* text) {
  auto* p = reinterpret_cast<unsigned char*>(text);
  while (*p != 0) {
    if (*p >= 0x20 && *p <= 0x7E) {
      ++p;
      continue;
    }
    const std::size_t length = safe_utf8_length(p);
    if (length == 0) {
      *p++ = '?';
    } else {
      p += length;
    }
  }
}

}  // namespace hdrvue
