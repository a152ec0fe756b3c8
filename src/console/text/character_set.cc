/*
 * Maps a locale or codeset name to one of three character sets, then rewrites or measures UTF-8
 * text for that set. Both name lookups end in the same comparison of a normalised name, where an
 * unrecognised name falls back to ASCII. Conversion and width must agree on one output byte, and
 * so one column, per character outside UTF-8.
 */
#include "console/text/character_set.h"

#include <cstring>

#include "console/text/safe_text.h"

namespace hdrvue {
namespace {

// `codeset` in capitals without '-' and '_', as far as it fits: "ISO88591".
void normalise(const char* codeset, std::size_t length, char (&out)[16]) {
  std::size_t n = 0;
  // The bound keeps one byte free for the terminator. A longer name is cut to 15 characters, which
  // cannot equal any of the shorter names compared.
  for (std::size_t i = 0; i < length && codeset[i] != '\0' && n + 1 < sizeof out; ++i) {
    const char c = codeset[i];
    if (c == '-' || c == '_') continue;
    out[n++] = upper_case_of(c);
  }
  out[n] = '\0';
}

CharacterSet character_set_of(const char* codeset, std::size_t length) {
  char name[16];
  normalise(codeset, length, name);
  if (std::strcmp(name, "UTF8") == 0) return CharacterSet::utf8;
  if (std::strcmp(name, "ISO88591") == 0 || std::strcmp(name, "LATIN1") == 0) {
    return CharacterSet::latin1;
  }
  return CharacterSet::ascii;
}

}  // namespace

bool character_set_of_locale_name(const char* name, CharacterSet& set) {
  if (name == nullptr || name[0] == '\0' || std::strcmp(name, "C") == 0 ||
      std::strcmp(name, "POSIX") == 0) {
    set = CharacterSet::utf8;
    return true;
  }
  // language[_territory][.codeset][@modifier]
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return false;
  const char* codeset = dot + 1;
  const char* at = std::strchr(codeset, '@');
  const std::size_t length =
      at != nullptr ? static_cast<std::size_t>(at - codeset) : std::strlen(codeset);
  // An empty codeset, as in "de_DE.@euro", tells nothing, and `set` stays untouched.
  if (length == 0) return false;
  set = character_set_of(codeset, length);
  return true;
}

CharacterSet character_set_named(const char* codeset) {
  return character_set_of(codeset, std::strlen(codeset));
}

std::size_t convert_to_character_set(char* text, std::size_t length, CharacterSet set) {
  if (set == CharacterSet::utf8) return length;
  const char* in = text;
  const char* const end = text + length;
  char* out = text;
  while (in < end) {
    const unsigned char byte = static_cast<unsigned char>(*in);
    if (byte < 0x80) {
      *out++ = *in++;
      continue;
    }
    // decode_utf8() stops at a zero byte; none lies inside a character.
    char32_t code = 0;
    const std::size_t taken = decode_utf8(in, code);
    // The decoder does not know `end`, so a character cut by `length` could complete from bytes
    // beyond it; its bytes become '?' singly.
    if (taken == 0 || in + taken > end) {
      *out++ = '?';
      ++in;
      continue;
    }
    // C3 A9 decodes to 0xE9 and shrinks to that byte; C2 85 gives 0x85, a C1 control, hence '?'.
    const bool in_latin1 = set == CharacterSet::latin1 && code >= 0xA0 && code <= 0xFF;
    *out++ = in_latin1 ? static_cast<char>(code) : '?';
    in += taken;
  }
  return static_cast<std::size_t>(out - text);
}

unsigned width_in_character_set(const char* text, CharacterSet set) {
  if (set == CharacterSet::utf8) return display_width(text);
  unsigned columns = 0;
  while (*text != '\0') {
    char32_t code = 0;
    const std::size_t taken = decode_utf8(text, code);
    // A malformed byte advances by one and counts one column, matching its '?'.
    text += taken != 0 ? taken : 1;
    ++columns;
  }
  return columns;
}

}  // namespace hdrvue
