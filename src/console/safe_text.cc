#include "console/safe_text.h"

#include "console/char_width_table.h"

namespace hdrvue {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Characters that change how the rest of the line is laid out instead of
// standing for a letter: zero-width characters, bidirectional marks,
// embeddings, overrides and isolates, line and paragraph separators.
constexpr CodeRange kLayoutControls[] = {
    {0x061C, 0x061C}, {0x180E, 0x180E}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x2064}, {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
};

template <std::size_t N>
bool in_ranges(char32_t code, const CodeRange (&ranges)[N]) {
  std::size_t low = 0;
  std::size_t high = N;
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (code < ranges[middle].first) {
      high = middle;
    } else if (code > ranges[middle].last) {
      low = middle + 1;
    } else {
      return true;
    }
  }
  return false;
}

// Decodes the well-formed UTF-8 character at `text` into `code`. Returns its
// length in bytes, or 0 if the bytes there are not one.
std::size_t decode_utf8(const unsigned char* text, char32_t& code) {
  const unsigned char lead = text[0];
  std::size_t length;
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
  if (code < smallest[length]) return 0;           // overlong form
  if (code >= 0xD800 && code <= 0xDFFF) return 0;  // surrogates
  if (code > 0x10FFFF) return 0;
  return length;
}

// Length of the well-formed UTF-8 character at `text` that is safe to show,
// or 0 if the bytes there are not one.
std::size_t safe_utf8_length(const unsigned char* text) {
  char32_t code = 0;
  const std::size_t length = decode_utf8(text, code);
  if (code < 0xA0) return 0;  // C1 controls
  if (in_ranges(code, kLayoutControls)) return 0;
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

unsigned display_width(const char* text) {
  unsigned columns = 0;
  auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    if (*p < 0x80) {  // ASCII, most names
      ++columns;
      ++p;
      continue;
    }
    char32_t code = 0;
    std::size_t length = decode_utf8(p, code);
    unsigned width = 1;
    if (length == 0) {
      length = 1;  // a byte shown as '?'
    } else if (in_ranges(code, kZeroWidthRanges)) {
      width = 0;
    } else if (in_ranges(code, kWideRanges)) {
      width = 2;
    }
    columns += width;
    p += length;
  }
  return columns;
}

}  // namespace hdrvue
