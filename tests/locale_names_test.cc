// The character sets of glibc's locales whose names carry none, for a C
// library that cannot tell them.
#include <gtest/gtest.h>

#include <string>

#include "console/text/locale_names.h"

namespace hdrvue::testing {
namespace {

TEST(GlibcCharacterSet, OfANameWithoutOne) {
  const struct {
    const char* name;
    const char* set;  // nullptr: none, the C library's answer stands
  } cases[] = {
      {"de_DE", "ISO-8859-1"},
      {"de_DE@euro", "ISO-8859-15"},
      {"ru_RU", "ISO-8859-5"},
      {"en_US", "ISO-8859-1"},
      {"zh_TW", "BIG5"},
      {"th_TH", "TIS-620"},
      // Aliases, in any case: glibc lists ja_JP and ko_KR only with a
      // character set, and its alias ja_JP names ja_JP.eucJP.
      {"ja_JP", "EUC-JP"},
      {"ko_KR", "EUC-KR"},
      {"german", "ISO-8859-1"},
      {"GERMAN", "ISO-8859-1"},
      {"Ja_jp", "EUC-JP"},
      {"russian", "KOI8-R"},
      // A locale's name is compared as it is.
      {"DE_de", nullptr},
      {"de_de", nullptr},
      // UTF-8 locales, names with a character set, names glibc has not.
      {"hi_IN", nullptr},
      {"de_DE.UTF-8", nullptr},
      {"de_DE.ISO-8859-1", nullptr},
      {"xx_YY", nullptr},
      {"de_D", nullptr},
      {"de_DE@eur", nullptr},
      {"germa", nullptr},
      {"germans", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* set = glibc_character_set_of(c.name);
    if (c.set == nullptr) {
      EXPECT_EQ(set, nullptr) << set;
    } else {
      ASSERT_NE(set, nullptr);
      EXPECT_EQ(std::string(set), c.set);
    }
  }
}

}  // namespace
}  // namespace hdrvue::testing
