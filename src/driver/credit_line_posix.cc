// The closing screen's credit line on Unix, where the man page tells the rest.
#include "driver/hdrvue.h"

namespace hdrvue {

const char kCreditLine[] = "hdrvue authors -- see man hdrvue";
static_assert(sizeof kCreditLine - 1 == 32);

}  // namespace hdrvue
