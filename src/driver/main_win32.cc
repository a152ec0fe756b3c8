#include <string>
#include <vector>

#include "console/wide_text_win32.h"
#include "driver/hdrvue.h"
#include "driver/memory.h"

// The arguments as Windows passes them, UTF-16, so that a name in any script
// arrives whole; the program works on them as UTF-8.
int wmain(int argc, wchar_t** wide_argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(hdrvue::narrow(wide_argv[i]));
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  hdrvue::run_hdrvue(argc, argv.data(), hdrvue::kSystemMemory);
}
