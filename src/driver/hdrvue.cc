#include "driver/hdrvue.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/output/bold.h"
#include "console/output/output.h"
#include "console/text/safe_text.h"
#include "console/terminal/terminal.h"
#include "driver/error_text.h"
#include "driver/input_file.h"
#include "index/index_report.h"
#include "table/table_header.h"
#include "table/table_report.h"

namespace hdrvue {
namespace {

// Standard error is the file named (`2>&1` after `>> t.dbf`, `2>> t.dbf`):
// no message goes there, since it would change the bytes the run reports
// on; the exit status still tells.
bool errors_onto_input = false;

// Prints an error message to standard output and, where only standard
// error reaches the terminal (standard output sent to a file or a pipe),
// there as well; standard output keeps exactly what it gets.
void print_error_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_error_message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  vprint(format, args);
  if (!output_is_screen() && error_is_screen()) vprint_error(format, again);
  va_end(again);
  va_end(args);
}

// Prints a message of the program's own to standard error only, in the
// locale's character set.
void print_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_error(const char* format, ...) {
  if (errors_onto_input) return;
  va_list args;
  va_start(args, format);
  vprint_error(format, args);
  va_end(args);
}

void print_usage() {
  print_error_message("\nUsage - C:\\>%sHDRVUE%s [d:\\][path\\]%sfilename.ext%s\n", kBoldOn, kBoldOff,
                kBoldOn, kBoldOff);
  print_error_message("\nThis program will detect, by file extension, the type of");
  print_error_message("\nfile you are requesting information about.  If it detects");
  print_error_message("\na file extension of DBF, it will display data about the");
  print_error_message("\ndatabase.  If it detects NDX, NTX or IDX it will display");
  print_error_message("\ninformation about the index file.");
}

[[noreturn]] void exit_no_memory() {
  print_error_message("\nNot enough memory to run this application.  Please\n");
  print_error_message("remove all memory resident software before trying again.\n");
  leave_with_status(1);
}

[[noreturn]] void exit_not_found(const char* shown_name) {
  print_error_message("\n%s was not found, please check the filename.\n", shown_name);
  leave_with_status(1);
}

// The error message for a file that is there but cannot be opened or read
// (its permissions, a failing disk, a pipe): names it as the not-found
// message does, with `reason`, then status 1.
[[noreturn]] void exit_unreadable(const char* shown_name, const char* reason) {
  print_error_message("\n%s could not be read: %s.\n", shown_name, reason);
  leave_with_status(1);
}

// Standard output is the file named: nothing goes to it, so the file stays
// as it was. Where memory ran out before the name could be made, the
// message does without it.
[[noreturn]] void exit_output_onto_input(const char* shown_name) {
  if (shown_name != nullptr) {
    print_error("hdrvue: %s: input file is output file\n", shown_name);
  } else {
    print_error("hdrvue: input file is output file\n");
  }
  leave_with_status(1);
}

// The name as the reports and error messages show it and as it picks the
// report, made once: a copy of the whole argument, however long, so that
// the command line stays as it was typed (ps shows it). nullptr when there
// is no memory for it.
char* shown_name_of(const char* typed_name, const MemorySource& memory) {
  const std::size_t name_size = std::strlen(typed_name) + 1;
  char* shown_name = static_cast<char*>(memory.request(name_size));
  if (shown_name == nullptr) return nullptr;
  std::memcpy(shown_name, typed_name, name_size);
  make_shown_name(shown_name);
  return shown_name;
}

enum class Report { table, index, none };

// The report a name asks for, from the extensions it names anywhere (drive and
// directories included), DBF first. `shown_name` is upper-cased; making it
// terminal safe left its letters as they were.
Report classify_by_name(const char* shown_name) {
  if (std::strstr(shown_name, "DBF") != nullptr) return Report::table;
  static constexpr const char* kIndexExtensions[] = {"NTX", "NDX", "IDX"};
  for (const char* extension : kIndexExtensions) {
    if (std::strstr(shown_name, extension) != nullptr) return Report::index;
  }
  return Report::none;
}

constexpr char kClosingTitle[] = "A Little Utility by";

// Waits for a key. Each time the program is resumed meanwhile (after Ctrl-Z
// and fg the screen holds what the shell wrote) or the window is resized,
// clears the screen and has `draw` show again what it showed.
// No key can be read from the terminal that holds the screen: the run ends
// there, since waiting would never end and a key press it did not see is
// not one the user gave.
[[noreturn]] void exit_lost_terminal() {
  print_error("hdrvue: keys cannot be read from the terminal\n");
  leave_with_status(1);
}

void wait_for_key(void (*draw)()) {
  for (;;) {
    switch (console_wait_key()) {
      case KeyWait::pressed:
      case KeyWait::no_console:
        return;
      case KeyWait::redraw:
        console_clear_screen();
        draw();
        break;
      case KeyWait::lost:
        exit_lost_terminal();
    }
  }
}

void draw_closing_lines() {
  const ClosingPlaces places = closing_places(console_window_size());
  console_set_position(places.title_row, places.title_column);
  console_write_text(kClosingTitle);
  console_set_position(places.credit_row, places.credit_column);
  console_write_text(kCreditLine);
}

}  // namespace

void run_hdrvue(int argc, char** argv, const MemorySource& memory) {
  WorkBuffers buffers = request_work_buffers(memory);

  output_to(stdout);
  // Standard output or standard error opened onto the file named (`>>
  // t.dbf`, `1<> t.dbf`, `2>&1`): what is written there would change the
  // bytes the run reports on. Looked at by the name before anything is
  // written, so also when the file cannot be opened or read.
  const char* typed_name = argc >= 2 ? argv[1] : nullptr;
  const bool output_onto_input = typed_name != nullptr && is_named_file(typed_name, stdout);
  errors_onto_input = typed_name != nullptr && is_named_file(typed_name, stderr);

  // Piped into a pager or another program, the report is for that program:
  // no screen to clear, no keys to wait for, the terminal left as it is.
  // A terminal whose keys cannot be read (the program's process group is in
  // the background for good) is left as it is: nothing drawn, nothing read.
  if (!output_is_pipe() && !console_open()) exit_lost_terminal();
  console_hide_cursor();
  console_clear_screen();

  // The file is opened by the name as typed: upper-cased it would name
  // another file on Linux.
  char* shown_name = typed_name != nullptr ? shown_name_of(typed_name, memory) : nullptr;
  if (output_onto_input) exit_output_onto_input(shown_name);
  if (!buffers.complete()) exit_no_memory();
  if (argc < 2) {
    print_usage();
    leave_with_status(1);
  }
  if (shown_name == nullptr) exit_no_memory();

  const InputFile input = open_input(typed_name);
  switch (input.failure) {
    case InputFile::Failure::none:
      break;
    case InputFile::Failure::not_found:
      exit_not_found(shown_name);
    case InputFile::Failure::unreadable:
      exit_unreadable(shown_name, input.reason);
  }
  FILE* file = input.stream;
  // The name may name another file by now: the file opened is looked at too.
  if (is_same_file(file, stdout)) exit_output_onto_input(shown_name);
  if (is_same_file(file, stderr)) errors_onto_input = true;

  switch (classify_by_name(shown_name)) {
    case Report::table:
      end_report(report_table(file, buffers), shown_name);
      break;
    case Report::index:
      end_report(report_index(file, shown_name), shown_name);
      break;
    case Report::none:
      break;
  }
  std::fclose(file);
  show_closing_screen();
}

void show_closing_screen() {
  // The report is complete; let it out before waiting. Output that is lost
  // leaves nothing to look at, so the run ends there: leave_with_status()
  // finds the write error again, says so and makes the status 1.
  if (flush_output() != 0) leave_with_status(0);
  // The report as it was written to the screen; with standard output sent
  // to a file the screen held nothing but the cleared screen.
  wait_for_key(print_again);
  console_clear_screen();
  draw_closing_lines();
  wait_for_key(draw_closing_lines);
  console_clear_screen();
  leave_with_status(0);
}

ClosingPlaces closing_places(WindowSize window) {
  ClosingPlaces places;
  const int title_length = static_cast<int>(sizeof kClosingTitle - 1);
  const int credit_length = static_cast<int>(std::strlen(kCreditLine));
  // Too small for both lines whole: they go where they always go.
  if (window.rows < 2 || window.columns < credit_length) return places;
  // Each line moves up or left only as far as it must to stand whole on a
  // row of its own, the title above the credit line.
  places.credit_row = std::min(places.credit_row, window.rows);
  places.title_row = std::min(places.title_row, places.credit_row - 1);
  places.title_column = std::min(places.title_column, window.columns - title_length + 1);
  places.credit_column = std::min(places.credit_column, window.columns - credit_length + 1);
  return places;
}

void end_report(ReportOutcome outcome, const char* shown_name) {
  switch (outcome.ending) {
    case ReportOutcome::Ending::printed:
      return;
    case ReportOutcome::Ending::not_a_table:
      print_error_message("\nNot a dBase III, Clipper or FoxBase+ compatible file.\n");
      leave_with_status(1);
    case ReportOutcome::Ending::unreadable:
      exit_unreadable(shown_name, error_text(outcome.error));
  }
}

void leave_with_status(int status) {
  if (const int error = flush_output(); error != 0) {
    // A reader that went away early (head, grep -q) wanted no more: that is
    // no news to anyone. On Unix SIGPIPE usually ends the run before this.
    if (error != EPIPE) print_error("hdrvue: standard output: %s\n", error_text(error));
    status = 1;
  }
  console_show_cursor();
  console_close(status);
  std::exit(status);
}

}  // namespace hdrvue
