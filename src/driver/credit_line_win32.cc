// The closing screen's credit line on Windows, which has no man: the README.txt
// beside hdrvue.exe tells the rest.
#include "driver/hdrvue.h"

namespace hdrvue {

const char kCreditLine[] = "hdrvue authors -- see README.txt";
static_assert(sizeof kCreditLine - 1 == 32);

}  // namespace hdrvue
