// Helpers shared by the tests: table and index images built in memory, the
// reports captured as text, and the program run as a process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace hdrvue::testing {

using Bytes = std::vector<std::uint8_t>;

// A table header of `header_length` bytes (at least 12) with the given
// values in its file header; field descriptors are added with put_field().
Bytes table_header(std::uint8_t signature, std::uint8_t year, std::uint8_t month,
                   std::uint8_t day, std::uint32_t records, std::uint16_t header_length,
                   std::uint16_t record_length);

// Writes the k-th descriptor (k from 1), growing `header` if needed.
void put_field(Bytes& header, unsigned k, const std::string& name, std::uint8_t type,
               std::uint8_t length, std::uint8_t decimals);

// A small table header: two fields, NAME and AMOUNT, H = 98, dated
// March 7, 1989; kSampleReport is its report.
Bytes sample_table();
extern const char kSampleReport[];

// An index image of `size` bytes filled with `fill`, with `expression`
// written at `offset`.
Bytes index_image(std::size_t size, long offset, const std::string& expression,
                  std::uint8_t fill = 0);

// A read stream over `bytes` (a temporary file, so empty files work too).
FILE* stream_of(const Bytes& bytes);

// What the table report prints for `bytes`; `accepted` tells whether the
// signature was accepted.
std::string table_report_of(const Bytes& bytes, bool* accepted = nullptr);

// What the index report prints for `bytes` under the file name `name`.
std::string index_report_of(const Bytes& bytes, const std::string& name);

// `text` with a to z upper-cased, as the program shows names.
std::string upper_cased(std::string text);

// The bytes of the file at `path`; empty when it cannot be read.
std::string contents_of(const std::string& path);

// A directory that lives as long as the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes `bytes` to a file called `name` in the directory; returns its path.
  std::string write(const std::string& name, const Bytes& bytes) const;

 private:
  std::string path_;
};

// A file whose every read fails, as on a failing disk: on Linux a link to
// /proc/self/mem (its first page is never mapped), on Windows a file that
// another handle holds locked. Lives as long as the object.
class UnreadableFile {
 public:
  UnreadableFile(const TempDir& dir, const std::string& name);
  ~UnreadableFile();
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;
  const std::string& path() const { return path_; }
  // The system's text for the error every read gives.
  const char* reason() const;

 private:
  std::string path_;
  // Windows only: the server end of the named pipe, closed with the object.
  std::unique_ptr<void, void (*)(void*)> lock_{nullptr, nullptr};
};

struct RunResult {
  std::string out;      // standard output, each CR LF read as a line feed
  std::string raw_out;  // standard output as the program wrote it
  std::string err;
  int status = -1;  // exit status, or -1 if killed by a signal
  int signal = 0;
};

// Runs the hdrvue binary with `arguments` (UTF-8) and no console or
// controlling terminal, standard input from the null device. `stdout_path`,
// if given, is opened as standard output instead of a pipe.
RunResult run_program(const std::vector<std::string>& arguments,
                      const char* stdout_path = nullptr);

}  // namespace hdrvue::testing
