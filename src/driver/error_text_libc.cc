/*
 * Takes the wording from strerror, whose buffer a later call may overwrite.
 */
#include "driver/error_text.h"

#include <cstring>

namespace hdrvue {

const char* error_text(int error) { return std::strerror(error); }

}  // namespace hdrvue
