#include "console/text/safe_text.h"

#include "console/text/char_width_table.h"

namespace hdrvue {
namespace {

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

// What a lead byte says of the well-formed character it begins: its length
// and the range its second byte must lie in. The narrowed ranges after E0,
// ED, F0 and F4 are what rule out overlong forms, surrogates and codes past
// U+10FFFF; every later byte is 0x80 to 0xBF.
struct Utf8Lead {
  std::size_t length;  // 0 for a byte that cannot lead
  unsigned char second_low;
  unsigned char second_high;
};

Utf8Lead utf8_lead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The number of bytes at `text`, up to `lead.length`, that follow the rules
// for a character begun by `lead`; the lead byte counts as one. The
// terminating zero breaks every rule, so this never reads past it.
std::size_t utf8_bytes_in_order(const unsigned char* text, const Utf8Lead& lead) {
  if (lead.length == 0) return 0;
  if (text[1] < lead.second_low || text[1] > lead.second_high) return 1;
  std::size_t i = 2;
  while (i < lead.length && (text[i] & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

void upper_case(char* text) {
  for (; *text != '\0'; ++text) *text = upper_case_of(*text);
}

void make_shown_name(char* name) {
  upper_case(name);
  make_terminal_safe(name);
}

std::size_t decode_utf8(const char* text, char32_t& code) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (p[0] < 0x80) {
    code = p[0];
    return p[0] != 0 ? 1 : 0;
  }
  const Utf8Lead lead = utf8_lead(p[0]);
  if (lead.length == 0 || utf8_bytes_in_order(p, lead) != lead.length) return 0;
  static constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  code = p[0] & kLeadBits[lead.length];
  for (std::size_t i = 1; i < lead.length; ++i) code = (code << 6) | (p[i] & 0x3Fu);
  return lead.length;
}

bool is_utf8_text(const char* text, bool last_may_be_cut) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  bool whole_character_seen = false;  // of two bytes or more
  while (*p != 0) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const Utf8Lead lead = utf8_lead(*p);
    const std::size_t in_order = utf8_bytes_in_order(p, lead);
    if (in_order == lead.length && in_order != 0) {
      p += in_order;
      whole_character_seen = true;
      continue;
    }
    // Cut short: the bytes in order run up to the end of the text. A lone
    // lead byte at the end is as likely a letter of a single-byte code page
    // (0xC4 is Ä in CP1252, Я in CP1251), so the text must show UTF-8
    // before it.
    return last_may_be_cut && whole_character_seen && in_order != 0 && p[in_order] == 0;
  }
  return true;
}

bool may_show(char32_t code) {
  if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return false;  // C0, DEL, C1
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return !in_ranges(code, kHidingRanges);
}

std::size_t shown_length(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (*p >= 0x20 && *p <= 0x7E) return 1;  // ASCII, most text
  char32_t code = 0;
  const std::size_t length = decode_utf8(text, code);
  return length != 0 && may_show(code) ? length : 0;
}

char* put_shown(char* out, char32_t code, std::size_t taken) {
  if (!may_show(code) || code > 0x10FFFF) {
    for (std::size_t i = 0; i < taken; ++i) *out++ = '?';
    return out;
  }
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

void make_terminal_safe(char* text) {
  while (*text != 0) {
    if (*text >= 0x20 && *text <= 0x7E) {  // ASCII, most text
      ++text;
      continue;
    }
    const std::size_t length = shown_length(text);
    if (length == 0) {
      *text++ = '?';
    } else {
      text += length;
    }
  }
}

unsigned display_width(const char* text) {
  unsigned columns = 0;
  while (*text != 0) {
    if (static_cast<unsigned char>(*text) < 0x80) {  // ASCII, most names, or a '?'
      ++columns;
      ++text;
      continue;
    }
    char32_t code = 0;
    std::size_t length = decode_utf8(text, code);
    unsigned width = 1;
    if (length == 0 || !may_show(code)) {
      length = 1;  // each byte shown as '?'
    } else if (in_ranges(code, kZeroWidthRanges)) {
      width = 0;
    } else if (in_ranges(code, kWideRanges)) {
      width = 2;
    }
    columns += width;
    text += length;
  }
  return columns;
}

}  // namespace hdrvue
