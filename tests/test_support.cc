/*
 * Builds table and index images as byte vectors, feeds them to the report functions through
 * temporary streams, and returns what was printed as a string. Each report helper opens its own
 * stream with stream_of() and closes it after the capture. Tests that need real paths use TempDir,
 * which creates a directory, writes images into it and removes it when destroyed.
 */
#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "capture_output.h"
#include "console/text/safe_text.h"
#include "index/index_report.h"
#include "table/table_header.h"
#include "driver/memory.h"
#include "table/table_report.h"

namespace hdrvue::testing {

Bytes table_header(std::uint8_t signature, std::uint8_t year, std::uint8_t month,
                   std::uint8_t day, std::uint32_t records, std::uint16_t header_length,
                   std::uint16_t record_length) {
  // Bytes 0 to 11 are written below, so the image never gets shorter than 12, though bytes 8 and 9
  // still store the length asked for.
  Bytes header(header_length < 12 ? 12 : header_length, 0);
  header[0] = signature;
  header[1] = year;
  header[2] = month;
  header[3] = day;
  // Lowest byte first: 1234 is 0x04D2 and becomes D2 04 00 00.
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<std::uint8_t>(records >> (8 * i));
  header[8] = static_cast<std::uint8_t>(header_length);
  header[9] = static_cast<std::uint8_t>(header_length >> 8);
  header[10] = static_cast<std::uint8_t>(record_length);
  header[11] = static_cast<std::uint8_t>(record_length >> 8);
  return header;
}

void put_field(Bytes& header, unsigned k, const std::string& name, std::uint8_t type,
               std::uint8_t length, std::uint8_t decimals) {
  // The file header takes the first 32 bytes, so descriptor 2 covers bytes 64 to 95.
  const std::size_t at = 32 * k;
  if (header.size() < at + 32) header.resize(at + 32, 0);
  // The name slot is 11 bytes: shorter names are padded with zeros, longer ones cut, and one of 11
  // or more leaves no terminating zero.
  for (std::size_t i = 0; i < 11; ++i) {
    header[at + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0;
  }
  header[at + 11] = type;
  header[at + 16] = length;
  header[at + 17] = decimals;
}

Bytes sample_table() {
  // The record length 31 is the fields' 20 + 10 plus dBase's one-byte deletion flag.
  Bytes header = table_header(0x03, 89, 3, 7, 1234, 98, 31);
  put_field(header, 1, "NAME", 'C', 20, 0);
  put_field(header, 2, "AMOUNT", 'N', 10, 2);
  header.resize(98);
  return header;
}

const char kSampleReport[] =
    "\nDate of last update : March 7, 1989"
    "\nNumber of records   : 1234"
    "\nHeader length       : 98 bytes."
    "\nRecord length       : 31 bytes."
    "\nNumber of fields    : 2\n\n"
    "Field Name   Field Type  Length      Decimals\n"
    "---------------------------------------------\n"
    "NAME             C         20           0\n"
    "AMOUNT           N         10           2\n"
    "\nDialect             : dBase III\n";

Bytes index_image(std::size_t size, long offset, const std::string& expression,
                  std::uint8_t fill) {
  Bytes image(size, fill);
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(offset) + i;
    // An expression reaching past `size` grows the image, and any gap before it also gets `fill`.
    if (at >= image.size()) image.resize(at + 1, fill);
    image[at] = static_cast<std::uint8_t>(expression[i]);
  }
  return image;
}

FILE* stream_of(const Bytes& bytes) {
  FILE* stream = temporary_stream();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream);
  // C requires repositioning between writing and reading the same stream; this also makes the
  // reader start at byte 0.
  std::rewind(stream);
  return stream;
}

std::string table_report_of(const Bytes& bytes, bool* accepted) {
  FILE* table = stream_of(bytes);
  WorkBuffers buffers = request_work_buffers(kSystemMemory);
  bool ok = false;
  std::string text = capture_output([&] {
    ok = report_table(table, buffers).ending == ReportOutcome::Ending::printed;
  });
  if (!ok) release_work_buffers(buffers);
  std::fclose(table);
  if (accepted != nullptr) *accepted = ok;
  return text;
}

std::string index_report_of(const Bytes& bytes, const std::string& name) {
  FILE* index = stream_of(bytes);
  // The name as the driver hands it over.
  std::vector<char> shown_name(name.begin(), name.end());
  // make_shown_name() gets only a pointer, so the writable copy needs its own terminator.
  shown_name.push_back('\0');
  make_shown_name(shown_name.data());
  std::string text = capture_output([&] { report_index(index, shown_name.data()); });
  std::fclose(index);
  return text;
}

std::string upper_cased(std::string text) {
  for (char& ch : text) {
    // Only ASCII letters change, whatever the locale; UTF-8 bytes from 0x80 up pass through.
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

std::string contents_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TempDir::TempDir() {
  // Static, so directories made later in the same process continue the random sequence.
  static std::mt19937_64 random{std::random_device{}()};
  const std::filesystem::path top = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = top / ("hdrvue-test-" + std::to_string(random()));
    std::error_code error;
    // False for a name that already exists, so the destructor's remove_all() never gets a
    // directory this object did not create.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
  std::abort();
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal here instead of throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const Bytes& bytes) const {
  const std::string file = path_ + "/" + name;
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return file;
}

}  // namespace hdrvue::testing
