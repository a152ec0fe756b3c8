#include "console/text/safe_text.h"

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

TEST(MakeTerminalSafe, CharactersThatHideBecomeAQuestionMarkPerByte) {
  const struct {
    const char* what;
    const char* in;
    const char* out;
  } cases[] = {
      {"U+E0001 language tag", "A\xf3\xa0\x80\x81" "B", "A????B"},
      {"U+E0020 tag space", "\xf3\xa0\x80\xa0", "????"},
      {"U+E0041 tag A", "\xf3\xa0\x81\x81", "????"},
      {"U+E007F cancel tag", "\xf3\xa0\x81\xbf", "????"},
      {"U+00AD soft hyphen", "AB\xc2\xad" "CD", "AB??CD"},
      {"U+1D173 musical begin beam", "\xf0\x9d\x85\xb3", "????"},
      {"U+1D17A musical end phrase", "\xf0\x9d\x85\xba", "????"},
      {"U+115F Hangul choseong filler", "\xe1\x85\x9f", "???"},
      {"U+1160 Hangul jungseong filler", "\xe1\x85\xa0", "???"},
      {"U+3164 Hangul filler", "\xe3\x85\xa4", "???"},
      {"U+FFA0 halfwidth Hangul filler", "\xef\xbe\xa0", "???"},
      {"U+0600 Arabic number sign", "\xd8\x80", "??"},
      {"U+200D zero-width joiner", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9",
       "\xf0\x9f\x91\xa8???\xf0\x9f\x91\xa9"},
      // Neighbours that stand for something and stay.
      {"U+E0000 and U+E0080, unassigned", "\xf3\xa0\x80\x80\xf3\xa0\x82\x80",
       "\xf3\xa0\x80\x80\xf3\xa0\x82\x80"},
      {"U+00AC and U+00AE", "\xc2\xac\xc2\xae", "\xc2\xac\xc2\xae"},
      {"U+1D172 and U+1D17B, musical symbols", "\xf0\x9d\x85\xb2\xf0\x9d\x85\xbb",
       "\xf0\x9d\x85\xb2\xf0\x9d\x85\xbb"},
      {"U+115E, U+1161 Hangul jamo", "\xe1\x85\x9e\xe1\x85\xa1", "\xe1\x85\x9e\xe1\x85\xa1"},
      {"U+3165, U+FFA1 Hangul letters", "\xe3\x85\xa5\xef\xbe\xa1", "\xe3\x85\xa5\xef\xbe\xa1"},
      {"letters", "Stra\xc3\x9f" "e", "Stra\xc3\x9f" "e"},
      {"Greek and Cyrillic", "\xce\xb1\xd0\x96", "\xce\xb1\xd0\x96"},
      {"CJK", "\xe5\x90\x8d\xe5\xad\x97\xed\x95\x9c", "\xe5\x90\x8d\xe5\xad\x97\xed\x95\x9c"},
      {"halfwidth katakana", "\xef\xbd\xb1", "\xef\xbd\xb1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(safe(c.in), c.out);
  }
}

TEST(ShownLength, OnlyCharactersThatMayBeShown) {
  const struct {
    const char* text;
    std::size_t length;
  } cases[] = {
      {"A", 1},      {"~", 1},       {" ", 1},   {"\n", 0},    {"\x7f", 0},
      {"", 0},       {"\xc3\xa9x", 2}, {"\xc2\x9b", 0}, {"\xe2\x80\x8e", 0},  // U+200E
      {"\xe5\x90\x8d", 3},  {"\xe5\x90", 0},  {"\xf0\x9f\x98\x80", 4},
      {"\xf3\xa0\x80\x81", 0},                                           // U+E0001
      {"\xc0\x80", 0},   {"\xed\xbf\xbf", 0}, {"\x80", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shown_length(c.text), c.length);
  }
}

TEST(IsUtf8Text, ALastCharacterCutShortPassesOnlyWhenAllowed) {
  const struct {
    const char* text;
    bool whole;
    bool cut;
  } cases[] = {
      {"", true, true},
      {"ABC", true, true},
      {"CAF\xc3\x89", true, true},
      // Cut at the end, with no whole character of two bytes or more
      // before: as likely a single-byte code page ("CAF\xc9" is CP1252 CAFÉ).
      {"CAF\xc9", false, false},
      {"ABCDEFGHI\xc3", false, false},
      {"ABCDEFGH\xe5\x90", false, false},
      // The same after a whole character: UTF-8, cut where a writer cut it.
      {"\xc3\x89" "BCDEFGH\xc3", false, true},
      {"\xc3\x89" "BCDEF\xe5\x90", false, true},
      {"\xc3\x89" "BCDE\xf0\x9f\x98", false, true},
      {"\xc3\x89" "BCDEFGH\xe0", false, true},
      {"\xc3\x89" "BCDEF\xe0\x80", false, false},  // no character starts E0 80
      {"\xc3\x89" "BCDEF\xed\xa0", false, false},  // a surrogate would follow
      {"\xc3\x89" "BCDEF\xf4\x90", false, false},  // past U+10FFFF
      {"ABCDEFGH\xc3" "A", false, false},   // cut inside, not at the end
      {"ABCDEFGHI\x80", false, false},     // a continuation byte cannot lead
      {"ABCDEFGHI\xf5", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_utf8_text(c.text, false), c.whole);
    EXPECT_EQ(is_utf8_text(c.text, true), c.cut);
  }
}

TEST(PutShown, WritesUtf8OrAQuestionMarkForEachByteTaken) {
  const struct {
    char32_t code;
    std::size_t taken;
    const char* out;
  } cases[] = {
      {U'A', 1, "A"},
      {0xE9, 1, "\xc3\xa9"},
      {0x4E00, 2, "\xe4\xb8\x80"},
      {0xFF71, 1, "\xef\xbd\xb1"},
      {0x1F600, 1, "\xf0\x9f\x98\x80"},
      {0x1B, 1, "?"},
      {0x7F, 1, "?"},
      {0x80, 1, "?"},     // a C1 control decoded from one byte
      {0x200E, 1, "?"},   // a left-to-right mark decoded from one byte
      {0x3164, 2, "??"},  // a Hangul filler decoded from a pair
      {0xAD, 2, "??"},
      {0xD800, 1, "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code));
    char out[8] = {};
    const char* end = put_shown(out, c.code, c.taken);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)), c.out);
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
      // Shown as '?', one column for each byte.
      {"\xe1\x85\x9f", 3},                        // U+115F, a wide filler
      {"\xe3\x85\xa4", 3},                        // U+3164, a wide filler
      {"\xef\xbe\xa0", 3},                        // U+FFA0
      {"\xc2\xad", 2},                            // U+00AD soft hyphen
      {"\xc2\x85", 2},                            // U+0085, a C1 control
      {"A\xe2\x80\x8b" "B", 5},                   // U+200B zero-width space
      {"\xf3\xa0\x80\x81", 4},                    // U+E0001
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(display_width(c.text), c.columns);
    // The columns are those of the text as it is shown.
    EXPECT_EQ(display_width(safe(c.text).c_str()), c.columns);
  }
}

TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
  std::string text = "c:\\data\\names.ntx \xc3\xa9z{}`@";
  upper_case(text.data());
  EXPECT_EQ(text, "C:\\DATA\\NAMES.NTX \xc3\xa9Z{}`@");
}

}  // namespace
}  // namespace hdrvue
