/*
 * Hands the arguments on as they came; run_hdrvue ends the process itself.
 */
#include <cstdlib>

#include "driver/hdrvue.h"

int main(int argc, char** argv) { hdrvue::run_hdrvue(argc, argv, std::calloc); }
