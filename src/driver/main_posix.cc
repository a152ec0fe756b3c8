/*
 * Passes the arguments on unconverted, with kSystemMemory supplying zero-filled blocks.
 */
#include "driver/hdrvue.h"
#include "driver/memory.h"

int main(int argc, char** argv) {
  hdrvue::run_hdrvue(argc, argv, hdrvue::kSystemMemory);
}
