// Shows what the text rules make of inputs that tests/code_page_check.py
// sends, so that the script can hold them against Python's codecs and
// Unicode data.
//
//   text_probe names MARK   reads names, one a line in hex, and writes each
//                           name as show_field_name() shows it under the
//                           language driver mark MARK, in hex
//   text_probe hidden       writes the ranges of code points, in hex, that
//                           make_terminal_safe() turns into '?' when they
//                           come as well-formed UTF-8
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/text/safe_text.h"
#include "table/field_name.h"

namespace {

using namespace hdrvue;

int from_hex(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

int show_names(unsigned mark) {
  const CodePage* page = code_page_of_mark(static_cast<std::uint8_t>(mark));
  char line[64];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    char name[11] = {};
    std::size_t length = 0;
    for (const char* p = line; from_hex(p[0]) >= 0 && from_hex(p[1]) >= 0 && length < 10; p += 2) {
      name[length++] = static_cast<char>(from_hex(p[0]) * 16 + from_hex(p[1]));
    }
    char shown[kShownNameBufferSize];
    std::memset(shown, 'X', sizeof shown);
    show_field_name(name, page, shown);
    if (std::memchr(shown, 0, sizeof shown) == nullptr) return 2;
    for (const char* p = shown; *p != 0; ++p) std::printf("%02x", static_cast<unsigned char>(*p));
    std::printf("\n");
  }
  return 0;
}

// The UTF-8 of `code`, which is no surrogate.
std::string utf8(char32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

int show_hidden() {
  bool inside = false;
  for (char32_t code = 1; code <= 0x110000; ++code) {
    bool hidden = false;
    if (code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
      std::string text = utf8(code);
      make_terminal_safe(text.data());
      hidden = text != utf8(code);
      if (hidden && text != std::string(text.size(), '?')) return 2;
    }
    if (hidden && !inside) std::printf("%x", static_cast<unsigned>(code));
    if (!hidden && inside) std::printf(" %x\n", static_cast<unsigned>(code - 1));
    inside = hidden;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "names") == 0) return show_names(std::strtoul(argv[2], nullptr, 0));
  if (argc == 2 && std::strcmp(argv[1], "hidden") == 0) return show_hidden();
  std::fprintf(stderr, "usage: text_probe names MARK | text_probe hidden\n");
  return 2;
}
