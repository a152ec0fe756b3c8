/*
 * Builds index files in memory and compares the whole printed report with the expected text. The
 * rows show how the type is found: offsets 10, 16, 22 and 24 are tried in that order for two
 * printable bytes that stand two apart, and only when none has such a pair is a key of one or two
 * characters looked for. The expression then starts at the offset that matched. Most tests go
 * through index_report_of(); one calls report_index() on a file whose reads fail, and the last two
 * call the byte checks directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "capture_output.h"
#include "index/index_report.h"

#include "index/index_kind.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

// Converts nothing: callers pass the name and expression as they should appear, already in upper
// case and with '?' for control bytes.
std::string report(const std::string& name, const std::string& type,
                   const std::string& expression) {
  return "\n\n        Filename : " + name + "\n            Type : " + type +
         "\nIndex Expression : " + expression + "\n\n";
}

TEST(IndexReport, PrintsTheNamesNtxSample) {
  Bytes image = index_image(1024, 22, "upper(last)+upper(first)");
  EXPECT_EQ(index_report_of(image, "C:\\data\\names.ntx"),
            report("C:\\DATA\\NAMES.NTX", "Clip", "UPPER(LAST)+UPPER(FIRST)"));
}

TEST(IndexReport, KindAndExpression) {
  struct Case {
    const char* what;
    Bytes image;
    const char* type;
    std::string expression;
  };
  // Bytes 10 and 12 are 'A' and 'B', which makes a pair, but the expression shown stops at the
  // zero in byte 11, so only "A" is expected.
  Bytes pair_only = index_image(64, 10, "A");
  pair_only[12] = 'B';  // byte 11 stays zero: only 10 and 12 matter
  // "AB" fills bytes 10 and 11 and leaves 12 zero, so offset 10 has no pair. Bytes 16 and 18 make
  // one, and the zero at 17 ends the expression after "K".
  Bytes gap_at_12 = index_image(64, 10, "AB");  // byte 12 is not printable
  gap_at_12[16] = 'K';
  gap_at_12[18] = 'Y';
  Bytes with_zero = index_image(64, 24, "NAME");
  with_zero[26] = 'M';
  with_zero[28] = 0;  // shown up to here
  with_zero[29] = 'X';
  const Case cases[] = {
      {"dBase II at 10", index_image(64, 10, "key"), "dB2", "KEY"},
      {"FoxBase at 16", index_image(64, 16, "city+zip"), "Fox", "CITY+ZIP"},
      {"Clipper at 22", index_image(64, 22, "ntx_char->v1"), "Clip", "NTX_CHAR->V1"},
      {"dBase III at 24", index_image(64, 24, "v1+v2"), "dB3", "V1+V2"},
      {"10 wins over later offsets", index_image(64, 10, std::string(40, 'a')), "dB2",
       std::string(40, 'A')},
      {"the byte between never matters", pair_only, "dB2", "A"},
      {"byte 12 not printable moves on", gap_at_12, "Fox", "K"},
      {"nothing printable", index_image(64, 0, ""), "Unk", ""},
      {"12 bytes", index_image(12, 10, "AB"), "Unk", ""},
      {"13 bytes", index_image(13, 10, "ABC"), "dB2", "ABC"},
      {"empty file", {}, "Unk", ""},
      {"cut to 99 bytes", index_image(300, 24, std::string(150, 'x')), "dB3",
       std::string(99, 'X')},
      {"a zero byte ends it", with_zero, "dB3", "NAME"},
      {"a line feed ends the line", index_image(64, 24, "ABC\nD"), "dB3", "ABC?"},
      {"digits and signs unchanged", index_image(64, 24, "str(n,10,2)+dtos(d)"), "dB3",
       "STR(N,10,2)+DTOS(D)"},
      {"control bytes", index_image(64, 24, "AB \x1b]0;x\x07 c"), "dB3", "AB ?]0;X? C"},
      {"ends at end of file", index_image(0, 22, "ab"), "Unk", ""},
      {"ends at end of file, longer", index_image(0, 22, "abcd"), "Clip", "ABCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name is the same in each row while the type changes: the type comes from the bytes, not
    // from the file's extension.
    EXPECT_EQ(index_report_of(c.image, "x.idx"), report("X.IDX", c.type, c.expression));
  }
}

// `header`, zero-filled to `size` bytes, with `key` at `offset`.
Bytes with_key(Bytes header, std::size_t size, std::size_t offset, const std::string& key) {
  // The key must fit, offset + key.size() <= size, as the loop below writes without a check. A
  // header longer than `size` would be cut.
  header.resize(size, 0);
  for (std::size_t i = 0; i < key.size(); ++i) header[offset + i] = static_cast<std::uint8_t>(key[i]);
  return header;
}

// Index headers as their writers lay them out, with the key expression
// followed by zero bytes.
Bytes clipper_index(const std::string& key) {  // .ntx: expression at 22
  // These 22 bytes end right where the key begins. Byte 18 is 0x3C, which is printable, but byte
  // 16 is zero, so offset 16 does not match before 22 is reached.
  const Bytes image = {0x06, 0x00, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                 0x0A, 0x00, 0x02, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x1E, 0x00};
  return with_key(image, 1024, 22, key);
}

Bytes dbase3_index(const std::string& key) {  // .ndx: expression at 24
  // Bytes 10, 16 and 22 are zero, so none of the earlier offsets can match before 24.
  const Bytes image = {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                 0x02, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00};
  return with_key(image, 1024, 24, key);
}

Bytes foxbase_index(const std::string& key) {  // .idx: expression at 16
  const Bytes image = {0x00, 0x02, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                 0x00, 0x06, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00};
  return with_key(image, 1536, 16, key);
}

// Such keys have no printable byte two places after their first one. They count when the first
// byte is printable, the second is printable or zero, and the third is a zero that was really
// read: "X" at 22 needs a file of 25 bytes, not 23 or 24.
TEST(IndexReport, KeysOfOneOrTwoCharacters) {
  struct Case {
    const char* what;
    Bytes image;
    const char* type;
    const char* expression;
  };
  Bytes cut_after_key = index_image(23, 22, "X");  // the file ends after the key
  Bytes pair_later = foxbase_index("ID");
  pair_later[24] = 'A';  // a pair at 24 and 26 wins over the short key at 16
  pair_later[25] = 'B';
  pair_later[26] = 'C';
  Bytes space_key = clipper_index("I ");
  // Keys with zero bytes inside are given with their length, since a std::string made from a plain
  // literal stops at the first zero.
  const Case cases[] = {
      {"Clipper on ID", clipper_index("ID"), "Clip", "ID"},
      {"Clipper on X", clipper_index("x"), "Clip", "X"},
      {"dBase III on ID", dbase3_index("ID"), "dB3", "ID"},
      {"dBase III on X", dbase3_index("X"), "dB3", "X"},
      {"FoxBase on ID", foxbase_index("id"), "Fox", "ID"},
      {"FoxBase on X", foxbase_index("X"), "Fox", "X"},
      {"a space as the second character", space_key, "Clip", "I "},
      {"cut just after the key", cut_after_key, "Unk", ""},
      {"cut one byte later", index_image(24, 22, "X"), "Unk", ""},
      {"cut two bytes later", index_image(25, 22, "X"), "Clip", "X"},
      {"a pair anywhere comes first", pair_later, "dB3", "ABC"},
      {"a byte after the zero does not matter", index_image(64, 24, std::string("K\0\0Z", 4)), "dB3",
       "K"},
      {"a control byte is not a key", index_image(64, 24, std::string("K\x01\0", 3)), "Unk", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(index_report_of(c.image, "x.ntx"), report("X.NTX", c.type, c.expression));
  }
}

TEST(IndexReport, AFailingReadPrintsNothing) {
  TempDir dir;
  // Declared after `dir`, so it is destroyed before the directory it was made in.
  const UnreadableFile unreadable(dir, "failing");
  FILE* failing = std::fopen(unreadable.path().c_str(), "rb");
  ASSERT_NE(failing, nullptr);
  char name[] = "x.ntx";
  std::string out;
  // Starts as printed(), so the check of the ending fails if the report does not say that the file
  // was unreadable.
  ReportOutcome outcome = ReportOutcome::printed();
  out = capture_output([&] { outcome = report_index(failing, name); });
  // The test closes the file, so report_index() must leave it open.
  std::fclose(failing);
  EXPECT_EQ(outcome.ending, ReportOutcome::Ending::unreadable);
  EXPECT_NE(outcome.error, 0);
  EXPECT_EQ(out, "");
}

// The escape byte becomes '?', while the two UTF-8 bytes of the accented letter pass through
// unchanged and only the ASCII letters are upper-cased.
TEST(IndexReport, FileNameIsMadeSafe) {
  EXPECT_EQ(index_report_of(index_image(64, 24, "KEY"), "\x1b[2Jnames\xc3\xa9.idx"),
            report("?[2JNAMES\xc3\xa9.IDX", "dB3", "KEY"));
}

TEST(IndexReport, EveryTruncationOfAValidIndex) {
  const std::string expression = "NAMES->LAST";
  const Bytes full = index_image(1024, 22, expression);
  // The expression fills bytes 22 to 32. A cut at 24 leaves "NA" without byte 24, so nothing
  // matches; at 25 "NAM" is shown; from 33 on the whole expression is, since substr() stops at its
  // end.
  for (std::size_t length = 0; length <= 64; ++length) {
    SCOPED_TRACE(length);
    const Bytes cut(full.begin(), full.begin() + static_cast<long>(length));
    // The pair at 22 and 24 needs 25 bytes; then as much of the expression as is left.
    const std::string expected =
        length < 25 ? report("X.NTX", "Unk", "")
                    : report("X.NTX", "Clip", expression.substr(0, length - 22));
    EXPECT_EQ(index_report_of(cut, "x.ntx"), expected);
  }
}

TEST(HasPrintablePair, LooksAtOffsetAndOffsetPlusTwo) {
  // Space and '~' are the first and last printable ASCII characters. With 'x' in the middle,
  // offset 1 would find a pair in bytes 1 and 3 if the size of 3 were ignored.
  for (int middle : {0x00, 0x1b, int{'x'}, 0xFF}) {
    SCOPED_TRACE(middle);
    const Bytes image = {' ', static_cast<std::uint8_t>(middle), '~', 'A', 'A'};
    EXPECT_TRUE(has_printable_pair(image.data(), 3, 0));
    EXPECT_FALSE(has_printable_pair(image.data(), 3, 1));  // the third byte is past the end
  }
  // 0x1F and 0x7F lie just outside the printable range on either side, and 0x80 is the first byte
  // beyond ASCII.
  for (int edge : {0x1F, 0x7F, 0x80}) {
    SCOPED_TRACE(edge);
    const Bytes image = {static_cast<std::uint8_t>(edge), 'A', 'A'};
    EXPECT_FALSE(has_printable_pair(image.data(), image.size(), 0));
  }
}

// Past the bytes read there is nothing, not a zero byte: a short key cut at
// its padding is no key.
TEST(HasShortKey, NeedsItsZeroByteInTheBytesRead) {
  // The array does hold a zero at byte 2 and at byte 5, so the sizes 2 and 5 fail only if the
  // check respects the size it is given.
  const Bytes image = {'A', 0, 0, 'A', 'B', 0};
  EXPECT_TRUE(has_short_key(image.data(), 3, 0));
  EXPECT_FALSE(has_short_key(image.data(), 2, 0));
  EXPECT_TRUE(has_short_key(image.data(), 6, 3));
  EXPECT_FALSE(has_short_key(image.data(), 5, 3));
}

}  // namespace
}  // namespace hdrvue::testing
