// The program as a process on Windows: CreateProcessW with pipes, and no
// console (a detached process), as under a service or a CI runner.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "console/text/wide_text_win32.h"
#include "process_win32.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

// hdrvue.exe stands beside the test program in the build tree.
std::wstring program_path() {
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring path(own, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"hdrvue.exe";
}

// One argument quoted so that the C runtime's parser gives it back whole.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t ch : argument) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(ch == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += ch;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

std::string read_all(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

std::string without_carriage_returns_before_line_feeds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

// Wine does not enforce file locks on reads, and no file here fails to
// read; a named pipe refuses every seek, as a file on a device that cannot
// seek does. The program itself refuses a pipe as soon as it has opened it.
UnreadableFile::UnreadableFile(const TempDir&, const std::string& name) {
  static int count = 0;
  path_ = "\\\\.\\pipe\\hdrvue-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(++count) + "-" + name;
  HANDLE pipe = CreateNamedPipeW(widen(path_.c_str()).c_str(), PIPE_ACCESS_OUTBOUND,
                                 PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0,
                                 nullptr);
  if (pipe == INVALID_HANDLE_VALUE) std::abort();
  lock_ = {pipe, [](void* handle) { CloseHandle(handle); }};
}

UnreadableFile::~UnreadableFile() = default;

const char* UnreadableFile::reason() const { return std::strerror(ESPIPE); }

HANDLE output_file(const std::string& path) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  return CreateFileW(widen(path.c_str()).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                     CREATE_ALWAYS, 0, nullptr);
}

RunResult run_program(const std::vector<std::string>& arguments, const char* stdout_path) {
  if (stdout_path == nullptr) return run_program_to(arguments, nullptr);
  HANDLE out_file = output_file(stdout_path);
  RunResult result = run_program_to(arguments, out_file);
  if (out_file != INVALID_HANDLE_VALUE) CloseHandle(out_file);
  return result;
}

RunResult run_program_to(const std::vector<std::string>& arguments, HANDLE stdout_handle,
                         DWORD creation_flags, HANDLE stderr_handle) {
  const std::wstring program = program_path();
  std::wstring command = quoted(program);
  for (const std::string& argument : arguments) command += L" " + quoted(widen(argument.c_str()));

  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
  HANDLE out_read, out_write, err_read, err_write;
  if (!CreatePipe(&out_read, &out_write, &inherited, 0) ||
      !CreatePipe(&err_read, &err_write, &inherited, 0)) {
    std::abort();
  }
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in;
  startup.hStdOutput = stdout_handle != nullptr ? stdout_handle : out_write;
  startup.hStdError = stderr_handle != nullptr ? stderr_handle : err_write;
  PROCESS_INFORMATION process = {};
  RunResult result;
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, creation_flags,
                      nullptr, nullptr, &startup, &process)) {
    result.status = -2;
  }
  CloseHandle(out_write);
  CloseHandle(err_write);
  CloseHandle(null_in);

  std::thread errors([&] { result.err = read_all(err_read); });
  std::thread output([&] { result.raw_out = read_all(out_read); });
  // A program that hangs (waiting for a key nobody can press) holds its
  // pipes open: it is ended, and the test sees the status.
  if (result.status != -2 && WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 0xDEAD);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  errors.join();
  output.join();
  CloseHandle(out_read);
  CloseHandle(err_read);
  if (result.status == -2) return result;

  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  result.status = static_cast<int>(status);
  result.out = without_carriage_returns_before_line_feeds(result.raw_out);
  result.err = without_carriage_returns_before_line_feeds(result.err);
  return result;
}

}  // namespace hdrvue::testing
