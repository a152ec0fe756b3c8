#include <csignal>

#include "driver/hdrvue.h"
#include "driver/memory.h"

int main(int argc, char** argv) {
  // A reader that goes away is a write error like any other, reported on the
  // way out with the terminal given back, not a silent death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  hdrvue::run_hdrvue(argc, argv, hdrvue::kSystemMemory);
}
