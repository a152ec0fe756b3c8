/*
 * Checks how a table's field names are turned into UTF-8 that can be shown. A mark byte, given
 * directly or read from byte 29 of the table's header, selects a code page or none, and the name
 * is then decoded with that page into a buffer of fixed size. Without a page the bytes are taken
 * as UTF-8. Whatever cannot be decoded or must not be shown, such as controls and invisible marks,
 * comes out as '?'. The tests cover the choice of page, the decoding and the size of the output in
 * turn.
 */
#include "table/field_name.h"
#include "table/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hdrvue {
namespace {

// Runs a name through the same two steps as a table's field: mark to page, then page to UTF-8. A
// mark without a page passes a null page on, which is a valid argument and not an error.
std::string shown_name(const std::string& name, std::uint8_t mark) {
  // The zero fill supplies the terminator, since std::string::copy writes none. At most one byte
  // less than the buffer is copied, so the last zero survives even for a name of full length.
  char field_name[kFieldNameBufferSize] = {};
  name.copy(field_name, kFieldNameBufferSize - 1);
  char shown[kShownNameBufferSize];
  show_field_name(field_name, code_page_of_mark(mark), shown);
  return shown;
}

TEST(CodePageOfMark, NamesThePagesOfTheLanguageDrivers) {
  const struct {
    unsigned mark;
    const char* page;
  } cases[] = {
      {0x01, "cp437"},  {0x1B, "cp437"},      {0x02, "cp850"},       {0x37, "cp850"},
      {0x03, "cp1252"}, {0x57, "cp1252"},     {0x59, "cp1252"},      {0xC8, "cp1250"},
      {0xC9, "cp1251"}, {0xCB, "cp1253"},     {0xCA, "cp1254"},      {0x7D, "cp1255"},
      {0x7E, "cp1256"}, {0xCC, "cp1257"},     {0x50, "cp874"},       {0x7C, "cp874"},
      {0x87, "cp852"},  {0x26, "cp866"},      {0x65, "cp866"},       {0x66, "cp865"},
      {0x67, "cp861"},  {0x86, "cp737"},      {0x88, "cp857"},       {0x24, "cp860"},
      {0x1C, "cp863"},  {0x04, "mac_roman"},  {0x96, "mac_cyrillic"}, {0x97, "mac_latin2"},
      {0x98, "mac_greek"}, {0x13, "cp932"},   {0x7B, "cp932"},       {0x4D, "gbk"},
      {0x7A, "gbk"},    {0x4E, "cp949"},      {0x79, "cp949"},       {0x4F, "cp950"},
      {0x78, "cp950"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    const CodePage* page = code_page_of_mark(static_cast<std::uint8_t>(c.mark));
    // Must stop the test here: a null page would be dereferenced on the next line.
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->name, c.page);
  }
  // 0 is what dBase III, Clipper and FoxBase+ write; 0xF0 is python-dbf's
  // own mark for UTF-8; 0x68 and 0x69 are Kamenicky and Mazovia, which no
  // codec holds.
  for (unsigned mark : {0x00u, 0x05u, 0x0Cu, 0x68u, 0x69u, 0x7Fu, 0x80u, 0xF0u, 0xFFu}) {
    // Marks without a page must give null and not some default page, because null is what makes
    // the name be read as plain bytes or UTF-8.
    SCOPED_TRACE(mark);
    EXPECT_EQ(code_page_of_mark(static_cast<std::uint8_t>(mark)), nullptr);
  }
}

// The second argument is the number of header bytes available. With 29 the last readable index is
// 28, so the mark at index 29 must not be used although the array holds it; with 30 it is just
// within reach. A mark of 0 gives no page even when the header is long enough.
TEST(CodePageOfTable, NeedsAHeaderThatHoldsByte29) {
  std::vector<std::uint8_t> header(32, 0);
  header[29] = 0x03;
  EXPECT_EQ(code_page_of_table(header.data(), 29), nullptr);
  ASSERT_NE(code_page_of_table(header.data(), 30), nullptr);
  EXPECT_STREQ(code_page_of_table(header.data(), 30)->name, "cp1252");
  header[29] = 0;
  EXPECT_EQ(code_page_of_table(header.data(), 30), nullptr);
}

// Under a single-byte page, a name that is well-formed UTF-8 is kept as it is, and otherwise the
// page decodes it: with mark 0x57, "CAF\xc3\x89" stays unchanged while "CAF\xc9" becomes
// "CAF\xc3\x89". An incomplete character at the end counts as cut UTF-8 only in a name of full
// length with a complete multibyte character before it. Double-byte pages skip this test, so
// "\xce\xbb" under GBK is one Chinese character and not a Greek letter.
TEST(ShowFieldName, InTheTablesCodePage) {
  const struct {
    const char* what;
    unsigned mark;
    std::string name;
    std::string shown;
  } cases[] = {
      // No code page: the bytes as they are, made safe.
      {"mark 0, CP1252 bytes", 0x00, "CAF\xc9", "CAF?"},
      {"mark 0, UTF-8", 0x00, "CAF\xc3\x89", "CAF\xc3\x89"},
      {"an unknown mark", 0xF0, "CAF\xc9", "CAF?"},
      {"an unknown mark, UTF-8", 0x05, "\xd0\x98\xd0\x9c\xd0\xaf", "\xd0\x98\xd0\x9c\xd0\xaf"},
      {"ASCII in a page", 0x13, "AMOUNT_1", "AMOUNT_1"},
      {"an escape in a page", 0x03, "\x1b[2J", "?[2J"},
      // Single-byte code pages.
      {"CP1252 CAFE with an acute", 0x57, "CAF\xc9", "CAF\xc3\x89"},
      {"CP1252 groesse", 0x57, "gr\xf6\xdf" "e", "gr\xc3\xb6\xc3\x9f" "e"},
      {"CP1252 undefined 0x81", 0x03, "A\x81" "B", "A?B"},
      {"CP1253 undefined 0xD2", 0xCB, "\xc1\xd2", "\xce\x91?"},
      {"CP874 undefined 0xFF", 0x50, "\xff", "?"},
      {"CP437 controls stay '?'", 0x01, "A\x1b" "B\x80", "A?B\xc3\x87"},
      {"CP866", 0x26, "\x88\x8c\x9f", "\xd0\x98\xd0\x9c\xd0\xaf"},
      {"CP1251", 0xC9, "\xc8\xcc\xdf", "\xd0\x98\xd0\x9c\xd0\xaf"},
      {"CP852 Lodz", 0x64, "\x9d\xe0" "D\x8d", "\xc5\x81\xc3\x93" "D\xc5\xb9"},
      {"CP737 Greek", 0x6A, "\x84\xa2\xa2\xe1\x9b\x98", "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1"},
      {"Mac Roman", 0x04, "\x8e", "\xc3\xa9"},
      {"CP850 soft hyphen", 0x02, "A\xf0" "B", "A?B"},
      // UTF-8 under a single-byte code page: shapelib writes it so.
      {"UTF-8 under 0x57", 0x57, "CAF\xc3\x89", "CAF\xc3\x89"},
      {"UTF-8 cut at 10 bytes", 0x57, "\xc3\x89" "BCDEFGH\xc3", "\xc3\x89" "BCDEFGH?"},
      {"UTF-8 cut after two of three", 0x57, "\xc3\x89" "BCDEFG\xe5\x90", "\xc3\x89" "BCDEFG??"},
      // A last byte that could lead a UTF-8 character, with none before:
      // the page's letter.
      {"CP1252 A umlaut at byte 10", 0x57, "ABCDEFGHI\xc4", "ABCDEFGHI\xc3\x84"},
      {"CP1252 A tilde at byte 10", 0x57, "ABCDEFGHI\xc3", "ABCDEFGHI\xc3\x83"},
      {"CP1251 Ya at byte 10", 0xC9, "NAME_ABCD\xdf", "NAME_ABCD\xd0\xaf"},
      {"CP1252 two bytes at the end", 0x57, "ABCDEFGH\xe5\x90", "ABCDEFGH\xc3\xa5?"},
      {"UTF-8 of 10 bytes", 0x57, "\xd0\x98\xd0\x9c\xd0\xaf\xd0\x9a\xd0\x90",
       "\xd0\x98\xd0\x9c\xd0\xaf\xd0\x9a\xd0\x90"},
      {"a lead byte at the end of a shorter name", 0x57, "ABCDEFGH\xc3", "ABCDEFGH\xc3\x83"},
      {"CP1251 bytes that are UTF-8 too", 0xC9, "\xd0\xbf", "\xd0\xbf"},
      // Double-byte code pages: always the code page.
      {"GBK", 0x4D, "\xc3\xfb\xd7\xd6", "\xe5\x90\x8d\xe5\xad\x97"},
      {"GBK that is well-formed UTF-8", 0x7A, "\xce\xbb", "\xe4\xbd\x8d"},
      {"GBK pair cut at byte 10", 0x4D, "ABCDEFGHI\xd6", "ABCDEFGHI?"},
      {"GBK pair cut by the end", 0x4D, "\xc3\xfb\xd7", "\xe5\x90\x8d?"},
      {"GBK lone 0x80", 0x4D, "\x80" "A", "?A"},
      {"GBK no pair, then go on", 0x4D, "\x81\x7f\xc3\xfb", "??\xe5\x90\x8d"},
      {"Shift-JIS with a 0x5C trail", 0x13, "\x95\x5c", "\xe8\xa1\xa8"},
      {"Shift-JIS halfwidth katakana", 0x7B, "\xb1\xb2\xb3", "\xef\xbd\xb1\xef\xbd\xb2\xef\xbd\xb3"},
      {"Shift-JIS 0x80, a C1 control", 0x13, "\x80" "A", "?A"},
      {"Shift-JIS no pair with a space", 0x13, "\x81\x20" "A", "? A"},
      {"Korean", 0x4E, "\xc0\xcc\xb8\xa7", "\xec\x9d\xb4\xeb\xa6\x84"},
      {"Korean Hangul filler", 0x79, "A\xa4\xd4" "B", "A??B"},
      {"Korean soft hyphen", 0x4E, "\xa1\xa9", "??"},
      {"Big5", 0x4F, "\xa6\x57\xba\xd9", "\xe5\x90\x8d\xe7\xa8\xb1"},
      // Marks that hide, which the Hebrew and Arabic pages hold.
      {"CP1255 Hebrew", 0x7D, "\xf9\xed", "\xd7\xa9\xd7\x9d"},
      {"CP1255 LRM and RLM", 0x7D, "\xfd\xf9\xfe", "?\xd7\xa9?"},
      {"CP1256 Arabic", 0x7E, "\xc7\xd3\xe3", "\xd8\xa7\xd8\xb3\xd9\x85"},
      {"CP1256 ZWNJ, ZWJ, LRM, RLM", 0x7E, "\xc7\x9d\x9e\xfd\xfe", "\xd8\xa7????"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown_name(c.name, static_cast<std::uint8_t>(c.mark)), c.shown);
  }
}

// Ten bytes that each grow to three give 30 bytes of text, and the terminator makes 31. The length
// must equal the buffer size less one, so the buffer is neither too small nor larger than the
// worst case needs.
TEST(ShowFieldName, TheLongestNamesFitTheBuffer) {
  // Ten bytes, each three bytes of UTF-8 once shown.
  const struct {
    unsigned mark;
    std::string name;
  } cases[] = {
      {0x13, std::string(10, '\xb1')},  // halfwidth katakana
      {0x01, std::string(10, '\xdb')},  // a block graphic
      {0x03, std::string(10, '\x80')},  // the euro sign
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    // The eight extra bytes stand behind the real buffer size and are filled with 'X', so that a
    // write past the end lands in this array and can be seen.
    char shown[kShownNameBufferSize + 8];
    std::string(sizeof shown, 'X').copy(shown, sizeof shown);
    char field_name[kFieldNameBufferSize] = {};
    c.name.copy(field_name, kFieldNameBufferSize - 1);
    show_field_name(field_name, code_page_of_mark(static_cast<std::uint8_t>(c.mark)), shown);
    EXPECT_EQ(std::string(shown).size(), kShownNameBufferSize - 1);
    // This is the first byte past the real buffer; the terminator belongs one place before it.
    EXPECT_EQ(shown[kShownNameBufferSize], 'X');
  }
}

}  // namespace
}  // namespace hdrvue
