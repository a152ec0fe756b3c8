// Reads another program's console from outside, as the window shows it:
//   console_cells PROGRAM           the console of PROGRAM: its buffer size,
//                                   window and cursor, the id of the
//                                   process that started PROGRAM, then
//                                   the input and screen modes and the
//                                   cursor's visibility, then
//                                   every row from the buffer's top to the
//                                   window's bottom (or the cursor's row)
//   console_cells PROGRAM running   status 0 while PROGRAM runs, 1 when not;
//                                   does not touch its console
//   console_cells PROGRAM scroll N  moves the window N rows up (down when N
//                                   is negative), as the mouse wheel does
//   console_cells PROGRAM size COLUMNS ROWS [EVENT...]
//                                   makes the window COLUMNS x ROWS, at
//                                   the row where it is, and the buffer as
//                                   wide as the window, as Windows' console
//                                   does when the user drags the window's
//                                   edge (text wrapped on resize); the new
//                                   buffer size sends the console's
//                                   programs a window-size event. Then puts
//                                   the EVENTs, as for input, into the
//                                   input at once, as keys typed while the
//                                   window is dragged
//   console_cells PROGRAM waiting   waits until PROGRAM takes its console's
//                                   input: puts an event that is no key
//                                   press (a focus event) there and waits
//                                   up to 20 s for it to be gone; status 0
//                                   once it is, 1 if not. A key wait takes
//                                   what is there as it begins, so a key
//                                   sent after this reaches the wait
//   console_cells PROGRAM input EVENT...
//                                   puts events of the Enter key into
//                                   PROGRAM's console input, in order: down
//                                   (a key-down), repeat (a key-down with a
//                                   repeat count of 2, as the console merges
//                                   the repeats of a held key), up (a
//                                   key-up), or, of no key, lost (the focus
//                                   lost to another window)
//   console_cells modes             the input and screen modes of its own
//                                   console, and its cursor's visibility
//   console_cells pause             waits for a key on its own console, which
//                                   so stays to be read after the program
//                                   run before it has ended
// PROGRAM is the name of an executable in this program's own folder (so
// that tests running at the same time in other folders do not mix), or a
// process id in decimal. A row is written as "ROW|TEXT|" (UTF-8, trailing
// blanks dropped) and then "ROW@RUNS", its attributes as runs of
// ATTRIBUTE*COUNT in hexadecimal, so that a test can compare bold cells
// exactly. Status 2 when there is no such program or its console cannot
// be read.
//
// Attaching makes this program one of the console's processes for as long
// as it stays: do not read a console whose program is counting them.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Process {
  DWORD id = 0;
  DWORD parent = 0;
};

// The full Windows path of the executable of process `id`, or "".
std::wstring image_of(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return std::wstring();
  wchar_t path[MAX_PATH];
  DWORD size = MAX_PATH;
  const BOOL found = QueryFullProcessImageNameW(process, 0, path, &size);
  CloseHandle(process);
  return found ? std::wstring(path, size) : std::wstring();
}

// The running process `program` names, or one with id 0.
Process find_process(const wchar_t* program) {
  wchar_t* end = nullptr;
  const unsigned long number = std::wcstoul(program, &end, 10);
  std::wstring wanted;
  if (*end != L'\0' || end == program) {
    wchar_t own[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    wanted.assign(own, length);
    wanted.erase(wanted.find_last_of(L'\\') + 1);
    wanted += program;
  }
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return Process{};
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  Process found;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found.id == 0;
       more = Process32NextW(snapshot, &entry)) {
    const bool named = wanted.empty() ? entry.th32ProcessID == number
                                      : _wcsicmp(image_of(entry.th32ProcessID).c_str(),
                                                 wanted.c_str()) == 0;
    if (named && entry.th32ProcessID != GetCurrentProcessId()) found = Process{entry.th32ProcessID, entry.th32ParentProcessID};
  }
  CloseHandle(snapshot);
  return found;
}

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

std::string utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
  return result;
}

void dump_row(HANDLE screen, SHORT width, SHORT row) {
  std::vector<wchar_t> characters(static_cast<std::size_t>(width));
  std::vector<WORD> attributes(static_cast<std::size_t>(width));
  DWORD read = 0;
  const COORD start = {0, row};
  ReadConsoleOutputCharacterW(screen, characters.data(), width, start, &read);
  int length = static_cast<int>(read);
  while (length > 0 && characters[static_cast<std::size_t>(length - 1)] == L' ') --length;
  std::printf("%d|%s|\n", row, utf8(characters.data(), length).c_str());
  read = 0;
  ReadConsoleOutputAttribute(screen, attributes.data(), width, start, &read);
  std::printf("%d@", row);
  for (DWORD i = 0; i < read;) {
    DWORD end = i;
    while (end < read && attributes[end] == attributes[i]) ++end;
    std::printf("%s%02x*%lu", i == 0 ? "" : " ", attributes[i], static_cast<unsigned long>(end - i));
    i = end;
  }
  std::printf("\n");
}

// Prints the modes of the console's input and screen, and whether its
// cursor is shown.
bool print_modes() {
  DWORD input_mode = 0;
  DWORD screen_mode = 0;
  CONSOLE_CURSOR_INFO cursor = {};
  HANDLE screen = open_console(L"CONOUT$");
  const bool read = GetConsoleMode(open_console(L"CONIN$"), &input_mode) &&
                    GetConsoleMode(screen, &screen_mode) && GetConsoleCursorInfo(screen, &cursor);
  std::printf("modes %#lx %#lx cursor %s\n", static_cast<unsigned long>(input_mode),
              static_cast<unsigned long>(screen_mode), cursor.bVisible ? "shown" : "hidden");
  return read;
}

// Waits up to 20 s until the console's input holds nothing, after a focus
// event was put there.
int wait_for_input_taken(HANDLE input) {
  INPUT_RECORD focus = {};
  focus.EventType = FOCUS_EVENT;
  focus.Event.FocusEvent.bSetFocus = TRUE;
  DWORD written = 0;
  if (!WriteConsoleInputW(input, &focus, 1, &written) || written != 1) return 2;
  for (int i = 0; i < 400; ++i) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input, &waiting)) return 2;
    if (waiting == 0) return 0;
    Sleep(50);
  }
  return 1;
}

// Puts the events named in `events` into the console's input.
int put_enter_events(HANDLE input, wchar_t** events, int count) {
  std::vector<INPUT_RECORD> records;
  for (int i = 0; i < count; ++i) {
    INPUT_RECORD record = {};
    if (std::wcscmp(events[i], L"lost") == 0) {
      record.EventType = FOCUS_EVENT;
      record.Event.FocusEvent.bSetFocus = FALSE;
      records.push_back(record);
      continue;
    }
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.wVirtualKeyCode = VK_RETURN;
    key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC));
    key.uChar.UnicodeChar = L'\r';
    key.wRepeatCount = 1;
    if (std::wcscmp(events[i], L"down") == 0) {
      key.bKeyDown = TRUE;
    } else if (std::wcscmp(events[i], L"repeat") == 0) {
      key.bKeyDown = TRUE;
      key.wRepeatCount = 2;
    } else if (std::wcscmp(events[i], L"up") != 0) {
      return 2;
    }
    records.push_back(record);
  }
  DWORD written = 0;
  return WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written) &&
                 written == records.size()
             ? 0
             : 2;
}

// Waits for a key press on this program's console.
int pause() {
  HANDLE input = open_console(L"CONIN$");
  if (input == INVALID_HANDLE_VALUE) return 2;
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count) || count == 0) return 2;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return 0;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  _setmode(_fileno(stdout), _O_BINARY);  // LF line ends for the shell
  if (argc == 2 && std::wcscmp(argv[1], L"pause") == 0) return pause();
  if (argc == 2 && std::wcscmp(argv[1], L"modes") == 0) return print_modes() ? 0 : 2;
  const Process process = find_process(argv[1]);
  if (argc == 3 && std::wcscmp(argv[2], L"running") == 0) return process.id != 0 ? 0 : 1;
  if (process.id == 0) return 2;
  FreeConsole();
  if (!AttachConsole(process.id)) return 2;
  HANDLE screen = open_console(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) return 2;

  if (argc == 3 && std::wcscmp(argv[2], L"waiting") == 0) {
    return wait_for_input_taken(open_console(L"CONIN$"));
  }
  if (argc >= 4 && std::wcscmp(argv[2], L"input") == 0) {
    return put_enter_events(open_console(L"CONIN$"), argv + 3, argc - 3);
  }
  if (argc >= 5 && std::wcscmp(argv[2], L"size") == 0) {
    const SHORT columns = static_cast<SHORT>(std::wcstol(argv[3], nullptr, 10));
    const SHORT rows = static_cast<SHORT>(std::wcstol(argv[4], nullptr, 10));
    const SMALL_RECT window = {0, info.srWindow.Top, static_cast<SHORT>(columns - 1),
                               static_cast<SHORT>(info.srWindow.Top + rows - 1)};
    const COORD buffer = {columns, info.dwSize.Y};
    // The window must lie inside the buffer at every step: a narrower one
    // first, a wider buffer first, and then the buffer's size once more,
    // so that its event comes when the window has its new size.
    const bool wider = columns > info.dwSize.X;
    const bool done = (!wider || SetConsoleScreenBufferSize(screen, buffer)) &&
                      SetConsoleWindowInfo(screen, TRUE, &window) &&
                      SetConsoleScreenBufferSize(screen, buffer);
    if (!done) return 2;
    return argc > 5 ? put_enter_events(open_console(L"CONIN$"), argv + 5, argc - 5) : 0;
  }
  if (argc == 4 && std::wcscmp(argv[2], L"scroll") == 0) {
    const SHORT rows = static_cast<SHORT>(std::wcstol(argv[3], nullptr, 10));
    const SMALL_RECT by = {0, static_cast<SHORT>(-rows), 0, static_cast<SHORT>(-rows)};
    return SetConsoleWindowInfo(screen, FALSE, &by) ? 0 : 2;
  }

  std::printf("buffer %d %d\n", info.dwSize.X, info.dwSize.Y);
  std::printf("window %d %d %d %d\n", info.srWindow.Left, info.srWindow.Top, info.srWindow.Right,
              info.srWindow.Bottom);
  std::printf("cursor %d %d\n", info.dwCursorPosition.X, info.dwCursorPosition.Y);
  std::printf("parent %lu\n", static_cast<unsigned long>(process.parent));
  print_modes();
  const SHORT last = info.srWindow.Bottom > info.dwCursorPosition.Y ? info.srWindow.Bottom
                                                                    : info.dwCursorPosition.Y;
  for (SHORT row = 0; row <= last; ++row) dump_row(screen, info.dwSize.X, row);
  std::fflush(stdout);
  return 0;
}
