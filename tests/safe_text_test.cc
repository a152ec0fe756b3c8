#include "console/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace hdrvue {
namespace {

std::string safe(std::string text) {
  make_terminal_safe(text.data());
  return text;
}

TEST(MakeTerminalSafe, KeepsPrintableAsciiAndWellFormedUtf8) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"NAME_1 +-()", "NAME_1 +-()"},
      {"donn\xc3\xa9" "es.dbf", "donn\xc3\xa9" "es.dbf"},      // U+00E9
      {"\xc2\xa0", "\xc2\xa0"},                                // U+00A0, the first kept
      {"\xe2\x82\xac", "\xe2\x82\xac"},                        // U+20AC
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                // U+1F600
      {"\x1b]0;pwned\x07", "?]0;pwned?"},                      // window title
      {"\x1b[2J", "?[2J"},
      {"a\tb\rc\x7f", "a?b?c?"},                               // controls and DEL
      {"\xc2\x9b" "31m", "??31m"},                             // U+009B, the C1 CSI
      {"\xc2\x85", "??"},                                      // U+0085
      {"\x99\x81\xe9", "???"},                                 // DOS code-page bytes
      {"\xc0\xaf", "??"},                                      // overlong '/'
      {"\xe0\x80\xaf", "???"},                                 // overlong, three bytes
      {"\xed\xa0\x80", "???"},                                 // a surrogate
      {"\xf4\x90\x80\x80", "????"},                            // past U+10FFFF
      {"ab\xc3", "ab?"},                                       // cut short at the end
      {"\xe2\x82" "A", "??A"},                                 // cut short inside
      // Characters that would reorder or hide the rest of the line.
      {"AB\xe2\x80\xae" "CD", "AB???CD"},                       // U+202E right-to-left override
      {"\xe2\x80\x8b\xe2\x80\x8f", "??????"},                  // U+200B, U+200F
      {"\xe2\x81\xa6" "x\xe2\x81\xa9", "???x???"},              // U+2066 ... U+2069 isolate
      {"\xe2\x80\xa8\xe2\x80\xa9", "??????"},                  // line, paragraph separator
      {"\xd8\x9c\xe1\xa0\x8e", "?????"},                        // U+061C, U+180E
      {"\xef\xbb\xbf" "A\xef\xbf\xb9\xef\xbf\xbb", "???A??????"},  // U+FEFF, U+FFF9, U+FFFB
      {"\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xaf", "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xaf"},  // U+200A, U+2010, U+202F kept
      {"\xe2\x81\xa5\xe2\x81\xb0\xef\xbf\xbc", "\xe2\x81\xa5\xe2\x81\xb0\xef\xbf\xbc"},  // U+2065, U+2070, U+FFFC kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(safe(c.in), c.out);
  }
}

TEST(DisplayWidth, CountsColumnsAsATerminalShowsThem) {
  const struct {
    const char* text;
    unsigned columns;
  } cases[] = {
      {"", 0},
      {"AMOUNT", 6},
      {"MENGE_\xc3\x84", 7},                      // U+00C4: two bytes, one column
      {"\xc3\x84\xc3\x96\xc3\x9c", 3},
      {"\xd0\x98\xd0\x9c\xd0\xaf", 3},             // Cyrillic
      {"e\xcc\x81", 1},                           // U+0301 combining acute: no column
      {"\xe2\x83\x9d", 0},                        // U+20DD, an enclosing mark (Me)
      {"\xe5\x90\x8d\xe5\x89\x8d", 4},             // CJK ideographs: two each
      {"\xed\x95\x9c", 2},                        // a Hangul syllable
      {"\xef\xbc\xa1", 2},                        // U+FF21 fullwidth A
      {"\xf0\xa0\x80\x80", 2},                    // U+20000, CJK extension B
      {"\xe3\x81\x80", 1},                        // U+3040, unassigned in a wide block
      {"\xcd\xb8", 1},                            // U+0378, unassigned
      {"\xef\xbd\xa1", 1},                        // U+FF61 halfwidth full stop
      {"\xf0\x9f\x98\x80", 2},                    // U+1F600, an emoji
      {"a?b", 3},
      {"\xe5\x90", 2},                            // a cut character: one '?' per byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(display_width(c.text), c.columns);
  }
}

TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
  std::string text = "c:\\data\\names.ntx \xc3\xa9z{}`@";
  upper_case(text.data());
  EXPECT_EQ(text, "C:\\DATA\\NAMES.NTX \xc3\xa9Z{}`@");
}

}  // namespace
}  // namespace hdrvue
