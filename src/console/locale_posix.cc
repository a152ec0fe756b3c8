#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <iterator>
#include <string_view>

#include "console/character_set.h"

namespace hdrvue {
namespace {

// The locale that decides the character set, as POSIX orders the variables,
// each taken as getenv() takes it (its first entry; an empty value is as
// good as none). One pass over the environment finds all three: getenv()
// would walk it once for each.
const char* locale_name() {
  static constexpr std::string_view kEntryStarts[] = {"LC_ALL=", "LC_CTYPE=", "LANG="};
  const char* values[std::size(kEntryStarts)] = {};
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if ((*entry)[0] != 'L') continue;
    for (std::size_t k = 0; k < std::size(kEntryStarts); ++k) {
      const std::string_view start = kEntryStarts[k];
      if (values[k] == nullptr && std::strncmp(*entry, start.data(), start.size()) == 0) {
        values[k] = *entry + start.size();
      }
    }
  }
  for (const char* value : values) {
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
