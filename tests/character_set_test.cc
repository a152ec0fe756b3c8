// The program's UTF-8 written in the character set of the user's locale.
#include <gtest/gtest.h>

#include <string>

#include "console/text/character_set.h"

namespace hdrvue::testing {
namespace {

// Checks how UTF-8 text reaches the user's terminal: a set is picked from a locale or codeset
// name, text is converted to it in place, and the columns it then takes are counted. An unset,
// empty, C or POSIX locale counts as UTF-8, while a codeset that is neither UTF-8 nor ISO 8859-1
// falls back to ASCII. The tests share no state.
TEST(CharacterSet, ToldByTheLocalesName) {
  const struct {
    const char* name;
    bool told;
    CharacterSet set;
  } cases[] = {
      {nullptr, true, CharacterSet::utf8},
      {"", true, CharacterSet::utf8},
      {"C", true, CharacterSet::utf8},
      {"POSIX", true, CharacterSet::utf8},
      {"C.UTF-8", true, CharacterSet::utf8},
      {"en_US.utf8", true, CharacterSet::utf8},
      {"de_DE.ISO-8859-1", true, CharacterSet::latin1},
      {"de_DE.iso88591@euro", true, CharacterSet::latin1},
      {"fr_FR.ISO_8859-1", true, CharacterSet::latin1},
      {"de_DE.ISO-8859-15", true, CharacterSet::ascii},
      {"ru_RU.KOI8-R", true, CharacterSet::ascii},
      {"ja_JP.eucJP", true, CharacterSet::ascii},
      {"en_US", false, CharacterSet::utf8},
      {"de_DE@euro", false, CharacterSet::utf8},
      {"en_US.", false, CharacterSet::utf8},
      // Longer than any name compared: never mistaken for one.
      {"en_US.UTF-8-AND-MORE-THAN-SIXTEEN", true, CharacterSet::ascii},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name == nullptr ? "unset" : c.name);
    CharacterSet set = CharacterSet::utf8;
    EXPECT_EQ(character_set_of_locale_name(c.name, set), c.told);
    // A name without a codeset, such as "en_US" or "en_US.", gives false, and what `set` holds
    // then is not checked.
    if (c.told) {
      EXPECT_EQ(set, c.set);
    }
  }
  EXPECT_EQ(character_set_named("ANSI_X3.4-1968"), CharacterSet::ascii);
  EXPECT_EQ(character_set_named("ISO-8859-1"), CharacterSet::latin1);
  EXPECT_EQ(character_set_named("UTF-8"), CharacterSet::utf8);
}

TEST(CharacterSet, NoByteGoesOutThatTheSetCannotShow) {
  const struct {
    const char* what;
    std::string utf8;
    std::string latin1;
    std::string ascii;
  } cases[] = {
      {"ASCII", "AB 1", "AB 1", "AB 1"},
      {"a sharp s", "\xc3\x9f", "\xdf", "?"},
      {"the first and last of ISO 8859-1", "\xc2\xa0\xc3\xbf", "\xa0\xff", "??"},
      {"a C1 control never goes out", "\xc2\x9b\xc2\x9f", "??", "??"},
      {"past ISO 8859-1", "\xc4\x80\xc5\x9b", "??", "??"},
      {"one '?' a character", "\xe6\x97\xa5\xf0\x9f\x98\x80", "??", "??"},
      {"bytes that are no UTF-8", "\x9b\xc3", "??", "??"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto converted = [&](CharacterSet set) {
      // The conversion overwrites its input, so each set gets a fresh copy. It returns the new
      // length, which may be shorter: a sharp s goes from two bytes to one in latin1.
      std::string text = c.utf8;
      text.resize(convert_to_character_set(text.data(), text.size(), set));
      return text;
    };
    EXPECT_EQ(converted(CharacterSet::utf8), c.utf8);
    EXPECT_EQ(converted(CharacterSet::latin1), c.latin1);
    EXPECT_EQ(converted(CharacterSet::ascii), c.ascii);
  }
}

TEST(CharacterSet, WidthOfATextOnceWritten) {
  EXPECT_EQ(width_in_character_set("\xe6\x97\xa5\xe6\x9c\xac", CharacterSet::utf8), 4u);
  // Each character the set lacks becomes a single '?', so two wide characters shrink from four
  // columns to two.
  EXPECT_EQ(width_in_character_set("\xe6\x97\xa5\xe6\x9c\xac", CharacterSet::ascii), 2u);
  EXPECT_EQ(width_in_character_set("e\xcc\x81", CharacterSet::utf8), 1u);
  // The combining accent has no width of its own in UTF-8, but here it becomes a '?' and adds a
  // column.
  EXPECT_EQ(width_in_character_set("e\xcc\x81", CharacterSet::latin1), 2u);
  EXPECT_EQ(width_in_character_set("AB?", CharacterSet::ascii), 3u);
}

}  // namespace
}  // namespace hdrvue::testing
