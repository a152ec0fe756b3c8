// Starts a program on a console of its own, with the console's window shown
// as a launcher asks for it:
//   console_launch SHOW SECONDS STATUS_FILE PROGRAM ARGUMENT...
// SHOW is hidden (STARTF_USESHOWWINDOW with SW_HIDE, as WshShell.Run with 0,
// PowerShell's and .NET's hidden window style and Python's STARTUPINFO
// start programs) or minimised (SW_SHOWMINNOACTIVE, as start /min starts
// them). PROGRAM is looked for as CreateProcess looks for it, in this
// program's folder first; it runs in a job object, with whatever it starts.
// Ends with PROGRAM's status once it has ended (what it started and left
// running is ended then), or, when it runs for more than SECONDS, ends it
// and all it started and exits with 124, as timeout(1) does. Status 2 for a
// wrong command line, 3 when PROGRAM cannot be started. The status is also
// written to STATUS_FILE, in decimal, for a test that starts this program
// in a Wine desktop of its own, which does not pass it on.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The rest of this program's command line from its `skip`-th argument on,
// as it was typed, quotes and all.
const wchar_t* arguments_from(const wchar_t* line, int skip) {
  for (int i = 0; i < skip; ++i) {
    bool quoted = false;
    while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
      if (*line == L'"') quoted = !quoted;
      ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
  }
  return line;
}

int launch(wchar_t** argv) {
  WORD show = 0;
  if (std::wcscmp(argv[1], L"hidden") == 0) {
    show = SW_HIDE;
  } else if (std::wcscmp(argv[1], L"minimised") == 0) {
    show = SW_SHOWMINNOACTIVE;
  } else {
    return 2;
  }
  const DWORD limit = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) * 1000;
  std::wstring command = arguments_from(GetCommandLineW(), 4);

  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job == nullptr ||
      !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    return 3;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = show;
  PROCESS_INFORMATION process = {};
  const DWORD flags = CREATE_NEW_CONSOLE | CREATE_SUSPENDED;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                      &startup, &process)) {
    return 3;
  }
  AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);

  DWORD status = 124;
  if (WaitForSingleObject(process.hProcess, limit) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &status);
  }
  // Whatever is left (all of it when time is up) ends with the job.
  TerminateJobObject(job, 124);
  return static_cast<int>(status);
}

// Writes `status` to the file named `path` and returns it.
int with_status_written(const wchar_t* path, int status) {
  if (FILE* file = _wfopen(path, L"wb")) {
    std::fprintf(file, "%d\n", status);
    std::fclose(file);
  }
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) return 2;
  return with_status_written(argv[3], launch(argv));
}
