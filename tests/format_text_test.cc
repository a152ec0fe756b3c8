/*
 * Runs format_text() and the C library's vsnprintf() on the same format, arguments and room, and
 * requires the same length and the same bytes. made() calls both formatters while the first test's
 * table is being built, so the loop after it only compares stored results. The second test asks
 * for the other half of the contract: -1 for formats that format_text() does not take and for
 * results that do not fit. It goes through format_only(), which keeps nothing but the returned
 * length.
 */
#include "console/format_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace hdrvue {
namespace {

// What format_text() and vsnprintf() make of one format and its arguments,
// each given `size` bytes.
struct Made {
  int length = 0;
  // Holds length + 1 bytes, so the terminating zero is compared too. Stays empty when
  // format_text() returns a negative length.
  std::string text;
  int expected_length = 0;
  std::string expected;
};

// GCC does not accept the attribute after the declarator of a definition, hence this separate
// declaration. 2 and 3 are the positions of the format and of the first argument it uses, counted
// from 1.
Made made(std::size_t size, const char* format, ...) __attribute__((format(printf, 2, 3)));
Made made(std::size_t size, const char* format, ...) {
  Made out;
  std::string buffer(size + 8, '#');  // room past `size`, to see nothing is written there
  std::string expected(size + 8, '#');
  va_list args;
  va_start(args, format);
  va_list again;
  // Copied before the first use: once format_text() has taken arguments from `args`, that list
  // can't be read again from its start.
  va_copy(again, args);
  out.length = format_text(buffer.data(), size, format, args);
  out.expected_length = std::vsnprintf(expected.data(), size, format, again);
  va_end(again);
  va_end(args);
  EXPECT_EQ(buffer.substr(size), std::string(8, '#')) << "written past the room given";
  if (out.length >= 0) out.text = buffer.substr(0, static_cast<std::size_t>(out.length) + 1);
  // vsnprintf() returns the length the whole text would need, even when it cut the text, so the
  // length must be below `size` before it may be used to take bytes out.
  if (out.expected_length >= 0 && static_cast<std::size_t>(out.expected_length) < size) {
    out.expected = expected.substr(0, static_cast<std::size_t>(out.expected_length) + 1);
  }
  return out;
}

// The last two rows give exactly the room needed: "ORDERS.DBF" is 10 characters and a zero, so 11
// bytes; "%5u" makes 5 and a zero, so 6.
TEST(FormatText, MakesTheBytesOfSnprintf) {
  const struct {
    const char* what;
    Made made;
  } cases[] = {
      {"text alone", made(64, "\nField Name   Field Type  Length      Decimals\n")},
      {"nothing", made(64, "%s", "")},
      {"a percent sign", made(64, "100%% of %s%%", "it")},
      {"strings", made(64, "\n%s was not found, %s.\n", "ORDERS.DBF", "please")},
      {"a name padded on the right", made(64, "[%-*s]", 10, "AMOUNT")},
      {"a name as wide as its field", made(64, "[%-*s]", 6, "AMOUNT")},
      {"a name wider than its field", made(64, "[%-*s]", 3, "AMOUNT")},
      {"a width of zero", made(64, "[%-*s]", 0, "AB")},
      {"a negative width pads on the right", made(64, "[%*s]", -8, "AB")},
      {"a width padded on the left", made(64, "[%*s]", 8, "AB")},
      {"a fixed width", made(64, "[%1s][%12s][%-3s]", "C", "FoxBase+", "N")},
      {"unsigned", made(64, "%u %5u %2u %2u", 0u, 7u, 65535u, 2u)},
      {"the largest unsigned", made(64, "%u|%12u|%-12u|", UINT_MAX, UINT_MAX, UINT_MAX)},
      {"signed", made(64, "%d %d %5d %-5d|", 7, -7, -42, -42)},
      {"the ends of int", made(64, "%d %d", INT_MIN, INT_MAX)},
      {"a report line", made(64, "%-*s       %1s      %5u          %2u\n", 12, "N\xc3\xa4me",
                             "C", 254u, 0u)},
      {"a date line", made(64, "\nDate of last update : %s %d, %u", "March", 7, 2024u)},
      {"a text that just fits", made(11, "%s", "ORDERS.DBF")},
      {"padding that just fits", made(6, "%5u", 1u)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.made.length, c.made.expected_length);
    EXPECT_EQ(c.made.text, c.made.expected);
  }
}

// format_text() alone, with no check of the format: the cases below are
// formats that the compiler's checks of printf formats would stop.
int format_only(std::size_t size, const char* format, ...) {
  std::string buffer(size + 1, '#');
  va_list args;
  va_start(args, format);
  const int length = format_text(buffer.data(), size, format, args);
  va_end(args);
  return length;
}

// Room counts the terminating zero, so 10 bytes are too few for "ORDERS.DBF" and 5 too few for
// "%5u", one less each than in the test above. The 23-digit width is larger than a 64-bit integer
// holds, and must give -1 instead of wrapping to a small width.
TEST(FormatText, LeavesToSnprintfWhatItDoesNotTake) {
  const struct {
    const char* what;
    int length;
  } cases[] = {
      {"another conversion", format_only(64, "%x", 255u)},
      {"a character", format_only(64, "%c", 'A')},
      {"a length", format_only(64, "%ld", 7L)},
      {"a precision", format_only(64, "[%5.2s]", "ABCD")},
      {"zero padding", format_only(64, "%05u", 7u)},
      {"a sign", format_only(64, "%+d", 7)},
      {"a space for the sign", format_only(64, "% d", 7)},
      {"a percent sign at the end", format_only(64, "50%")},
      {"a null string", format_only(64, "[%s]", static_cast<const char*>(nullptr))},
      {"a text one byte too long", format_only(10, "%s", "ORDERS.DBF")},
      {"padding one byte too long", format_only(5, "%5u", 1u)},
      {"a width past the room", format_only(8, "%99s", "A")},
      {"a width past any room", format_only(8, "%99999999999999999999999s", "A")},
      {"no room at all", format_only(0, "A")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.length, -1);
  }
}

}  // namespace
}  // namespace hdrvue
