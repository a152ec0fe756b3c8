/*
 * Checks the header's decoding functions one at a time on values held in memory, without opening a
 * file. The small functions get single bytes; count_fields and decode_field get byte arrays laid
 * out as on disk, with descriptors of 32 bytes following the first 32 header bytes.
 */
#include "table/table_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace hdrvue {
namespace {

TEST(FullYear, FollowsTheTwoDigitWindowBelow100) {
  // Bytes 80 to 99 fall in the 1900s and 0 to 79 in the 2000s; from 100 on the byte is added to
  // 1900. So 0 and 100 both give 2000, and 255 gives 2155.
  const struct {
    unsigned byte;
    unsigned year;
  } cases[] = {{89, 1989}, {80, 1980}, {99, 1999}, {0, 2000}, {5, 2005},
               {79, 2079}, {100, 2000}, {114, 2014}, {126, 2026}, {255, 2155}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(full_year(static_cast<std::uint8_t>(c.byte)), c.year);
  }
}

TEST(MonthName, NamesOneToTwelveOnly) {
  EXPECT_STREQ(month_name(1), "January");
  EXPECT_STREQ(month_name(12), "December");
  EXPECT_EQ(month_name(0), nullptr);
  EXPECT_EQ(month_name(13), nullptr);
  EXPECT_EQ(month_name(255), nullptr);
}

TEST(TableSignature, AcceptsOnly03And83) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(is_table_signature(static_cast<std::uint8_t>(byte)), byte == 0x03 || byte == 0x83);
  }
}

TEST(CountFields, StopsAtTheTerminatorOrTheHeaderEnd) {
  struct Case {
    const char* what;
    unsigned header_length;
    std::vector<unsigned> terminator_at;
    unsigned fields;
  };
  // Without a terminator the count is the number of whole descriptors that fit after the first 32
  // bytes: 98 - 32 = 66 holds 2, and 65535 - 32 = 65503 holds 2046.
  const Case cases[] = {
      {"32 x n + 33, terminator at H - 1", 97, {96}, 2},
      {"32 x n + 34, terminator at H - 2", 98, {96}, 2},
      {"only the terminator", 34, {32}, 0},
      {"H = 33", 33, {32}, 0},
      {"H below 33", 20, {}, 0},
      {"H = 0", 0, {}, 0},
      {"32 x n + 34, no terminator", 98, {}, 2},
      {"a part descriptor before H - 1 is none", 97, {}, 2},
      {"terminator ends the list early", 500, {96}, 2},
      {"255 fields", 32 * 255 + 33, {32 * 256}, 255},
      {"the largest header, no terminator", 65535, {}, 2046},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The filler is not the terminator byte, so the list can end early only where a case puts one.
    std::vector<std::uint8_t> header(kHeaderBufferSize, 'X');
    for (unsigned at : c.terminator_at) header[at] = kHeaderTerminator;
    EXPECT_EQ(count_fields(header.data(), static_cast<std::uint16_t>(c.header_length)), c.fields);
  }
}

TEST(DecodeField, ReadsNameTypeLengthAndClipperLengths) {
  std::uint8_t descriptor[32] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'N'};
  descriptor[16] = 10;
  descriptor[17] = 2;
  FieldDescriptor field = decode_field(descriptor);
  EXPECT_STREQ(field.name, "ABCDEFGHIJ");  // the eleventh name byte is never used
  EXPECT_STREQ(field.type, "N");
  EXPECT_EQ(field.length, 10);
  EXPECT_EQ(field.decimals, 2);
  EXPECT_FALSE(field.clipper_length);

  // With type C the two bytes form one number, low byte first: 0x2C + 256 * 0x01 = 300, and
  // decimals becomes 0.
  descriptor[11] = 'C';
  descriptor[16] = 0x2C;
  descriptor[17] = 0x01;
  field = decode_field(descriptor);
  EXPECT_EQ(field.length, 300);
  EXPECT_EQ(field.decimals, 0);
  EXPECT_TRUE(field.clipper_length);

  descriptor[16] = 0xFF;
  descriptor[17] = 0xFF;
  EXPECT_EQ(decode_field(descriptor).length, 65535);

  // Bytes 16 and 17 still hold 0xFF from the step before and are now read as two numbers.
  descriptor[11] = 'c';  // only upper-case C carries a long length
  field = decode_field(descriptor);
  EXPECT_EQ(field.length, 255);
  EXPECT_EQ(field.decimals, 255);
  EXPECT_FALSE(field.clipper_length);
}

TEST(DecodeField, NameStopsAtTheFirstZeroByte) {
  const std::uint8_t descriptor[32] = {'I', 'D', 0, 'X', 'Y', 0, 0, 0, 0, 0, 0, 0};
  const FieldDescriptor field = decode_field(descriptor);
  EXPECT_STREQ(field.name, "ID");
  EXPECT_STREQ(field.type, "");
}

}  // namespace
}  // namespace hdrvue
