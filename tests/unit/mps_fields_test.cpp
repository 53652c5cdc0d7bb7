// The lexical layer of the MPS reader and the writer's number format, on
// their own: lines, fixed and free fields, numbers in and out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "io/mps_fields.hpp"
#include "io/mps_io.hpp"

using namespace vx;

namespace {

// Checks the pieces of the MPS reader and writer without building a model. Lines are read from a
// temporary stream made by stream_of, which is rewound so that reading starts at the first byte
// and is closed by the caller; field splitting and number parsing take plain strings. Both
// splitters fill the same mps_fields record, fixed format going by column position and free format
// by words and the current section. The last test runs the writer's numbers back through
// mps_parse_number, so the two directions are held to each other.
FILE* stream_of(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// A fixed-format line with each text starting at its 1-based column.
std::string at_columns(std::initializer_list<std::pair<size_t, const char*>> parts) {
  std::string line;
  for (const auto& [column, text] : parts) {
    // Columns must be given in rising order, from 1 up. For {5, "X1"} the line is padded to 4
    // blanks and X1 fills columns 5 and 6; the next text pads on from there. The replace below
    // cuts off whatever an earlier text left at or beyond the new column.
    if (line.size() < column - 1) line.resize(column - 1, ' ');
    line.replace(column - 1, std::string::npos, text);
  }
  return line;
}

}  // namespace

TEST(MpsLines, LongLinesAreReadWholeAndCarriageReturnsTrimmed) {
  std::string long_line(5000, 'x');
  // The odd letter shows up a piece that is moved or swapped; a run of equal letters would reveal
  // a changed length at most.
  long_line[1500] = 'y';
  // Three endings in one stream: blanks with a carriage return, a plain newline, and a last line
  // with no newline, which must still be delivered.
  FILE* f = stream_of("ROWS  \r\n" + long_line + "\nlast");
  std::string line;
  bool error = false;
  ASSERT_TRUE(mps_read_line(f, line, error));
  mps_trim_line(line);
  EXPECT_EQ(line, "ROWS");
  ASSERT_TRUE(mps_read_line(f, line, error));
  EXPECT_EQ(line, long_line);
  ASSERT_TRUE(mps_read_line(f, line, error));
  EXPECT_EQ(line, "last");
  // The end of the file gives false without setting error, which is how a caller tells it from a
  // failed read.
  EXPECT_FALSE(mps_read_line(f, line, error));
  EXPECT_FALSE(error);
  std::fclose(f);
}

TEST(MpsLines, Comments) {
  EXPECT_TRUE(mps_is_comment("* a comment"));
  EXPECT_TRUE(mps_is_comment(""));
  EXPECT_TRUE(mps_is_comment(" \t "));
  EXPECT_FALSE(mps_is_comment(" N  COST"));
  EXPECT_FALSE(mps_is_comment("\tROWS"));
}

TEST(MpsNumbers, Parse) {
  // Numbers out of range are accepted and become infinity or 0; it is left to the reader to refuse
  // an infinite coefficient. nan and hexadecimal are refused, though strtod would take both.
  struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1", true, 1},           {"-2.5", true, -2.5},   {"+3", true, 3},         {".5", true, 0.5},
      {"5.", true, 5},          {"1e3", true, 1000},    {"1.5E-2", true, 0.015}, {"-1e+30", true, -1e30},
      {"1e999", true, INFINITY}, {"1e-999", true, 0},   {"inf", true, INFINITY}, {"-Infinity", true, -INFINITY},
      {"", false, 0},           {"1x", false, 0},       {"x1", false, 0},        {"nan", false, 0},
      {"0x10", false, 0},       {"--1", false, 0},      {"+-1", false, 0},       {"1 2", false, 0},
      {"1,5", false, 0},        {"'MARKER'", false, 0},
  };
  for (const auto& c : cases) {
    // A value that no case expects, so an accepted number that was never stored is noticed.
    double v = -123;
    EXPECT_EQ(mps_parse_number(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(MpsFields, Fixed) {
  // The same record is used for several lines in a row, so a split must clear what earlier lines
  // left in it: f4 is 1000 after the bound line and has to be 0 after the marker line.
  mps_fields f;
  // Positions: code 1-4, name 5-12, name 15-22, number 25-39, name 40-47, number 50-64.
  ASSERT_EQ(mps_split_fixed(at_columns({{5, "X1"}, {15, "COST"}, {25, "  1.5"}, {40, "ROW 1"}, {50, "-2"}}), f),
            mps_split_result::ok);
  // items is the number of the last field in use, not the count of filled ones: it is 6 although
  // the code is empty.
  EXPECT_EQ(f.items, 6);
  EXPECT_EQ(f.f1, "");
  EXPECT_EQ(f.f2, "X1");
  EXPECT_EQ(f.f3, "COST");
  EXPECT_EQ(f.f4, 1.5);
  EXPECT_EQ(f.f5, "ROW 1");  // inner blanks belong to the name
  EXPECT_EQ(f.f6, -2);

  ASSERT_EQ(mps_split_fixed(at_columns({{2, "UP"}, {5, "BND"}, {15, "X1"}, {27, "1 000"}}), f), mps_split_result::ok);
  EXPECT_EQ(f.items, 4);
  EXPECT_EQ(f.f1, "UP");
  EXPECT_EQ(f.f3, "X1");
  EXPECT_EQ(f.f4, 1000);  // blanks inside a number field are dropped

  ASSERT_EQ(mps_split_fixed(" N   COST", f), mps_split_result::ok);
  EXPECT_EQ(f.items, 2);
  EXPECT_EQ(f.f1, "N");
  EXPECT_EQ(f.f2, " COST");  // leading blanks of a name are kept

  ASSERT_EQ(mps_split_fixed("    MARK0000  'MARKER'                 'INTORG'", f), mps_split_result::ok);
  // The blank number field counts as 0 and does not end the line, so the fifth field is still
  // read.
  EXPECT_EQ(f.items, 5);
  EXPECT_EQ(f.f3, "'MARKER'");
  EXPECT_EQ(f.f4, 0);
  EXPECT_EQ(f.f5, "'INTORG'");

  EXPECT_EQ(mps_split_fixed(at_columns({{5, "X1"}, {15, "COST"}, {25, "1.5x"}}), f), mps_split_result::bad_number);
  EXPECT_EQ(mps_split_fixed(at_columns({{5, "X1"}, {15, "COST"}, {25, "1"}, {40, "ROW"}, {50, "--2"}}), f),
            mps_split_result::bad_number);
  // Everything after column 64 is outside the fields.
  ASSERT_EQ(mps_split_fixed(at_columns({{5, "X1"}, {15, "COST"}, {25, "1.5"}, {40, "ROW1"}, {50, "-2"}, {73, "SEQ1"}}),
                            f),
            mps_split_result::ok);
  EXPECT_EQ(f.f6, -2);
}

TEST(MpsFields, Free) {
  struct {
    const char* line;
    // The section decides how words are matched to fields: in COLUMNS the first word is a column
    // name, while in RHS a line of two words has left out the set name, so lim1 lands in f3.
    mps_section section;
    // Counted as in fixed format, with omitted names included: the line lim1 5 gives 4, not 2.
    int items;
    const char *f1, *f2, *f3;
    double f4;
    const char* f5;
    double f6;
  } cases[] = {
      {" N  COST", mps_section::rows, 2, "N", "COST", "", 0, "", 0},
      {" l  Row1", mps_section::rows, 2, "L", "Row1", "", 0, "", 0},  // the code is upper-cased
      {" x1 cost 1.5 row_with_a_long_name -2", mps_section::columns, 6, "", "x1", "cost", 1.5,
       "row_with_a_long_name", -2},
      {" x1 cost 1.5", mps_section::columns, 4, "", "x1", "cost", 1.5, "", 0},
      {" MARKER 'MARKER' 'INTORG'", mps_section::columns, 5, "", "MARKER", "'MARKER'", 0, "'INTORG'", 0},
      {" RHS lim1 5 lim2 6", mps_section::rhs, 6, "", "RHS", "lim1", 5, "lim2", 6},
      {" lim1 5", mps_section::rhs, 4, "", "", "lim1", 5, "", 0},  // set name left out
      {" lim1 5 lim2 -6", mps_section::ranges, 6, "", "", "lim1", 5, "lim2", -6},
      {" UP BND x1 4", mps_section::bounds, 4, "UP", "BND", "x1", 4, "", 0},
      {" UP x1 -4", mps_section::bounds, 4, "UP", "", "x1", -4, "", 0},
      {" FR BND x1", mps_section::bounds, 3, "FR", "BND", "x1", 0, "", 0},
      {" fr x1", mps_section::bounds, 3, "FR", "", "x1", 0, "", 0},
      {" S1 SOS s1 5", mps_section::sos, 4, "S1", "SOS", "s1", 5, "", 0},
      {" SOS x1 1.5", mps_section::sos, 4, "", "SOS", "x1", 1.5, "", 0},
      {" x1 1.5", mps_section::sos, 3, "", "x1", "1.5", 1.5, "", 0},
      {" S2", mps_section::sos, 1, "S2", "", "", 0, "", 0},
      // Names that look like numbers: only a short line has omitted a name.
      {" x1 1 3", mps_section::columns, 4, "", "x1", "1", 3, "", 0},
      {" 7 1 3 2 4", mps_section::columns, 6, "", "7", "1", 3, "2", 4},
      {" RHS 1 5", mps_section::rhs, 4, "", "RHS", "1", 5, "", 0},
      {" RNG 1 5 2 6", mps_section::ranges, 6, "", "RNG", "1", 5, "2", 6},
      {" 1 5 2 6", mps_section::rhs, 6, "", "", "1", 5, "2", 6},
      {" UP BND 1 3", mps_section::bounds, 4, "UP", "BND", "1", 3, "", 0},
      {" UP 1 3", mps_section::bounds, 4, "UP", "", "1", 3, "", 0},
      {" MI BND 1", mps_section::bounds, 3, "MI", "BND", "1", 0, "", 0},
      {" BV BND 2", mps_section::bounds, 3, "BV", "BND", "2", 0, "", 0},
      {" E 1", mps_section::rows, 2, "E", "1", "", 0, "", 0},
      // "$" where the third or fifth field begins: a comment.
      {" x 'EGROUP' 0 $ empty column", mps_section::columns, 4, "", "x", "'EGROUP'", 0, "", 0},
      {" x r1 2 $r2 3", mps_section::columns, 4, "", "x", "r1", 2, "", 0},
      {" E  'EGROUP' $ a row", mps_section::rows, 2, "E", "'EGROUP'", "", 0, "", 0},
      {" UP BND x 4 $ 5", mps_section::bounds, 4, "UP", "BND", "x", 4, "", 0},
      {" $x r1 2", mps_section::columns, 4, "", "$x", "r1", 2, "", 0},
  };
  for (const auto& c : cases) {
    mps_fields f;
    ASSERT_EQ(mps_split_free(c.line, c.section, f), mps_split_result::ok) << c.line;
    EXPECT_EQ(f.items, c.items) << c.line;
    EXPECT_EQ(f.f1, c.f1) << c.line;
    EXPECT_EQ(f.f2, c.f2) << c.line;
    EXPECT_EQ(f.f3, c.f3) << c.line;
    // For the set member x1 1.5 the second word is kept as text in f3 and as a number in f4, with
    // items 3.
    EXPECT_EQ(f.f4, c.f4) << c.line;
    EXPECT_EQ(f.f5, c.f5) << c.line;
    EXPECT_EQ(f.f6, c.f6) << c.line;
  }
  mps_fields f;
  EXPECT_EQ(mps_split_free(" x1 cost one", mps_section::columns, f), mps_split_result::bad_number);
  EXPECT_EQ(mps_split_free(" x1 cost 1 row2 two", mps_section::columns, f), mps_split_result::bad_number);
  // A tab is not a separator.
  ASSERT_EQ(mps_split_free(" x1\tx cost 1", mps_section::columns, f), mps_split_result::ok);
  EXPECT_EQ(f.f2, "x1\tx");
  EXPECT_EQ(f.f3, "cost");
}

TEST(MpsNumberFormat, Examples) {
  // The width is 12, so a minus sign costs a digit: 2/3 gets ten decimals, -2/3 nine. 0.0001 stays
  // in fixed form while 1e-5 takes an exponent, and 1e10 is padded with a blank in front. NaN is
  // written as 0 and infinity as 1e30.
  struct {
    double x;
    const char* text;
  } cases[] = {
      {0, "0.0000000000"},           {-0.0, "0.0000000000"},         {0.5, "0.5000000000"},
      {123.456, "123.45600000"},     {-2, "-2.000000000"},           {1.23456789e12, "1.2345679E12"},
      {1e-5, "1.0000000E-5"},        {-1e-5, "-1.000000E-5"},        {1e30, "1.0000000E30"},
      {-1e30, "-1.000000E30"},       {1e10, " 10000000000"},         {999999990000, "999999990000"},
      {-1e9, " -1000000000"},        {-99999999000, "-99999999000"}, {0.0001, "0.0001000000"},
      {-0.0001, "-0.000100000"},     {1e-100, "1.00000E-100"},       {2.0 / 3.0, "0.6666666667"},
      {-2.0 / 3.0, "-0.666666667"},  {1234567.891234, "1234567.8912"}, {INFINITY, "1.0000000E30"},
      {NAN, "0.0000000000"},
      // A carry out of the first digit adds a digit in front, not a blank.
      {99999.9999999999, "100000.00000"}, {-99999.9999999999, "-100000.0000"},
      {9.99999999999, "10.000000000"},    {99.999999999996, "100.00000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_mps_number(c.x), c.text) << c.x;
}

TEST(MpsNumberFormat, AlwaysTwelveCharactersThatReadBack) {
  // A fixed seed gives the same numbers in each run, so a failure can be repeated.
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-12, 14);
  for (int k = 0; k < 20000; ++k) {
    double x = mantissa(rng) * std::pow(10.0, exponent(rng));
    if (k % 7 == 0) x = std::round(x);
    if (k % 11 == 0) x = std::round(x) - 4e-11;  // just below a carry
    std::string s = format_mps_number(x);
    ASSERT_EQ(s.size(), 12u) << x;
    size_t first = s.find_first_not_of(' ');
    // Whole numbers may have blanks in front; a blank further on would split the number in two in
    // free format.
    ASSERT_EQ(s.find(' ', first), std::string::npos) << x << " -> '" << s << "'";
    double back = 0;
    ASSERT_TRUE(mps_parse_number(s.substr(first), back)) << s;
    // Fixed forms keep at least 9 decimals, exponent forms 7 or 8 digits.
    EXPECT_NEAR(back, x, 1e-9 + 6e-7 * std::fabs(x)) << x << " -> " << s;
  }
}
