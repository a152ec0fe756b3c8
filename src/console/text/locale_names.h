// What glibc's locales make of a locale name that carries no character
// set, for a C library that cannot tell: musl takes every name and says
// UTF-8 for each.
#pragma once

namespace hdrvue {

// The character set, as glibc names it ("ISO-8859-1", "EUC-JP"), of the
// locale that glibc has under `name` when the name carries none: a locale
// of its list of supported ones as localedef makes it ("de_DE",
// "de_DE@euro", "ru_RU"), or else the one an alias names, in any case
// ("ja_JP" is ja_JP.eucJP, "German" de_DE.ISO-8859-1). nullptr when glibc
// has no such locale, when its locale is UTF-8, and for a name with a
// character set.
// The table is generated from glibc's lists (locale_names.cc, made by
// tools/locale_names.py).
const char* glibc_character_set_of(const char* name);

}  // namespace hdrvue
