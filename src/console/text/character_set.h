// The character set that the user's locale names, and the program's text
// (UTF-8) written in it.
//
// A terminal of an 8-bit character set takes the bytes 0x80 to 0x9F as C1
// controls: 0x9B starts a control sequence, 0x9F one that swallows what
// follows. Text in UTF-8, whose trail bytes lie there, must never reach
// such a terminal as it is.
#pragma once

#include <cstddef>

namespace hdrvue {

enum class CharacterSet {
  utf8,    // written as it is
  latin1,  // ISO 8859-1: U+00A0 to U+00FF as their bytes, every other character outside ASCII '?'
  ascii,   // any other set: each character outside ASCII '?'
};

// The character set of the locale named `name` (a value of LC_ALL, LC_CTYPE
// or LANG, such as "de_DE.ISO-8859-1" or "ru_RU.KOI8-R"), told from its
// name alone. Returns false when the name does not tell: no character set
// after a dot, and not one of the locales that keep UTF-8 (nothing set, "C",
// "POSIX"). The C and POSIX locales keep UTF-8: with LANG unset on a UTF-8
// terminal, that is what is wanted.
bool character_set_of_locale_name(const char* name, CharacterSet& set);

// The set called `codeset` (as nl_langinfo(CODESET) names it: "UTF-8",
// "ISO-8859-1", "KOI8-R", "ANSI_X3.4-1968"). Case, '-' and '_' do not
// matter.
CharacterSet character_set_named(const char* codeset);

// The character set that the user's locale names, read from the
// environment and the system once, on the first call: locale_posix.cc,
// locale_win32.cc.
CharacterSet locale_character_set();

// Rewrites `text` (`length` bytes of UTF-8) in place in `set` and returns
// its new length, which is never more: no character takes more bytes in
// any set than in UTF-8. Outside UTF-8 a byte that is not part of a
// well-formed character becomes '?', and no byte of 0x80 or more is left
// that `set` cannot show, never one from 0x80 to 0x9F.
std::size_t convert_to_character_set(char* text, std::size_t length, CharacterSet set);

// The terminal columns `text` (made terminal safe, see safe_text.h) takes
// once written in `set`: its display width in UTF-8, one column a character
// in the others.
unsigned width_in_character_set(const char* text, CharacterSet set);

}  // namespace hdrvue
