#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "console/text/safe_text.h"
#include "console/text/wide_text_win32.h"
#include "driver/error_text.h"
#include "driver/input_file.h"

namespace hdrvue {
namespace {

InputFile failed(InputFile::Failure failure, int error = 0, const char* reason = nullptr) {
  if (failure == InputFile::Failure::unreadable && reason == nullptr) reason = error_text(error);
  return {nullptr, failure, error, reason};
}

// The system's own words for `error`, in the user's language, on one line
// and without the period that ends them; nullptr when it has none.
const char* system_words(DWORD error) {
  static std::string words;
  wchar_t text[512];
  // FORMAT_MESSAGE_MAX_WIDTH_MASK: the line breaks of the text become spaces.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
      nullptr, error, 0, text, sizeof text / sizeof text[0], nullptr);
  if (length == 0) return nullptr;
  std::wstring_view line(text, length);
  while (!line.empty() && (line.back() == L' ' || line.back() == L'\r' || line.back() == L'\n')) {
    line.remove_suffix(1);
  }
  if (!line.empty() && line.back() == L'.') line.remove_suffix(1);
  if (line.empty()) return nullptr;
  words = narrow(std::wstring(line).c_str());
  return words.c_str();
}

bool equal_ignoring_case(const char* text, std::size_t length, const char* upper) {
  if (std::strlen(upper) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (upper_case_of(text[i]) != upper[i]) return false;
  }
  return true;
}

// True when the last part of `name` is one of the DOS device names, which
// name the device in every folder and with any extension: CON, PRN, AUX,
// NUL, COM1 to COM9 and LPT1 to LPT9 (NUL.NTX, c:\data\com1.dbf), and the
// console's own CONIN$ and CONOUT$ (\\.\CONIN$ too), taken the same way.
// Opening one would read the console or a serial port, where a
// read can wait for ever; without a console CONIN$ does not even open, and
// a name of the console gets the same answer with a console or without.
bool is_dos_device_name(const char* name) {
  const char* base = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  }
  std::size_t length = std::strcspn(base, ".");
  while (length > 0 && base[length - 1] == ' ') --length;  // "NUL .DBF" too
  static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (equal_ignoring_case(base, length, device)) return true;
  }
  if (length == 4 && (equal_ignoring_case(base, 3, "COM") || equal_ignoring_case(base, 3, "LPT"))) {
    return base[3] >= '1' && base[3] <= '9';
  }
  return false;
}

// What a name that could not be opened gets: "not found" only when the name
// names nothing, or is a name Windows does not take. A file there that
// cannot be opened is refused in the C library's words where its errno says
// it (no access, too many open files, no memory), otherwise in the system's
// (held by another program; a link that points at itself, which
// "Input/output error" would misname).
InputFile failed_for_open_error(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return failed(InputFile::Failure::not_found);
    case ERROR_ACCESS_DENIED:
      return failed(InputFile::Failure::unreadable, EACCES);
    case ERROR_SHARING_VIOLATION:  // held open by the program that owns it
    case ERROR_LOCK_VIOLATION:
      // "Permission denied" would send the user to the file's permissions.
      return failed(InputFile::Failure::unreadable, EACCES, system_words(error));
    case ERROR_TOO_MANY_OPEN_FILES:
      return failed(InputFile::Failure::unreadable, EMFILE);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return failed(InputFile::Failure::unreadable, ENOMEM);
    default:
      return failed(InputFile::Failure::unreadable, EIO, system_words(error));
  }
}

// True when the name is, as far as its attributes tell, no file to open:
// opening a device can itself be an action (a serial port raises its lines),
// as it can be under Wine for the Unix side's devices and FIFOs (a FIFO's
// waiting writer is let go). Wine answers the attribute query for those,
// neither a file nor a directory, with ERROR_INVALID_PARAMETER.
bool is_no_file(const wchar_t* name) {
  const DWORD attributes = GetFileAttributesW(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_INVALID_PARAMETER;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
}

// True when `file` and `stream` are one file: the same volume serial number
// and file index.
bool is_same_file(HANDLE file, FILE* stream) {
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  return handle != -1 && GetFileInformationByHandle(file, &a) &&
         GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

InputFile open_input(const char* name) {
  if (is_dos_device_name(name)) return failed(InputFile::Failure::not_found);
  // The wide API opens any name, whatever the code page.
  const std::wstring wide = widen(name);
  if (is_no_file(wide.c_str())) return failed(InputFile::Failure::not_found);
  // The name may name another file by now: the type is checked again once
  // it is open. Shared as the C library shares it: others may go on reading
  // and writing.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failed_for_open_error(GetLastError());

  switch (GetFileType(file)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      CloseHandle(file);
      return failed(InputFile::Failure::unreadable, ESPIPE);
    default:  // the console, a serial port, the null device
      CloseHandle(file);
      return failed(InputFile::Failure::not_found);
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return failed(InputFile::Failure::unreadable, EMFILE);
  }
  FILE* stream = _fdopen(fd, "rb");
  if (stream == nullptr) {
    const int error = errno;
    _close(fd);
    return failed(InputFile::Failure::unreadable, error);
  }
  return {stream, InputFile::Failure::none, 0};
}

bool is_same_file(FILE* input, FILE* output) {
  const intptr_t in_handle = _get_osfhandle(_fileno(input));
  return in_handle != -1 && is_same_file(reinterpret_cast<HANDLE>(in_handle), output);
}

bool is_named_file(const char* name, FILE* stream) {
  // Only a disk file can be the file named: a console or a pipe is left
  // alone, and the name is not opened for them.
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1 || GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_DISK) return false;
  if (is_dos_device_name(name)) return false;
  const std::wstring wide = widen(name);
  if (is_no_file(wide.c_str())) return false;
  // Opened for its attributes alone, which a file that may not be read
  // still gives.
  HANDLE named = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = is_same_file(named, stream);
  CloseHandle(named);
  return same;
}

}  // namespace hdrvue
