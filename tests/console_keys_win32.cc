// Leaves the console as the program started next on it may find it, one
// argument an action, done in order:
//   others   puts input events that are not key presses into the console's
//            input: a modifier pressed and let go alone (Shift, Ctrl, Alt,
//            Caps Lock), a key let go without being pressed, a mouse move
//            and a focus change; the program must go on waiting through
//            all of them
//   typed    puts two presses of Enter into the input, typed before the
//            program waits: they must not count as keys pressed during a
//            wait
//   vt       sets ENABLE_VIRTUAL_TERMINAL_INPUT, as a parent process may
//            leave it, under which an arrow comes as three key-down events
//   hidden   hides the cursor, in the size it has
//   group PROGRAM ARGUMENT...
//            the last action: starts PROGRAM, from this program's folder,
//            with its arguments on this console in a process group of its
//            own (CREATE_NEW_PROCESS_GROUP, as start /b and some launchers
//            start programs), which begins with Ctrl+C ignored, and ends
//            with its status when it ends; Ctrl+C typed meanwhile is
//            passed on to that group and does not end this program
// Status 2 when the console cannot be opened, 3 when an action fails.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

INPUT_RECORD key(WORD virtual_key, bool down, wchar_t typed = 0) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = typed;
  return record;
}

std::vector<INPUT_RECORD> other_events() {
  std::vector<INPUT_RECORD> events;
  for (WORD modifier : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_CAPITAL, VK_LWIN}) {
    events.push_back(key(modifier, true));
    events.push_back(key(modifier, false));
  }
  events.push_back(key('A', false, L'a'));
  events.push_back(key(VK_RETURN, false, L'\r'));
  INPUT_RECORD mouse = {};
  mouse.EventType = MOUSE_EVENT;
  mouse.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
  events.push_back(mouse);
  INPUT_RECORD focus = {};
  focus.EventType = FOCUS_EVENT;
  focus.Event.FocusEvent.bSetFocus = TRUE;
  events.push_back(focus);
  return events;
}

std::vector<INPUT_RECORD> typed_ahead() {
  std::vector<INPUT_RECORD> events;
  for (int i = 0; i < 2; ++i) {
    events.push_back(key(VK_RETURN, true, L'\r'));
    events.push_back(key(VK_RETURN, false, L'\r'));
  }
  return events;
}

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

bool put(HANDLE input, const std::vector<INPUT_RECORD>& events) {
  DWORD written = 0;
  return WriteConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()), &written) &&
         written == events.size();
}

// The process group of the program started, once it runs.
DWORD started_group = 0;

// Ctrl+C is for the program started: this one passes it on to that
// program's group and waits for the program to end. Windows' console sends
// a Ctrl+C typed to every process on it, Wine's only to the group that
// first had the console.
BOOL WINAPI pass_on(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  if (started_group != 0) GenerateConsoleCtrlEvent(CTRL_C_EVENT, started_group);
  return TRUE;
}

int run_in_own_group(int argc, char** argv) {
  std::string command;
  for (int i = 0; i < argc; ++i) command += std::string(i == 0 ? "" : " ") + argv[i];
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  SetConsoleCtrlHandler(pass_on, TRUE);
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
                      nullptr, nullptr, &startup, &process)) {
    return 3;
  }
  started_group = process.dwProcessId;  // the id of the group it leads
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 3;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
  HANDLE input = open_console(L"CONIN$");
  HANDLE screen = open_console(L"CONOUT$");
  if (input == INVALID_HANDLE_VALUE || screen == INVALID_HANDLE_VALUE) return 2;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "group") == 0) return run_in_own_group(argc - i - 1, argv + i + 1);
    bool done = false;
    if (std::strcmp(argv[i], "others") == 0) {
      done = put(input, other_events());
    } else if (std::strcmp(argv[i], "typed") == 0) {
      done = put(input, typed_ahead());
    } else if (std::strcmp(argv[i], "vt") == 0) {
      DWORD mode = 0;
      done = GetConsoleMode(input, &mode) &&
             SetConsoleMode(input, mode | ENABLE_VIRTUAL_TERMINAL_INPUT);
    } else if (std::strcmp(argv[i], "hidden") == 0) {
      CONSOLE_CURSOR_INFO cursor;
      done = GetConsoleCursorInfo(screen, &cursor);
      cursor.bVisible = FALSE;
      done = done && SetConsoleCursorInfo(screen, &cursor);
    }
    if (!done) return 3;
  }
  return 0;
}
