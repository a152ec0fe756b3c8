#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "console/text/safe_text.h"
#include "console/terminal/terminal.h"
#include "console/terminal/terminal_win32.h"
#include "console/text/wide_text_win32.h"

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
WORD saved_attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

// Whether the program holds the console: from console_open() until it is
// given back, by the main thread at the end or by the console event
// handler, which runs on a thread of its own. The lock makes each change of
// the console and the giving back one step: the handler never gives back a
// console half changed, never ends the process in the middle of the main
// thread's giving back, and once the console is given back nothing changes
// it again.
enum class Hold { none, held, given_back };
SRWLOCK hold_lock = SRWLOCK_INIT;
Hold hold = Hold::none;
bool bold = false;  // the attributes differ from saved_attributes

// The rows the screens are drawn in: the visible window at the first clear,
// kept for the whole run, so that a user who scrolls back through earlier
// output during a key wait finds the next screen where the first one was,
// the history above it untouched. Used by the main thread only.
SMALL_RECT window = {};
bool window_chosen = false;

// The status with which Windows programs end on Ctrl+C (0xC000013A).
constexpr UINT kControlCExit = static_cast<UINT>(STATUS_CONTROL_C_EXIT);

// Input as escape sequences: an arrow comes as three key-down events, ESC [
// A. A parent process may have left it set.
#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

// The key last pressed, as long as it is down: a key held past the
// keyboard's repeat delay sends key-down after key-down, each a repeat of
// the one press, not a new one. Used by the main thread only.
struct HeldKey {
  bool down = false;
  WORD virtual_key = 0;
  WORD scan_code = 0;
};
HeldKey held;

// Every input event that arrives within this time after a key-down belongs
// to the same key press (its key-up, the other events of a key that comes
// as several, the rest of a paste).
constexpr ULONGLONG kKeyTail = kKeyTailMilliseconds;

bool have_console() { return input != INVALID_HANDLE_VALUE; }

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Runs `change` on the console under the lock, if the program holds it.
template <typename Change>
void change_console(Change change) {
  AcquireSRWLockExclusive(&hold_lock);
  if (hold == Hold::held) change();
  ReleaseSRWLockExclusive(&hold_lock);
}

// The cursor in the size it was found, shown or hidden.
void set_cursor_visible(BOOL visible) {
  CONSOLE_CURSOR_INFO cursor = saved_cursor;
  cursor.bVisible = visible;
  SetConsoleCursorInfo(screen, &cursor);
}

// The console as it was found, the cursor shown or hidden as it was, and
// unread keys dropped. Whichever thread comes first gives it back; the
// other, if it comes while that is under way, waits for it to be done.
void give_console_back() {
  change_console([] {
    FlushConsoleInputBuffer(input);
    SetConsoleMode(input, saved_input_mode);
    SetConsoleMode(screen, saved_screen_mode);
    if (bold) SetConsoleTextAttribute(screen, saved_attributes);
    set_cursor_visible(saved_cursor.bVisible);
    hold = Hold::given_back;
  });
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

bool operator==(const SMALL_RECT& a, const SMALL_RECT& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// Chooses the window to draw in and brings it into view; `info` is the
// screen as it is now. The window keeps the top row chosen at the first
// clear and takes the size the user gives the window. Only the program's own
// output moves it down: a report longer than the window scrolls it, and the
// window follows the cursor as the console did. A user who has scrolled the
// view back meanwhile finds it brought back.
SMALL_RECT show_drawing_window(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  if (!window_chosen) {
    window = info.srWindow;
    window_chosen = true;
    return window;
  }
  window.Right = static_cast<SHORT>(window.Left + info.srWindow.Right - info.srWindow.Left);
  window.Bottom = static_cast<SHORT>(window.Top + info.srWindow.Bottom - info.srWindow.Top);
  SHORT down = static_cast<SHORT>(info.dwCursorPosition.Y - window.Bottom);
  if (down < 0) down = 0;
  if (window.Bottom + down >= info.dwSize.Y) down = static_cast<SHORT>(info.dwSize.Y - 1 - window.Bottom);
  window.Top = static_cast<SHORT>(window.Top + down);
  window.Bottom = static_cast<SHORT>(window.Bottom + down);
  if (!(window == info.srWindow)) SetConsoleWindowInfo(screen, TRUE, &window);
  return window;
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

bool is_held(const KEY_EVENT_RECORD& key) {
  return held.down && key.wVirtualKeyCode == held.virtual_key &&
         key.wVirtualScanCode == held.scan_code;
}

// Notes what `record` tells of the key held down. True when it is a new key
// press: the key-down of a key that types something or of a named key, not
// a repeat of the key held (a key-down with no key-up since the last, or
// one whose repeat count says the console merged repeats into it).
bool is_new_press(const INPUT_RECORD& record) {
  if (record.EventType == FOCUS_EVENT && !record.Event.FocusEvent.bSetFocus) {
    held.down = false;  // a key let go in another window sends no key-up here
    return false;
  }
  if (record.EventType != KEY_EVENT) return false;  // mouse, window size, menu
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  if (is_modifier(key.wVirtualKeyCode)) return false;
  if (!key.bKeyDown) {
    if (is_held(key)) held.down = false;
    return false;
  }
  const bool repeat = is_held(key) || key.wRepeatCount > 1;
  held = {true, key.wVirtualKeyCode, key.wVirtualScanCode};
  return !repeat;
}

// Takes every input event already waiting, none of them a key press to go
// on with, noting the keys that go down and up in them: a key let go
// there may be pressed again in the next wait. True when the window was
// resized meanwhile.
bool drop_waiting_input() {
  bool resized = false;
  DWORD waiting = 0;
  while (GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(input, records, 64, &count) || count == 0) break;
    for (DWORD i = 0; i < count; ++i) {
      is_new_press(records[i]);
      resized |= records[i].EventType == WINDOW_BUFFER_SIZE_EVENT;
    }
  }
  return resized;
}

// Whether the last key wait ended for a redraw: the wait begun next is the
// same wait, begun again, and keeps what was typed since. Used by the main
// thread only.
bool wait_resumed = false;

// The size of the window when the screen was last cleared to be drawn.
// Wine sends a resize event for every change of the buffer's size, even to
// the size it has: only a window whose size has changed since is drawn
// again. Used by the main thread only.
int drawn_rows = 0;
int drawn_columns = 0;

// Drops every input event that arrives within the tail time after a key
// press began: it is part of that key press, not the next one.
void drop_key_tail() {
  const ULONGLONG start = GetTickCount64();
  for (ULONGLONG waited = 0; waited < kKeyTail; waited = GetTickCount64() - start) {
    if (WaitForSingleObject(input, static_cast<DWORD>(kKeyTail - waited)) != WAIT_OBJECT_0) return;
    drop_waiting_input();
  }
}

// The function `name` of `library`, as a `Function`; nullptr when it has
// none.
template <typename Function>
Function library_function(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// True when someone can see the console window `shown_by`: a window on
// the screen (minimised too: the taskbar shows it), or one that stands for
// a terminal showing the console. Windows' pseudo-console (Windows Terminal,
// VS Code's terminal, OpenSSH's server) gives its programs a hidden window
// of class PseudoConsoleWindow, and Wine's console in a Unix terminal a
// message-only window, which has no place on the screen at all. A hidden
// window of any other kind is one that nobody sees: a console made with
// the window hidden (STARTF_USESHOWWINDOW and SW_HIDE, as WshShell.Run with
// 0, PowerShell's and .NET's hidden window style start programs).
// The window functions are user32's, loaded only here, so that a program
// with no console window never loads it; where it cannot be loaded the
// window counts as seen.
bool is_window_seen(HWND shown_by) {
  HMODULE user32 = LoadLibraryW(L"user32.dll");
  if (user32 == nullptr) return true;
  const auto is_visible = library_function<BOOL(WINAPI*)(HWND)>(user32, "IsWindowVisible");
  const auto class_name =
      library_function<int(WINAPI*)(HWND, LPWSTR, int)>(user32, "GetClassNameW");
  const auto ancestor = library_function<HWND(WINAPI*)(HWND, UINT)>(user32, "GetAncestor");
  const auto desktop = library_function<HWND(WINAPI*)()>(user32, "GetDesktopWindow");
  if (is_visible == nullptr || class_name == nullptr || ancestor == nullptr || desktop == nullptr) {
    return true;
  }
  if (is_visible(shown_by)) return true;
  wchar_t name[32] = L"";
  if (class_name(shown_by, name, 32) > 0 && std::wcscmp(name, L"PseudoConsoleWindow") == 0) {
    return true;
  }
  // A top-level window's parent is the desktop; a message-only window's is
  // the message windows' own root.
  return ancestor(shown_by, GA_PARENT) != desktop();
}

}  // namespace

bool console_open() {
  if (have_console()) return true;
  HANDLE in = open_console(L"CONIN$");
  HANDLE out = open_console(L"CONOUT$");
  DWORD in_mode = 0;
  DWORD out_mode = 0;
  // No console (a service, a CI runner, both ends redirected), or one that
  // no window shows (started with CREATE_NO_WINDOW, as the Task Scheduler
  // and launchers start programs) or whose window is hidden, where nobody
  // can see a screen or press a key: the program runs as without a console.
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &in_mode) ||
      !GetConsoleMode(out, &out_mode) || GetConsoleWindow() == nullptr ||
      !is_window_seen(GetConsoleWindow())) {
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    return true;
  }
  input = in;
  screen = out;
  saved_input_mode = in_mode;
  saved_screen_mode = out_mode;
  if (!GetConsoleCursorInfo(screen, &saved_cursor)) saved_cursor = CONSOLE_CURSOR_INFO{25, TRUE};
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(screen, &info)) saved_attributes = info.wAttributes;
  SetConsoleCtrlHandler(on_console_event, TRUE);

  AcquireSRWLockExclusive(&hold_lock);
  // No echo and no line editing, keys as key events, not escape sequences;
  // Ctrl+C stays a signal, not a key. A resized window sends an event of
  // its own, so that the screen can be drawn again for its new size.
  const DWORD key_mode =
      (in_mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT |
                                     ENABLE_VIRTUAL_TERMINAL_INPUT)) |
      ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
  SetConsoleMode(input, key_mode);
  // Line feeds move to the next line whatever mode the console was left in.
  // No escape sequences are needed: bold is an attribute of the console.
  SetConsoleMode(screen, out_mode | ENABLE_PROCESSED_OUTPUT);
  hold = Hold::held;
  ReleaseSRWLockExclusive(&hold_lock);
  return true;
}

namespace {

// Waits for a key where the console window goes when the program does.
void hold_window() {
  if (!have_console()) return;
  // Only this program on the console: its window goes when the program does.
  // A resize meanwhile leaves the message where it is: the wait goes on.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return;
  while (console_wait_key() == KeyWait::redraw) {
  }
}

}  // namespace

void console_close(int status) {
  if (status != 0) hold_window();
  give_console_back();
}

void console_hide_cursor() {
  change_console([] { set_cursor_visible(FALSE); });
}

void console_show_cursor() {
  change_console([] { set_cursor_visible(TRUE); });
}

bool console_set_bold(bool on) {
  bool held = false;
  change_console([on, &held] {
    const WORD attributes =
        on ? static_cast<WORD>(saved_attributes | FOREGROUND_INTENSITY) : saved_attributes;
    if (SetConsoleTextAttribute(screen, attributes)) bold = on;
    held = true;
  });
  return held;
}

void console_clear_screen() {
  change_console([] {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info)) return;
    // The window, not the scrollback above it, whole rows wide, in the
    // colours the console was found in.
    const SMALL_RECT shown = show_drawing_window(info);
    const COORD start = {0, shown.Top};
    const DWORD cells = static_cast<DWORD>(shown.Bottom - shown.Top + 1) *
                        static_cast<DWORD>(info.dwSize.X);
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen, L' ', cells, start, &done);
    FillConsoleOutputAttribute(screen, saved_attributes, cells, start, &done);
    SetConsoleCursorPosition(screen, COORD{shown.Left, shown.Top});
    drawn_rows = shown.Bottom - shown.Top + 1;
    drawn_columns = shown.Right - shown.Left + 1;
  });
}

void console_set_position(int row, int column) {
  change_console([row, column] {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info)) return;
    const SMALL_RECT shown = show_drawing_window(info);
    // A place beyond the window's last row or column is taken as that row
    // or column, as a terminal takes it: outside the buffer the console
    // would refuse it, and the text would run on from the cursor.
    const int top = shown.Top + std::clamp(row, 1, shown.Bottom - shown.Top + 1) - 1;
    const int left = shown.Left + std::clamp(column, 1, shown.Right - shown.Left + 1) - 1;
    SetConsoleCursorPosition(screen, COORD{static_cast<SHORT>(left), static_cast<SHORT>(top)});
  });
}

void console_write_text(const char* text) {
  change_console([text] {
    // A text that ends in the buffer's last column leaves the cursor there,
    // as a terminal leaves it: the console would move it on to the next row
    // at once, and from the last row scroll the whole window up.
    CONSOLE_SCREEN_BUFFER_INFO info;
    DWORD mode = 0;
    const bool fits =
        GetConsoleScreenBufferInfo(screen, &info) && GetConsoleMode(screen, &mode) &&
        info.dwCursorPosition.X + display_width(text) <= static_cast<unsigned>(info.dwSize.X);
    if (fits) SetConsoleMode(screen, mode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
    write_console(screen, text, std::strlen(text));
    if (fits) SetConsoleMode(screen, mode);
  });
}

namespace {

// True when the window has another size than when the screen was drawn.
bool is_resized() {
  const WindowSize now = console_window_size();
  return now.rows != drawn_rows || now.columns != drawn_columns;
}

}  // namespace

KeyWait console_wait_key() {
  if (!have_console()) return KeyWait::no_console;
  // Keys typed before the wait (Enter pressed again after the command, keys
  // pressed while the report was written) are not an answer to it; those
  // typed after a redraw are. A resize among them (the window resized
  // while the screen was drawn) draws the screen again.
  const bool resumed = wait_resumed;
  wait_resumed = false;
  if (!resumed && drop_waiting_input() && is_resized()) {
    wait_resumed = true;
    return KeyWait::redraw;
  }
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count) || count == 0) return KeyWait::lost;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT && is_resized()) {
      wait_resumed = true;
      return KeyWait::redraw;
    }
    if (is_new_press(record)) {
      drop_key_tail();
      return KeyWait::pressed;
    }
  }
}

WindowSize console_window_size() {
  WindowSize size;
  change_console([&size] {
    // The window drawn in has the size of the visible one, wherever the
    // view has been scrolled.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info)) return;
    const SMALL_RECT& visible = info.srWindow;
    size = {visible.Bottom - visible.Top + 1, visible.Right - visible.Left + 1};
  });
  return size;
}


}  // namespace hdrvue
