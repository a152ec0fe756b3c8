#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <initializer_list>

#include "console/text/character_set.h"

namespace hdrvue {
namespace {

// The locale that decides the character set, as POSIX orders the variables
// (an empty value is as good as none).
const char* locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

CharacterSet read_locale_character_set() {
  CharacterSet set = CharacterSet::utf8;
  // Most names say it themselves ("en_US.UTF-8"); only a name without a
  // character set needs the locale loaded.
  if (character_set_of_locale_name(locale_name(), set)) return set;
  if (std::setlocale(LC_CTYPE, "") == nullptr) return CharacterSet::utf8;  // not installed
  set = character_set_named(nl_langinfo(CODESET));
  // The rest of the program formats and compares bytes as in the C locale.
  std::setlocale(LC_CTYPE, "C");
  return set;
}

// Read on the first call. The program has one thread, and a static with a
// guard would bring the C++ runtime's locking and exceptions into the Linux
// binary.
bool set_read = false;
CharacterSet set_of_locale = CharacterSet::utf8;

}  // namespace

CharacterSet locale_character_set() {
  if (!set_read) {
    set_of_locale = read_locale_character_set();
    set_read = true;
  }
  return set_of_locale;
}

}  // namespace hdrvue
