#include "console/text/character_set.h"

namespace hdrvue {

// The console is written as UTF-16 characters, whatever the code page;
// output sent to a file or a pipe is UTF-8, as Windows programs of today
// read it.
CharacterSet locale_character_set() { return CharacterSet::utf8; }

}  // namespace hdrvue
