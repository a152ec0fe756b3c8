#include <windows.h>

#include <string>
#include <vector>

#include "console/text/wide_text_win32.h"
#include "driver/hdrvue.h"
#include "driver/memory.h"

// The arguments as Windows passes them, UTF-16, so that a name in any script
// arrives whole; the program works on them as UTF-8.
int wmain(int argc, wchar_t** wide_argv) {
  // Started in a process group of its own (CREATE_NEW_PROCESS_GROUP, as
  // start /b and some launchers start programs), a program begins with
  // Ctrl+C ignored: Ctrl+C ends this one wherever it was started.
  SetConsoleCtrlHandler(nullptr, FALSE);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(hdrvue::narrow(wide_argv[i]));
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  hdrvue::run_hdrvue(argc, argv.data(), hdrvue::kSystemMemory);
}
