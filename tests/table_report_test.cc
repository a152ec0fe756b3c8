/*
 * Compares the printed report of a table with the text expected for it, from the file header lines
 * down to the dialect line. A test builds a table image in memory with table_header and put_field,
 * cuts or pads it with resize, sets the terminator byte, and hands it to table_report_of, which
 * returns the printed text and can tell whether the table was accepted. The read-failure test
 * calls report_table itself, because it needs a stream of its own and the detailed outcome.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "capture_output.h"
#include "driver/memory.h"
#include "table/table_report.h"

#include "test_support.h"

namespace hdrvue::testing {
namespace {

using ::testing::HasSubstr;

// The lines after the rule, without the dialect line.
std::string field_lines(const std::string& report) {
  // The report must contain both the rule and the dialect line. The newline searched for before
  // "Dialect" is the blank line, so the last field line keeps its own newline and a table without
  // fields gives an empty string.
  const std::string rule = "---------------------------------------------\n";
  const std::size_t start = report.find(rule) + rule.size();
  return report.substr(start, report.find("\nDialect") - start);
}

TEST(TableReport, PrintsTheSampleExactly) {
  // Starts at the opposite of the expected answer, so a call that never sets it fails the test.
  // The refusal tests below start at true for the same reason.
  bool accepted = false;
  EXPECT_EQ(table_report_of(sample_table(), &accepted), kSampleReport);
  EXPECT_TRUE(accepted);
}

TEST(TableReport, AcceptsOnlyTheSignaturesOfTheFamily) {
  // Includes the direct neighbours of the accepted values: 0x02 and 0x04 around 0x03, and 0x82
  // below 0x83.
  for (unsigned signature : {0x00u, 0x02u, 0x04u, 0x30u, 0x82u, 0x8Bu, 0xF5u, 0xFFu}) {
    SCOPED_TRACE(signature);
    Bytes table = sample_table();
    table[0] = static_cast<std::uint8_t>(signature);
    bool accepted = true;
    EXPECT_EQ(table_report_of(table, &accepted), "");
    EXPECT_FALSE(accepted);
  }
  bool accepted = true;
  EXPECT_EQ(table_report_of({}, &accepted), "");  // an empty file reads as signature 0
  EXPECT_FALSE(accepted);

  // The second accepted signature changes nothing in the text: the report is the same as for 0x03.
  Bytes memo = sample_table();
  memo[0] = 0x83;
  EXPECT_EQ(table_report_of(memo), kSampleReport);
}

TEST(TableReport, AFailingReadPrintsNothing) {
  TempDir dir;
  // The file has to open, as the assertion below demands, so that the failure comes from reading
  // and not from fopen.
  const UnreadableFile unreadable(dir, "failing");
  FILE* failing = std::fopen(unreadable.path().c_str(), "rb");
  ASSERT_NE(failing, nullptr);
  WorkBuffers buffers = request_work_buffers(kSystemMemory);
  // Set to a successful outcome first, so that "unreadable" can only come from the call.
  ReportOutcome outcome = ReportOutcome::printed();
  const std::string out = capture_output([&] { outcome = report_table(failing, buffers); });
  std::fclose(failing);
  release_work_buffers(buffers);
  EXPECT_EQ(outcome.ending, ReportOutcome::Ending::unreadable);
  EXPECT_NE(outcome.error, 0);
  EXPECT_EQ(out, "");
}

TEST(TableReport, FileHeaderLines) {
  struct Case {
    const char* what;
    Bytes header;
    const char* expected;
  };
  // The arguments of table_header are signature, year, month, day, records, header length and
  // record length. A month without a name is printed as "Month" and its number. A leading newline
  // in an expected text ties it to the start of a line, and the largest record count shows that
  // the number is printed unsigned.
  const Case cases[] = {
      {"a year byte of 114", table_header(3, 114, 8, 26, 0, 34, 1),
       "\nDate of last update : August 26, 2014"},
      {"a year byte of 5", table_header(3, 5, 1, 1, 0, 34, 1), "January 1, 2005"},
      {"a year byte of 3", table_header(3, 3, 12, 31, 0, 34, 1), "December 31, 2003"},
      {"a month of 0", table_header(3, 89, 0, 7, 0, 34, 1), "\nDate of last update : Month 0 7, 1989"},
      {"a month of 13", table_header(3, 89, 13, 7, 0, 34, 1), "Month 13 7, 1989"},
      {"100000 records", table_header(3, 89, 3, 7, 100000, 34, 1),
       "\nNumber of records   : 100000\n"},
      {"no records", table_header(3, 89, 3, 7, 0, 34, 1), "\nNumber of records   : 0\n"},
      {"the most records", table_header(3, 89, 3, 7, 0xFFFFFFFF, 34, 1),
       "\nNumber of records   : 4294967295\n"},
      {"record length 65535", table_header(3, 89, 3, 7, 0, 34, 65535),
       "\nRecord length       : 65535 bytes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(table_report_of(c.header), HasSubstr(c.expected));
  }
}

TEST(TableReport, FieldCountFollowsTheTerminator) {
  // Most real tables: 32 x n + 33 bytes, terminator at H - 1.
  Bytes fox = table_header(3, 89, 3, 7, 0, 97, 31);
  // Field k fills the 32 bytes from 32 * k: NAME stands at 32 to 63 and AMOUNT at 64 to 95. That
  // leaves byte 96, the last of the 97, for the terminator.
  put_field(fox, 1, "NAME", 'C', 20, 0);
  put_field(fox, 2, "AMOUNT", 'N', 10, 2);
  fox.resize(97);
  fox[96] = 0x0D;
  const std::string report = table_report_of(fox);
  EXPECT_THAT(report, HasSubstr("\nNumber of fields    : 2\n\n"));
  EXPECT_EQ(field_lines(report),
            "NAME             C         20           0\n"
            "AMOUNT           N         10           2\n");
  EXPECT_THAT(report, HasSubstr("\nDialect             : FoxBase+\n"));

  // The terminator at byte 32 stands where the first descriptor would begin, so the list is empty
  // and the blank line follows the rule directly.
  Bytes empty = table_header(3, 89, 3, 7, 0, 34, 1);
  empty.resize(34);
  empty[32] = 0x0D;
  const std::string none = table_report_of(empty);
  EXPECT_THAT(none, HasSubstr("\nNumber of fields    : 0\n\n"));
  EXPECT_THAT(none, HasSubstr("---------------------------------------------\n\nDialect"));
}

TEST(TableReport, ListsEveryFieldOfALargeHeader) {
  // The header length is 32 * 255 + 33 = 8193, which puts the terminator at 32 * 256 = 8192, the
  // last byte.
  Bytes header = table_header(3, 89, 3, 7, 0, 32 * 255 + 33, 1);
  for (unsigned k = 1; k <= 255; ++k) put_field(header, k, "F" + std::to_string(k), 'N', 5, 0);
  header.resize(32 * 255 + 33);
  header[32 * 256] = 0x0D;
  const std::string report = table_report_of(header);
  EXPECT_THAT(report, HasSubstr("\nNumber of fields    : 255\n"));
  EXPECT_THAT(report, HasSubstr("\nF51              N          5           0\n"));
  // The blank line right after F255 shows that nothing is listed past the last field.
  EXPECT_THAT(report, HasSubstr("\nF255             N          5           0\n\nDialect"));
}

TEST(TableReport, FieldLines) {
  struct Case {
    const char* what;
    std::string name;
    std::uint8_t type, length, decimals;
    const char* line;
    const char* dialect;
  };
  // An upper-case C takes its length from both bytes, 0x2C + 256 * 0x01 = 300, and makes the
  // dialect Clipper; a lower-case c keeps them apart as 44 and 1. Control bytes and bytes that
  // cannot be shown come out as one question mark each. A zero type byte leaves a blank in the
  // type column, so the numbers stay in place.
  const Case cases[] = {
      {"Clipper length", "MEMO", 'C', 0x2C, 0x01, "MEMO             C        300           0\n",
       "Clipper"},
      {"longest Clipper length", "BIG", 'C', 0xFF, 0xFF, "BIG              C      65535           0\n",
       "Clipper"},
      {"lower-case c", "LOW", 'c', 0x2C, 0x01, "LOW              c         44           1\n",
       "FoxBase+"},
      {"numeric with decimals", "AMOUNT", 'N', 10, 2, "AMOUNT           N         10           2\n",
       "FoxBase+"},
      {"ten-character name", "ABCDEFGHIJK", 'D', 8, 0,
       "ABCDEFGHIJ       D          8           0\n", "FoxBase+"},
      {"escape in the name", "\x1b]2;x\x07", 'C', 1, 0,
       "?]2;x?           C          1           0\n", "FoxBase+"},
      {"escape as the type", "T", 0x1b, 1, 0, "T                ?          1           0\n",
       "FoxBase+"},
      {"zero type byte", "T", 0, 1, 0, "T                           1           0\n",
       "FoxBase+"},
      {"DOS code-page name", "\x8e\x99X", 'C', 1, 0,
       "??X              C          1           0\n", "FoxBase+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One field needs 32 + 32 + 1 = 65 bytes, with the terminator in the last one, byte 64.
    Bytes header = table_header(3, 89, 3, 7, 0, 65, 1);
    put_field(header, 1, c.name, c.type, c.length, c.decimals);
    header.resize(65);
    header[64] = 0x0D;
    const std::string report = table_report_of(header);
    EXPECT_EQ(field_lines(report), c.line);
    EXPECT_THAT(report, HasSubstr(std::string("\nDialect             : ") + c.dialect + "\n"));
  }
}

TEST(TableReport, FieldNamesKeepTheColumns) {
  // The type stands in column 18 whatever the name is made of: the name and
  // its padding fill 10 columns on the screen, then 7 spaces follow. Header
  // byte 29 names the code page of the names; with none, they are shown as
  // UTF-8 where they are that.
  struct Case {
    const char* what;
    std::uint8_t mark;
    std::string name;
    std::string shown;
    // The width of the shown name on the screen, which can differ from its length in bytes: two
    // Chinese characters take 6 bytes in UTF-8 but 4 columns.
    std::size_t columns;
  };
  const Case cases[] = {
      {"German", 0x00, "MENGE_\xc3\x84", "MENGE_\xc3\x84", 7},
      {"three umlauts", 0x00, "\xc3\x84\xc3\x96\xc3\x9c", "\xc3\x84\xc3\x96\xc3\x9c", 3},
      {"Cyrillic, 10 bytes", 0x00, "\xd0\x98\xd0\x9c\xd0\xaf\xd0\x9a\xd0\x90",
       "\xd0\x98\xd0\x9c\xd0\xaf\xd0\x9a\xd0\x90", 5},
      {"Chinese, two columns each", 0x00, "\xe5\x90\x8d\xe5\x89\x8d", "\xe5\x90\x8d\xe5\x89\x8d", 4},
      {"a combining mark", 0x00, "CAFE\xcc\x81", "CAFE\xcc\x81", 4},
      {"a cut character", 0x00, "AB\xe5\x90", "AB??", 4},
      {"a right-to-left override", 0x00, "A\xe2\x80\xae" "BC", "A???BC", 6},
      {"ten bytes, eight columns", 0x00, "\xe5\x90\x8d\xe5\x89\x8d" "ABCD", "\xe5\x90\x8d\xe5\x89\x8d" "ABCD", 8},
      {"a character cut at the tenth byte", 0x00, "ABCDEFGH\xe5\x90\x8d", "ABCDEFGH??", 10},
      {"CP1252", 0x03, "gr\xf6\xdf" "e", "gr\xc3\xb6\xc3\x9f" "e", 5},
      {"CP1252, 10 bytes", 0x57, "\xc4\xd6\xdc\xc4\xd6\xdc\xc4\xd6\xdc\xdf",
       "\xc3\x84\xc3\x96\xc3\x9c\xc3\x84\xc3\x96\xc3\x9c\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f", 10},
      {"CP866", 0x26, "\x88\x8c\x9f", "\xd0\x98\xd0\x9c\xd0\xaf", 3},
      {"GBK, two columns each", 0x4D, "\xc3\xfb\xd7\xd6", "\xe5\x90\x8d\xe5\xad\x97", 4},
      {"GBK, 10 bytes", 0x7A, "\xc3\xfb\xd7\xd6\xc3\xfb\xd7\xd6\xc3\xfb",
       "\xe5\x90\x8d\xe5\xad\x97\xe5\x90\x8d\xe5\xad\x97\xe5\x90\x8d", 10},
      {"GBK, a pair cut at byte 10", 0x4D, "ABCDEFGHI\xc3", "ABCDEFGHI?", 10},
      {"Shift-JIS halfwidth katakana, 10 bytes", 0x13, std::string(10, '\xb1'),
       [] {
         // Each stored byte 0xB1 becomes three bytes of UTF-8 but one column, so the full name is
         // 30 bytes in 10 columns.
         std::string katakana;
         for (int i = 0; i < 10; ++i) katakana += "\xef\xbd\xb1";
         return katakana;
       }(),
       10},
      {"CP1255 with a right-to-left mark", 0x7D, "\xf9\xed\xfe", "\xd7\xa9\xd7\x9d?", 3},
      {"CP1255 with a point, which takes no column", 0x7D, "\xf9\xc7", "\xd7\xa9\xd6\xb7", 1},
      {"Korean Hangul filler", 0x4E, "A\xa4\xd4", "A??", 3},
      {"UTF-8 under 0x57", 0x57, "\xe5\x90\x8d\xe5\x89\x8d", "\xe5\x90\x8d\xe5\x89\x8d", 4},
      {"no page", 0x00, "gr\xf6\xdf" "e", "gr??e", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes header = table_header(3, 89, 3, 7, 0, 65, 1);
    header[29] = c.mark;
    put_field(header, 1, c.name, 'N', 5, 0);
    header.resize(65);
    header[64] = 0x0D;
    // The padding is worked out from columns, not bytes: "MENGE_\xc3\x84" is 8 bytes but 7
    // columns, so 10 - 7 + 7 = 10 spaces come before the type.
    EXPECT_EQ(field_lines(table_report_of(header)),
              c.shown + std::string(10 - c.columns + 7, ' ') + "N          5           0\n");
  }
}

// A damaged header length far past the largest header: it is read once,
// into the header buffer and no further, however long the file is.
TEST(TableReport, AHeaderLengthPastTheFieldsInALargeFile) {
  Bytes table = table_header(3, 89, 3, 7, 0, 0xF000, 1);
  put_field(table, 1, "NAME", 'C', 10, 0);
  // The file is 133120 bytes, longer than the 61440 the header claims, so the end of the file does
  // not limit the read. The filler holds no terminator.
  table.resize(130 * 1024, 'x');
  EXPECT_THAT(table_report_of(table), HasSubstr("\nHeader length       : 61440 bytes."));
}

TEST(TableReport, ClipperStaysOnceSeen) {
  Bytes header = table_header(3, 89, 3, 7, 0, 130, 1);
  put_field(header, 1, "A", 'N', 5, 0);
  // Only this field has the long length, 44 + 256 = 300. The plain C field after it must not turn
  // the dialect back.
  put_field(header, 2, "B", 'C', 0x2C, 1);
  put_field(header, 3, "C", 'C', 10, 0);
  header.resize(130);
  header[128] = 0x0D;
  EXPECT_THAT(table_report_of(header), HasSubstr("\nDialect             : Clipper\n"));
}

TEST(TableReport, OddHeaderLengths) {
  struct Case {
    const char* what;
    std::uint16_t header_length;
    std::size_t file_size;
    const char* fields;
    const char* dialect;
  };
  // A header length up to 33 leaves no room for a descriptor. The other counts follow from the
  // stated length and not from the file size: 98 gives (98 - 32) / 32 = 2 even with 40 bytes in
  // the file, and 65535 gives 2046 with only 12.
  const Case cases[] = {
      {"H = 0", 0, 12, "\nNumber of fields    : 0\n", "dBase III"},
      {"H = 1", 1, 12, "\nNumber of fields    : 0\n", "dBase III"},
      {"H = 12", 12, 12, "\nNumber of fields    : 0\n", "dBase III"},
      {"H = 33", 33, 33, "\nNumber of fields    : 0\n", "dBase III"},
      // Past the end of the file the header reads as zero bytes.
      {"H larger than the file", 98, 40, "\nNumber of fields    : 2\n", "dBase III"},
      {"the largest H on a short file", 65535, 12, "\nNumber of fields    : 2046\n",
       "dBase III"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes header = table_header(3, 89, 3, 7, 0, c.header_length, 1);
    // Cuts the image or pads it with zeros to the file size of the case; no terminator is written,
    // and the dialect is dBase III throughout.
    header.resize(c.file_size, 0);
    const std::string report = table_report_of(header);
    EXPECT_THAT(report, HasSubstr(c.fields));
    EXPECT_THAT(report, HasSubstr(std::string("\nDialect             : ") + c.dialect + "\n"));
  }
}

TEST(TableReport, ReadsOnlyTheHeader) {
  // Records after the header must not change the report.
  Bytes table = sample_table();
  // Adds the space of 1234 records of 31 bytes after the 98 header bytes, filled with a byte that
  // would show up if it were taken for a field.
  table.resize(98 + 1234 * 31, '*');
  EXPECT_EQ(table_report_of(table), kSampleReport);
}

TEST(TableReport, EveryTruncationOfAValidHeader) {
  // Whatever length the file was cut to, the report comes out whole: one
  // field line for each descriptor the header length names, no stray bytes.
  Bytes full = table_header(3, 114, 8, 26, 3, 32 * 3 + 33, 40);
  put_field(full, 1, "ID", 'N', 8, 0);
  put_field(full, 2, "NAME", 'C', 0x2C, 1);
  put_field(full, 3, "WHEN", 'D', 8, 0);
  full.resize(32 * 3 + 33);
  // The header length is 129, so this is its last byte. Cuts that lose it still list 3 fields,
  // because (129 - 32) / 32 gives 3 whole descriptors without a terminator.
  full[32 * 4] = 0x0D;
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    bool accepted = false;
    const std::string report = table_report_of(Bytes(full.begin(), full.begin() + length), &accepted);
    // With no bytes at all the signature reads as 0 and the table is refused; a single byte is
    // already enough to be accepted.
    if (length == 0) {
      EXPECT_FALSE(accepted);
      continue;
    }
    // Stops the test here on a refusal, since report.back() below needs a report that is not
    // empty.
    ASSERT_TRUE(accepted);
    EXPECT_THAT(report, HasSubstr("Field Name   Field Type  Length      Decimals\n"));
    EXPECT_EQ(report.back(), '\n');
    // Zero bytes from missing descriptors must not reach the output: apart from newlines only
    // printable ASCII is allowed.
    for (char byte : report) EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7F));
    // Cut before byte 8 the header length reads as 0; from byte 9 on it is
    // whole (129 fits one byte) and the missing descriptor bytes read as zero.
    EXPECT_THAT(report, HasSubstr(length <= 8 ? "\nNumber of fields    : 0\n"
                                              : "\nNumber of fields    : 3\n"));
  }
  // The uncut header shows the real values again, with the long length of NAME as 44 + 256 = 300.
  EXPECT_THAT(table_report_of(full), HasSubstr("NAME             C        300           0\n"));
}

}  // namespace
}  // namespace hdrvue::testing
