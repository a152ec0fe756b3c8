// The whole program as a process without a console or controlling
// terminal: exact standard output, standard error and exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/hdrvue.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

// Checks the program from the outside: most tests write files into a temporary folder, run the
// program on one of them and compare its output and exit status exactly. A single table test
// instead calls the placement function for the closing lines directly. The constants and the
// helper below hold texts the program must print byte for byte, so a change of wording there has
// to be made here too. Apart from one test that switches the current folder and restores it, the
// tests share no changing state.
const char kUsage[] =
    "\nUsage - C:\\>\x1b[1mHDRVUE\x1b[0m [d:\\][path\\]\x1b[1mfilename.ext\x1b[0m\n"
    "\nThis program will detect, by file extension, the type of"
    "\nfile you are requesting information about.  If it detects"
    "\na file extension of DBF, it will display data about the"
    "\ndatabase.  If it detects NDX, NTX or IDX it will display"
    "\ninformation about the index file.";

const char kNotATable[] = "\nNot a dBase III, Clipper or FoxBase+ compatible file.\n";

// The name must be passed as the program shows it, upper-cased and with control bytes already
// turned into question marks; nothing is converted here.
std::string not_found_message(const std::string& upper_name) {
  return "\n" + upper_name + " was not found, please check the filename.\n";
}

// Where the closing lines go in a window of each size: at rows 10 and 11,
// columns 31 and 24, unless a line would not stand whole there; then up or
// left only as far as it must. A window too small for them both whole
// (under 32 columns, under 2 rows, or of unknown size) changes nothing.
TEST(ClosingPlaces, EachLineMovesOnlyAsFarAsItMust) {
  // Windows are given as rows, then columns. The rows fit a title 19 columns wide and a credit
  // line of 32: in 8 by 40 the title moves to column 40 - 19 + 1 = 22 and the credit to 40 - 32 +
  // 1 = 9, while in 24 by 50 the title still ends at 49 and stays at 31. 11 by 55 is the smallest
  // window in which nothing moves.
  const struct {
    WindowSize window;
    ClosingPlaces places;
  } cases[] = {
      {{25, 80}, {10, 31, 11, 24}},
      {{11, 55}, {10, 31, 11, 24}},
      {{10, 80}, {9, 31, 10, 24}},
      {{8, 40}, {7, 22, 8, 9}},
      {{24, 50}, {10, 31, 11, 19}},
      {{2, 32}, {1, 14, 2, 1}},
      {{1, 80}, {10, 31, 11, 24}},
      {{25, 31}, {10, 31, 11, 24}},
      {{0, 0}, {10, 31, 11, 24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.columns) + "x" + std::to_string(c.window.rows));
    const ClosingPlaces places = closing_places(c.window);
    EXPECT_EQ(places.title_row, c.places.title_row);
    EXPECT_EQ(places.title_column, c.places.title_column);
    EXPECT_EQ(places.credit_row, c.places.credit_row);
    EXPECT_EQ(places.credit_column, c.places.credit_column);
  }
}

TEST(Program, TableReportAndRoutingByName) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string name;
    Bytes bytes;
    std::string out;
  };
  // The name alone picks the report, and DBF wins over an index extension. Folders count as part
  // of the name, so the temporary path must not contain DBF itself, or readme.txt would get a
  // report. A name that matches nothing is no error: no output, status 0.
  const Case cases[] = {
      {"lower-case name", "orders.dbf", sample_table(), kSampleReport},
      {"DBF anywhere in the name", "dbfidx.txt", sample_table(), kSampleReport},
      {"DBF before an index extension", "dbfdata.ntx", sample_table(), kSampleReport},
      {"no extension: no report", "readme.txt", sample_table(), ""},
      {"index extension", "names.idx", index_image(64, 16, "last"),
       "\n\n        Filename : {DIR}/NAMES.IDX\n            Type : Fox\nIndex Expression : LAST\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write(c.name, c.bytes);
    RunResult run = run_program({path});
    // The index report shows the whole name upper-cased, directories included.
    std::string expected = c.out;
    // The temporary folder is known only at run time, so the expected text carries a
    // five-character mark for it. Texts without the mark stay as they are.
    if (const std::size_t at = expected.find("{DIR}"); at != std::string::npos) {
      expected.replace(at, 5, upper_cased(dir.path()));
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(Program, DirectoriesWithTheTagInTheirNameRouteTheFile) {
  TempDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(dir.path() + "/dbfdata"));
  // Table bytes under an index extension: the table report can appear only if the folder's name
  // decided the route.
  const std::string path = dir.write("dbfdata/orders.ntx", sample_table());
  EXPECT_EQ(run_program({path}).out, kSampleReport);
}

TEST(Program, ErrorMessages) {
  TempDir dir;
  Bytes not_table = sample_table();
  // Only the first byte differs from a good table, and the name still routes to the table report,
  // so the refusal comes from that byte.
  not_table[0] = 0x30;
  const std::string foxpro = dir.write("visual.dbf", not_table);
  const std::string empty = dir.write("empty.dbf", {});
  ASSERT_TRUE(std::filesystem::create_directory(dir.path() + "/folder.dbf"));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string out;
  };
  // Every row ends with status 1 and its message on standard output, leaving standard error empty.
  // In the name with escapes, the two control bytes each become a question mark and the rest is
  // upper-cased.
  const Case cases[] = {
      {"no argument", {}, kUsage},
      {"missing file", {"abc.ntx"}, not_found_message("ABC.NTX")},
      {"missing file, escapes in the name", {"\x1b]0;x\x07.dbf"}, not_found_message("?]0;X?.DBF")},
      {"a directory", {dir.path() + "/folder.dbf"}, ""},
      {"wrong signature", {foxpro}, kNotATable},
      {"empty file", {empty}, kNotATable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult run = run_program(c.arguments);
    // For the folder only the end of the message is compared, so the empty text in its row is not
    // used.
    if (std::string(c.what) == "a directory") {
      EXPECT_NE(run.out.find(" was not found, please check the filename.\n"), std::string::npos)
          << run.out;
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
}

TEST(Program, AFileThatCannotBeReadFails) {
  TempDir dir;
  for (const char* name : {"failing.dbf", "failing.ntx", "failing.idx"}) {
    SCOPED_TRACE(name);
    // Made inside the loop so that it still exists while the program runs; it supplies both the
    // path and the reason expected in the message.
    const UnreadableFile unreadable(dir, name);
    const RunResult run = run_program({unreadable.path()});
    EXPECT_EQ(run.out, "\n" + upper_cased(unreadable.path()) + " could not be read: " +
                           unreadable.reason() + ".\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
}

TEST(Program, FurtherArgumentsChangeNothing) {
  TempDir dir;
  const std::string path = dir.write("orders.dbf", sample_table());
  RunResult run = run_program({path, "other.ntx", "--help"});
  EXPECT_EQ(run.out, kSampleReport);
  EXPECT_EQ(run.status, 0);
}

TEST(Program, LongNamesAreNotCut) {
  // Two files that share their first 79 characters: the one named is opened.
  TempDir dir;
  const std::string stem = dir.path() + "/" + std::string(100, 'a');
  ASSERT_TRUE(std::filesystem::create_directory(stem));
  Bytes other = sample_table();
  other[0] = 0x30;
  // This file would be refused as no table, so opening it by mistake could not yield the sample
  // report.
  dir.write(std::string(100, 'a') + "/x.dbf", other);
  const std::string path = dir.write(std::string(100, 'a') + "/orders.dbf", sample_table());
  ASSERT_GT(path.size(), 79u);
  EXPECT_EQ(run_program({path}).out, kSampleReport);
}

// The README shows real runs on the shipped samples; keep it so.
TEST(Program, ReadmeExamplesAreRealRuns) {
  const std::string top = std::string(HDRVUE_SAMPLES) + "/..";
  std::ifstream readme(top + "/README.md");
  ASSERT_TRUE(readme.good());
  std::stringstream text;
  text << readme.rdbuf();
  std::vector<std::string> examples;
  const std::string open = "```text\n";
  // Each search resumes inside the block just found; its closing fence lacks the word text and
  // cannot be taken for an opening one.
  for (std::size_t at = text.str().find(open); at != std::string::npos;
       at = text.str().find(open, at)) {
    at += open.size();
    const std::size_t end = text.str().find("```", at);
    examples.push_back(text.str().substr(at, end - at));
  }
  // Guards the two indexes below. The table example must come first in the README, and a further
  // text block there fails the test.
  ASSERT_EQ(examples.size(), 2u);
  const std::filesystem::path cwd = std::filesystem::current_path();
  // The index report prints the name as it was given, so the runs use the README's relative names
  // from the top folder. Put no assertion that returns early before the folder is restored, or
  // later tests would start in the wrong place.
  std::filesystem::current_path(top);
  const RunResult table = run_program({"samples/orders.dbf"});
  const RunResult index = run_program({"samples/orders.ntx"});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(table.out, examples[0]);
  EXPECT_EQ(index.out, examples[1]);
}

}  // namespace
}  // namespace hdrvue::testing
