#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <initializer_list>

#include "console/text/character_set.h"
#include "console/text/locale_names.h"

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

// A name that no C library that reads locale files has a locale of.
constexpr char kNoSuchLocale[] = "xx_XX.hdrvue-none";

CharacterSet read_locale_character_set() {
  CharacterSet set = CharacterSet::utf8;
  const char* name = locale_name();
  // Most names say it themselves ("en_US.UTF-8"); only a name without a
  // character set needs the locale loaded.
  if (character_set_of_locale_name(name, set)) return set;
  if (std::setlocale(LC_CTYPE, "") == nullptr) return CharacterSet::utf8;  // not installed
  set = character_set_named(nl_langinfo(CODESET));
  // A C library that takes any name at all, one it has no locale of too,
  // has said UTF-8 without knowing (musl does, for every name): the name
  // is then taken as glibc's locales define it, so that the program
  // writes what its glibc build writes. glibc refuses a name it has no
  // locale of, and its own answer stands.
  if (set == CharacterSet::utf8 && std::setlocale(LC_CTYPE, kNoSuchLocale) != nullptr) {
    const char* glibc_set = glibc_character_set_of(name);
    if (glibc_set != nullptr) set = character_set_named(glibc_set);
  }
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
