#include "table/field_name.h"

#include <cstring>

#include "console/text/safe_text.h"
#include "table/code_page.h"

namespace hdrvue {
namespace {

// The character of the lead byte `lead` and the trail byte `trail` in a
// double-byte code page, or 0 where the code page has none.
char16_t pair_character(const CodePage& page, unsigned char lead, unsigned char trail) {
  const PairRow& row = pair_rows(page)[lead - 0x80];
  if (trail < row.first || trail > row.last) return 0;
  return pair_characters(page)[row.start + (trail - row.first)];
}

void show_in_single_byte_page(const unsigned char* name, const CodePage& page, char* shown) {
  const char16_t* const high = lone_characters(page);
  for (; *name != 0; ++name) {
    const char32_t code = *name < 0x80 ? *name : high[*name - 0x80];
    if (code == 0) {
      *shown++ = '?';  // a byte the code page leaves undefined
    } else {
      shown = put_shown(shown, code, 1);
    }
  }
  *shown = '\0';
}

void show_in_double_byte_page(const unsigned char* name, const CodePage& page, char* shown) {
  const char16_t* const high = lone_characters(page);
  while (*name != 0) {
    if (*name < 0x80) {
      shown = put_shown(shown, *name, 1);
      ++name;
      continue;
    }
    if (const char16_t alone = high[*name - 0x80]; alone != 0) {
      shown = put_shown(shown, alone, 1);
      ++name;
      continue;
    }
    // The terminating zero is no trail byte in any code page, so a lead
    // byte cut off from its trail byte by the end of the name finds no
    // character here.
    if (const char16_t pair = name[1] != 0 ? pair_character(page, name[0], name[1]) : 0; pair != 0) {
      shown = put_shown(shown, pair, 2);
      name += 2;
      continue;
    }
    *shown++ = '?';
    ++name;
  }
  *shown = '\0';
}

bool is_ascii(const char* text) {
  for (; *text != '\0'; ++text) {
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  }
  return true;
}

}  // namespace

const CodePage* code_page_of_mark(std::uint8_t mark) {
  const unsigned page = kPageOfMark[mark];
  return page != 0 ? &kCodePages[page - 1] : nullptr;
}

const CodePage* code_page_of_table(const std::uint8_t* header, std::uint16_t header_length) {
  if (header_length <= kLanguageDriverOffset) return nullptr;
  return code_page_of_mark(header[kLanguageDriverOffset]);
}

void show_field_name(const char (&name)[kFieldNameBufferSize], const CodePage* page,
                     char* shown) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name);
  // With no code page, in ASCII (most names), or in UTF-8 under a
  // single-byte code page: the bytes as they are, made terminal safe. A
  // name of the longest length may end in a cut UTF-8 character, as
  // writers cut UTF-8 names to fit.
  if (page == nullptr || is_ascii(name) ||
      (page->rows == 0 && is_utf8_text(name, std::strlen(name) == kFieldNameLength))) {
    std::memcpy(shown, name, kFieldNameBufferSize);
    make_terminal_safe(shown);
  } else if (page->rows == 0) {
    show_in_single_byte_page(bytes, *page, shown);
  } else {
    show_in_double_byte_page(bytes, *page, shown);
  }
}

}  // namespace hdrvue
