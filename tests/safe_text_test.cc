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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(safe(c.in), c.out);
  }
}

TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
  std::string text = "c:\\data\\names.ntx \xc3\xa9z{}`@";
  upper_case(text.data());
  EXPECT_EQ(text, "C:\\DATA\\NAMES.NTX \xc3\xa9Z{}`@");
}

}  // namespace
}  // namespace hdrvue
