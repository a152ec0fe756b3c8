// Puts input events that are not key presses into the console's input: a
// modifier pressed and let go alone (Shift, Ctrl, Alt, Caps Lock), a key
// let go without being pressed, a mouse move and a focus change. A program
// started next on the same console must go on waiting through all of them.
#include <windows.h>

#include <vector>

namespace {

INPUT_RECORD key(WORD virtual_key, bool down, wchar_t typed = 0) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = typed;
  return record;
}

}  // namespace

int main() {
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return 2;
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
  DWORD written = 0;
  if (!WriteConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()), &written) ||
      written != events.size()) {
    return 3;
  }
  return 0;
}
