// Texts taken from a file or from the command line, made fit for a terminal.
//
// The rule for every such text: a byte is shown as it is only if it is
// printable ASCII (0x20 to 0x7E) or belongs to a well-formed UTF-8 character
// that may be shown (see may_show()). Everything else becomes '?', one for
// each byte, so that no byte from a file can steer the terminal or hide.
#pragma once

#include <cstddef>

namespace hdrvue {

// `ch` with the 26 letters a to z upper-cased, as DOS upper-cases names;
// every other byte as it is. The one upper-casing of the program: names,
// key expressions, character set names, the DOS device names.
constexpr char upper_case_of(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Upper-cases `text` in place, up to the terminating zero, with
// upper_case_of().
void upper_case(char* text);

// Makes `name`, a file name as typed, what the reports and error messages show
// for it, in place: upper-cased, then made terminal safe. Its letters stay
// where they were, so it still tells a table from an index.
void make_shown_name(char* name);

// Decodes the well-formed UTF-8 character at `text`, which ends at a zero
// byte, into `code`. Returns its length in bytes, or 0 if the bytes there
// are not one: a byte that cannot lead, a missing continuation byte, an
// overlong form, a surrogate or a code past U+10FFFF.
std::size_t decode_utf8(const char* text, char32_t& code);

// True when all of `text` up to its terminating zero is well-formed UTF-8.
// With `last_may_be_cut`, a last character cut short also passes (bytes
// that begin a well-formed character but stop before its end), where the
// text holds a whole character of two or more bytes before it.
bool is_utf8_text(const char* text, bool last_may_be_cut);

// True for a character that may reach the terminal as it is: anything but
// a control (C0, DEL, the C1 range U+0080 to U+009F), a surrogate, and the
// characters that hide or move the text around them instead of standing for
// a letter (Unicode 14.0 general category Cf, such as zero-width characters,
// bidirectional marks and overrides, the soft hyphen and tag characters; Zl
// and Zp, the line and paragraph separators; and the Hangul fillers U+115F,
// U+1160, U+3164 and U+FFA0, which print as blanks).
bool may_show(char32_t code);

// The number of bytes at `text` (which ends at a zero byte) that form one
// character that may be shown as it is: 1 for printable ASCII, the length of
// a well-formed UTF-8 character for which may_show() holds, and 0 for a
// byte that is shown as '?'.
std::size_t shown_length(const char* text);

// Writes `code` at `out` as UTF-8 if may_show(code), otherwise `taken` '?'
// (one for each byte the character took where it was read). Returns the
// position after what it wrote, which is at most 4 bytes or `taken` bytes
// on. Writes no terminating zero.
char* put_shown(char* out, char32_t code, std::size_t taken);

// Replaces, in place, every byte that the rule above does not let through
// with '?'. The text keeps its length in bytes.
void make_terminal_safe(char* text);

// The number of terminal columns `text` fills once made safe: one for each
// byte shown as '?', and for each character that may be shown one column,
// two for an East Asian wide or fullwidth character, none for a combining
// mark (Unicode 14.0).
unsigned display_width(const char* text);

}  // namespace hdrvue
