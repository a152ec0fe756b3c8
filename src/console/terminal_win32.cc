#include <windows.h>

#include <cstring>

#include "console/terminal.h"
#include "console/wide_text_win32.h"

namespace hdrvue {
namespace {

// The console's own input and screen, whatever standard input and output
// are connected to. INVALID_HANDLE_VALUE when the program has no console:
// never wait on it, a wait on it would never end.
HANDLE input = INVALID_HANDLE_VALUE;
HANDLE screen = INVALID_HANDLE_VALUE;
DWORD saved_input_mode = 0;
DWORD saved_screen_mode = 0;
CONSOLE_CURSOR_INFO saved_cursor = {};
volatile LONG mode_changed = 0;

// The status with which Windows programs end on Ctrl+C (0xC000013A).
constexpr UINT kControlCExit = static_cast<UINT>(STATUS_CONTROL_C_EXIT);

bool have_console() { return input != INVALID_HANDLE_VALUE; }

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The cursor in the size it was found, shown or hidden.
void set_cursor_visible(BOOL visible) {
  CONSOLE_CURSOR_INFO cursor = saved_cursor;
  cursor.bVisible = visible;
  SetConsoleCursorInfo(screen, &cursor);
}

// The console as it was found, with the cursor shown and unread keys dropped.
void give_console_back() {
  if (!have_console()) return;
  if (InterlockedExchange(&mode_changed, 0) != 0) {
    FlushConsoleInputBuffer(input);
    SetConsoleMode(input, saved_input_mode);
    SetConsoleMode(screen, saved_screen_mode);
  }
  set_cursor_visible(TRUE);
}

// Runs on a thread of its own when Ctrl+C or Ctrl+Break is pressed or the
// window is closed, while the program may be waiting for a key.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      give_console_back();
      ExitProcess(kControlCExit);
    default:
      return FALSE;
  }
}

// Keys that change what other keys type, or lock a mode: pressed alone,
// they are not a key press to go on with.
bool is_modifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// The visible window of the screen buffer.
SMALL_RECT visible_window() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return SMALL_RECT{0, 0, 79, 24};
  return info.srWindow;
}

}  // namespace

void console_open() {
  if (have_console()) return;
  HANDLE in = open_console(L"CONIN$");
  HANDLE out = open_console(L"CONOUT$");
  DWORD in_mode = 0;
  DWORD out_mode = 0;
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &in_mode) ||
      !GetConsoleMode(out, &out_mode)) {
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    return;  // no console: a service, a CI runner, or both ends redirected
  }
  input = in;
  screen = out;
  saved_input_mode = in_mode;
  saved_screen_mode = out_mode;
  if (!GetConsoleCursorInfo(screen, &saved_cursor)) saved_cursor = CONSOLE_CURSOR_INFO{25, TRUE};
  SetConsoleCtrlHandler(on_console_event, TRUE);

  // No echo and no line editing; Ctrl+C stays a signal, not a key.
  const DWORD key_mode =
      (in_mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT)) | ENABLE_PROCESSED_INPUT;
  SetConsoleMode(input, key_mode);
  // The escape sequences of the usage text show as bold where the console
  // takes them; elsewhere they are written as they are.
  SetConsoleMode(screen, out_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  InterlockedExchange(&mode_changed, 1);
}

void console_close() { give_console_back(); }

void console_hide_cursor() {
  if (have_console()) set_cursor_visible(FALSE);
}

void console_show_cursor() {
  if (have_console()) set_cursor_visible(TRUE);
}

void console_clear_screen() {
  if (!have_console()) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return;
  // The visible window, not the scrollback above it, whole rows wide.
  const SMALL_RECT window = info.srWindow;
  const COORD start = {0, window.Top};
  const DWORD cells = static_cast<DWORD>(window.Bottom - window.Top + 1) *
                      static_cast<DWORD>(info.dwSize.X);
  DWORD done = 0;
  FillConsoleOutputCharacterW(screen, L' ', cells, start, &done);
  FillConsoleOutputAttribute(screen, info.wAttributes, cells, start, &done);
  SetConsoleCursorPosition(screen, COORD{window.Left, window.Top});
}

void console_set_position(int row, int column) {
  if (!have_console()) return;
  const SMALL_RECT window = visible_window();
  SetConsoleCursorPosition(screen, COORD{static_cast<SHORT>(window.Left + column - 1),
                                         static_cast<SHORT>(window.Top + row - 1)});
}

void console_write_text(const char* text) {
  if (have_console()) write_console(screen, text, std::strlen(text));
}

void console_wait_key() {
  if (!have_console()) return;
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count) || count == 0) return;
    if (record.EventType != KEY_EVENT) continue;  // mouse, focus, window size
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (key.bKeyDown && !is_modifier(key.wVirtualKeyCode)) return;
  }
}

void console_hold_window() {
  if (!have_console()) return;
  // Only this program on the console: its window goes when the program does.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) == 1) console_wait_key();
}

}  // namespace hdrvue
