// The MPS reader end to end: a small model with every section in both
// variants, the RANGES and BOUNDS rules as tables, and malformed files.
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mps_test_support.hpp"

using namespace mps_test;

namespace {

// Builds MPS text in either variant from the same field lists.
struct mps_text {
  // Chooses the layout: words parted by single blanks when true, fixed columns when false. It must
  // match the variant passed to read_text.
  bool free;
  std::string s;

  // Section lines start in column 1. Returning the object lets a whole file be written as one
  // chain of calls.
  mps_text& header(const std::string& line) {
    s += line + "\n";
    return *this;
  }
  // Code, name, name, number, name, number; empty texts leave a field out
  // (numbers are given as text so that "absent" and "0" differ).
  mps_text& data(const std::string& code, const std::string& n2, const std::string& n3 = "",
                 const std::string& v4 = "", const std::string& n5 = "", const std::string& v6 = "") {
    std::string line;
    if (free) {
      // The leading blank marks a data line, as opposed to a section line. Empty fields leave no
      // trace here, so the reader has to work out from the section and the word count which one is
      // absent.
      line = " " + code;
      for (const std::string* w : {&n2, &n3, &v4, &n5, &v6})
        if (!w->empty()) line += " " + *w;
    } else {
      // Pads with blanks up to the wanted column, then appends, so n2 starts in column 5 and n3 in
      // column 15. A text that reaches into the next field is not cut; the next text then follows
      // it directly.
      auto put = [&](size_t column, const std::string& text) {
        if (text.empty()) return;
        if (line.size() < column - 1) line.resize(column - 1, ' ');
        line += text;
      };
      // The blank puts the code in column 2, inside the code field of columns 1 to 4.
      line = " " + code;
      put(5, n2);
      put(15, n3);
      put(25, v4);
      put(40, n5);
      put(50, v6);
    }
    s += line + "\n";
    return *this;
  }
};

// The solver's own infinity; an absent bound or row limit is reported as this value or its
// negative.
const double INF = 1e30;

// The small model of the tests in both variants.
std::string small_model(bool free) {
  mps_text t{free, ""};
  t.header("* a comment line").header("NAME          TESTLP").header("ROWS");
  // The first N row is the objective, row 0; the L, G and E rows become rows 1 to 3 in this order.
  // The second N row is dropped together with its entries.
  t.data("N", "COST").data("L", "LIM1").data("G", "LIM2").data("E", "MYEQN").data("N", "FREEROW");
  t.header("COLUMNS");
  t.data("", "X1", "COST", "1.0", "LIM1", "1.0").data("", "X1", "LIM2", "1.0", "FREEROW", "5.0");
  // X2 stands between the two markers and so becomes an integer column; X3 comes after INTEND and
  // stays continuous.
  t.data("", "MARKER", "'MARKER'", "", "'INTORG'");
  t.data("", "X2", "COST", "2.0", "LIM1", "1.0").data("", "X2", "MYEQN", "-1.0");
  t.data("", "MARKER", "'MARKER'", "", "'INTEND'");
  t.data("", "X3", "COST", "-1.0", "MYEQN", "1.0");
  t.data("", "X4", "FREEROW", "1.0");  // only on an ignored row: never created
  t.data("", "X5", "COST", "0.0");     // only a zero: created by BOUNDS below
  t.header("RHS");
  t.data("", "RHS", "COST", "-7.5", "LIM1", "4.0").data("", "RHS", "LIM2", "1.0", "MYEQN", "7.0");
  t.header("RANGES").data("", "RNG", "LIM1", "2.5", "MYEQN", "-3.0");
  t.header("BOUNDS");
  t.data("UP", "BND", "X1", "4.0").data("LO", "BND", "X2", "-1.0").data("UP", "BND", "X2", "1.0");
  // MI alone leaves X3 without an upper bound too, which is why the test finds it free. X5 has had
  // only a zero so far and gets its place as column 4 here.
  t.data("MI", "BND", "X3").data("UP", "BND", "X5", "3.0");
  // The line with a type code opens the set s1 with priority 5; the lines without a code add
  // members with their weights.
  t.header("SOS").data("S1", "SOS", "s1", "5").data("", "SOS", "X1", "1").data("", "SOS", "X3", "2");
  t.header("ENDATA");
  return t.s;
}

}  // namespace

TEST(MpsRead, SmallModelInBothVariants) {
  for (bool free : {false, true}) {
    SCOPED_TRACE(free ? "free" : "fixed");
    std::string messages;
    model_holder m(read_text(small_model(free), free, 3, &messages));
    ASSERT_TRUE(m) << messages;
    model_rec* lp = m.get();
    EXPECT_NE(messages.find("Unconstrained row FREEROW ignored"), std::string::npos) << messages;
    EXPECT_STREQ(get_lp_name(lp), "TESTLP");
    ASSERT_EQ(get_Nrows(lp), 3);
    ASSERT_EQ(get_Ncolumns(lp), 4);
    // X1 and X2 bring three entries each and X3 two, objective included: 3 + 3 + 2 = 8. The
    // FREEROW entries and the zero of X5 are not stored.
    EXPECT_EQ(get_nonzeros(lp), 8);
    EXPECT_STREQ(get_row_name(lp, 0), "COST");
    EXPECT_STREQ(get_row_name(lp, 3), "MYEQN");
    // The empty first name lets the array be indexed by column number.
    const char* names[] = {"", "X1", "X2", "X3", "X5"};
    for (int j = 1; j <= 4; ++j) EXPECT_STREQ(get_col_name(lp, j), names[j]);
    EXPECT_FALSE(is_int(lp, 1));
    EXPECT_TRUE(is_int(lp, 2));
    EXPECT_FALSE(is_int(lp, 3));
    EXPECT_DOUBLE_EQ(get_mat(lp, 0, 1), 1);
    EXPECT_DOUBLE_EQ(get_mat(lp, 0, 2), 2);
    EXPECT_DOUBLE_EQ(get_mat(lp, 0, 3), -1);
    EXPECT_DOUBLE_EQ(get_mat(lp, 3, 2), -1);
    EXPECT_DOUBLE_EQ(get_mat(lp, 2, 1), 1);
    EXPECT_DOUBLE_EQ(get_rh(lp, 0), -7.5);  // the objective row's RHS is the objective constant
    double lo, hi;
    row_limits(lp, 1, lo, hi);
    // LIM1 has right-hand side 4 and range 2.5, so its lower side is 4 - 2.5 = 1.5.
    EXPECT_DOUBLE_EQ(lo, 1.5);
    EXPECT_DOUBLE_EQ(hi, 4);
    EXPECT_TRUE(is_constr_type(lp, 2, ROW_GE));
    EXPECT_DOUBLE_EQ(get_rh(lp, 2), 1);
    row_limits(lp, 3, lo, hi);  // E row, rhs 7, range -3: 4 <= row <= 7
    EXPECT_TRUE(is_constr_type(lp, 3, ROW_LE));
    EXPECT_DOUBLE_EQ(lo, 4);
    EXPECT_DOUBLE_EQ(hi, 7);
    EXPECT_DOUBLE_EQ(get_upbo(lp, 1), 4);
    EXPECT_DOUBLE_EQ(get_lowbo(lp, 2), -1);
    EXPECT_DOUBLE_EQ(get_upbo(lp, 2), 1);
    EXPECT_TRUE(is_free(lp, 3));
    EXPECT_DOUBLE_EQ(get_upbo(lp, 4), 3);
    ASSERT_NE(lp->sos_groups, nullptr);
    ASSERT_EQ(lp->sos_groups->count, 1);
    const vx::sos_set* set = lp->sos_groups->sets[0];
    EXPECT_STREQ(set->name, "s1");
    EXPECT_EQ(set->type, 1);
    EXPECT_EQ(set->priority, 5);
    // members[0] holds the count, and the column numbers follow: 1 for X1 and 3 for X3.
    ASSERT_EQ(set->members[0], 2);
    EXPECT_EQ(set->members[1], 1);
    EXPECT_EQ(set->members[2], 3);
    EXPECT_TRUE(is_SOS_var(lp, 1));
    EXPECT_FALSE(is_SOS_var(lp, 2));
  }
}

TEST(MpsRead, RangesFollowTheSignRules) {
  // Row type, R, expected type and limits (rhs 10).
  struct {
    const char* type;
    // Kept as text, so the file gets exactly this spelling and the search for e3 below can pick
    // out the infinite ranges.
    const char* r;
    // The sign of R matters for an E row alone: 2 gives 10 to 12 and a >= row, -2 gives 8 to 10
    // and a <= row. For L and G the size counts, and 0 turns either into an equality.
    int result;
    double lo, hi;
  } cases[] = {
      {"L", "2", ROW_LE, 8, 10},   {"L", "-2", ROW_LE, 8, 10},  {"L", "0", ROW_EQ, 10, 10},
      {"G", "2", ROW_GE, 10, 12},  {"G", "-2", ROW_GE, 10, 12}, {"G", "0", ROW_EQ, 10, 10},
      {"E", "2", ROW_GE, 10, 12},  {"E", "-2", ROW_LE, 8, 10},  {"E", "0", ROW_EQ, 10, 10},
      {"L", "1e30", ROW_LE, -INF, 10}, {"E", "-1e31", ROW_EQ, 10, 10},
  };
  for (bool free : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(free ? "free " : "fixed ") + c.type + " " + c.r);
      mps_text t{free, ""};
      t.header("NAME").header("ROWS").data("N", "obj").data(c.type, "r1").header("COLUMNS");
      t.data("", "x", "obj", "1", "r1", "1").header("RHS").data("", "rhs", "r1", "10");
      t.header("RANGES").data("", "rng", "r1", c.r).header("ENDATA");
      std::string messages;
      model_holder m(read_text(t.s, free, 3, &messages));
      ASSERT_TRUE(m) << messages;
      EXPECT_EQ(get_constr_type(m.get(), 1), c.result);
      double lo, hi;
      row_limits(m.get(), 1, lo, hi);
      EXPECT_DOUBLE_EQ(lo, c.lo);
      EXPECT_DOUBLE_EQ(hi, c.hi);
      // Matches 1e30 and -1e31, the two ranges at or beyond infinity. The first leaves the L row
      // open below; the second leaves the E row an equality.
      if (std::string(c.r).find("e3") != std::string::npos) {
        EXPECT_NE(messages.find("Warning, Range for row r1 >= infinity"), std::string::npos) << messages;
      }
    }
}

TEST(MpsRead, SecondRangeOnARow) {
  // A <= row keeps its first range and says so; a >= row takes the last.
  for (const char* type : {"L", "G"}) {
    mps_text t{false, ""};
    t.header("NAME").header("ROWS").data("N", "obj").data(type, "r1").header("COLUMNS");
    t.data("", "x", "r1", "1").header("RHS").data("", "rhs", "r1", "10");
    t.header("RANGES").data("", "rng", "r1", "2").data("", "rng", "r1", "5").header("ENDATA");
    std::string messages;
    model_holder m(read_text(t.s, false, 3, &messages));
    ASSERT_TRUE(m);
    if (type[0] == 'L') {
      EXPECT_DOUBLE_EQ(get_rh_range(m.get(), 1), 2);
      EXPECT_NE(messages.find("Cannot figure out row type, row = 1, is_chsign = 0, upbo = 2 on line 11"),
                std::string::npos)
          << messages;
    } else {
      EXPECT_DOUBLE_EQ(get_rh_range(m.get(), 1), 5);
    }
  }
}

TEST(MpsRead, BoundTypes) {
  struct bound_line {
    const char* type;
    // Empty for the types that take no number: FR, MI, PL and BV.
    const char* value;
  };
  struct {
    std::vector<bound_line> lines;
    bool integer_column;  // x sits between integer markers
    // Limits after the bound lines have been applied from first to last. Order counts: UP -5 alone
    // opens the lower bound to -INF, but after LO -10 the lower bound is kept.
    double lo, up;
    // The types BV, UI, LI and SI make the column integer without markers; SC and SI make it
    // semi-continuous. An SC value of 0 stands for no upper limit.
    bool is_integer, is_sc;
  } cases[] = {
      {{}, false, 0, INF, false, false},
      {{{"UP", "4"}}, false, 0, 4, false, false},
      {{{"UP", "-5"}}, false, -INF, -5, false, false},  // negative UP at lower bound 0
      {{{"LO", "-10"}, {"UP", "-5"}}, false, -10, -5, false, false},
      {{{"LO", "2"}, {"UP", "-5"}}, false, 2, INF, false, false},  // refused by set_bounds
      {{{"UP", "0"}}, false, 0, 0, false, false},
      {{{"LO", "3"}}, false, 3, INF, false, false},
      {{{"FX", "2.5"}}, false, 2.5, 2.5, false, false},
      {{{"FX", "-2.5"}}, false, -2.5, -2.5, false, false},
      {{{"FR", ""}}, false, -INF, INF, false, false},
      {{{"MI", ""}}, false, -INF, INF, false, false},
      {{{"MI", ""}, {"UP", "4"}}, false, -INF, 4, false, false},
      {{{"MI", ""}, {"UP", "-4"}}, false, -INF, -4, false, false},
      {{{"UP", "4"}, {"PL", ""}}, false, 0, INF, false, false},
      {{{"BV", ""}}, false, 0, 1, true, false},
      {{{"BV", ""}}, true, 0, 1, true, false},
      {{{"UI", "7"}}, false, 0, 7, true, false},
      {{{"UI", "-3"}}, false, -INF, -3, true, false},
      {{{"LI", "-2"}}, false, -2, INF, true, false},
      {{{"SC", "0"}}, false, 0, INF, false, true},
      {{{"SC", "5"}}, false, 0, 5, false, true},
      {{{"SC", "5"}}, true, 0, 5, true, true},
      {{{"SI", "5"}}, false, 0, 5, true, true},
      {{{"SI", "5"}}, true, 0, 5, true, true},
      {{{"SC", "5"}, {"UI", "6"}}, false, 0, 6, true, true},
  };
  for (bool free : {false, true})
    for (const auto& c : cases) {
      std::string trace = free ? "free" : "fixed";
      for (const auto& l : c.lines) trace += std::string(" ") + l.type + " " + l.value;
      SCOPED_TRACE(trace + (c.integer_column ? " (integer column)" : ""));
      mps_text t{free, ""};
      t.header("NAME").header("ROWS").data("N", "obj").header("COLUMNS");
      if (c.integer_column) t.data("", "M", "'MARKER'", "", "'INTORG'");
      t.data("", "x", "obj", "1");
      if (c.integer_column) t.data("", "M", "'MARKER'", "", "'INTEND'");
      t.header("BOUNDS");
      for (const auto& l : c.lines) t.data(l.type, "BND", "x", l.value);
      t.header("ENDATA");
      std::string messages;
      model_holder m(read_text(t.s, free, 3, &messages));
      ASSERT_TRUE(m) << messages;
      ASSERT_EQ(get_Ncolumns(m.get()), 1);
      EXPECT_DOUBLE_EQ(get_lowbo(m.get(), 1), c.lo);
      EXPECT_DOUBLE_EQ(get_upbo(m.get(), 1), c.up);
      EXPECT_EQ(is_int(m.get(), 1) != 0, c.is_integer);
      EXPECT_EQ(is_semicont(m.get(), 1) != 0, c.is_sc);
      // Picks the cases with a single negative UP or UI line, where the lower bound had to give
      // way and a warning is due. For FR and MI the value is empty, so its first character is the
      // terminating zero and they are passed over.
      if (c.lo == -INF && c.lines.size() == 1 && c.lines[0].value[0] == '-') {
        EXPECT_NE(messages.find("negative upper bound"), std::string::npos) << messages;
      }
    }
}

TEST(MpsRead, BoundsAndSetsCreateMissingColumns) {
  mps_text t{false, ""};
  t.header("NAME").header("ROWS").data("N", "obj").header("COLUMNS").data("", "x", "obj", "1");
  // A zero entry alone does not create its column, and no later line mentions the name zero, so
  // that column never appears. newcol and other are created by their first use in BOUNDS and SOS,
  // in that order.
  t.data("", "zero", "obj", "0").header("BOUNDS").data("UP", "BND", "newcol", "3");
  t.header("SOS").data("S2", "SOS", "set", "1").data("", "SOS", "x", "1").data("", "SOS", "other", "2");
  t.header("ENDATA");
  model_holder m(read_text(t.s, false));
  ASSERT_TRUE(m);
  ASSERT_EQ(get_Ncolumns(m.get()), 3);
  EXPECT_STREQ(get_col_name(m.get(), 2), "newcol");
  EXPECT_DOUBLE_EQ(get_upbo(m.get(), 2), 3);
  EXPECT_STREQ(get_col_name(m.get(), 3), "other");
  // -1 means that no column has this name.
  EXPECT_EQ(get_nameindex(m.get(), "zero", VX_FALSE), -1);
  EXPECT_TRUE(is_SOS_var(m.get(), 3));
}

TEST(MpsRead, NamesWithBlanksInFixedFormat) {
  mps_text t{false, ""};
  t.header("NAME          BLANKS").header("ROWS").data("N", "obj").data("L", "MY ROW").header("COLUMNS");
  // Fixed format takes names by position, so the blank in MY COL does no harm; split at blanks,
  // the same line has seven words.
  t.data("", "MY COL", "obj", "1", "MY ROW", "2").header("RHS").data("", "RHS", "MY ROW", "3").header("ENDATA");
  model_holder m(read_text(t.s, false));
  ASSERT_TRUE(m);
  EXPECT_STREQ(get_row_name(m.get(), 1), "MY ROW");
  EXPECT_STREQ(get_col_name(m.get(), 1), "MY COL");
  EXPECT_DOUBLE_EQ(get_rh(m.get(), 1), 3);
  // In free format the same line has one word too many for the pairs.
  EXPECT_EQ(read_text(t.s, true), nullptr);
}

TEST(MpsRead, FreeFormatLongNamesNegativeNumbersAndLongLines) {
  // Names far longer than the eight places of a fixed-format name field, so the data lines run to
  // thousands of characters; the comment line in front is long too.
  const std::string long_col(3000, 'c'), long_row = "row_" + std::string(2000, 'r');
  std::string text = "* " + std::string(5000, '-') + "\nNAME long\nROWS\n N obj\n G " + long_row +
                     "\nCOLUMNS\n " + long_col + " obj -1.5e+2 " + long_row + " -.25\nRHS\n " + long_row +
                     " -3\nBOUNDS\n UP " + long_col + " -2\nENDATA\n";
  model_holder m(read_text(text, true));
  ASSERT_TRUE(m);
  EXPECT_EQ(get_col_name(m.get(), 1), long_col);
  EXPECT_EQ(get_row_name(m.get(), 1), long_row);
  EXPECT_DOUBLE_EQ(get_mat(m.get(), 0, 1), -150);
  EXPECT_DOUBLE_EQ(get_mat(m.get(), 1, 1), -0.25);
  // The RHS and BOUNDS lines leave out their set names, so the reader has to place the values by
  // the word count.
  EXPECT_DOUBLE_EQ(get_rh(m.get(), 1), -3);
  EXPECT_DOUBLE_EQ(get_lowbo(m.get(), 1), -INF);
  EXPECT_DOUBLE_EQ(get_upbo(m.get(), 1), -2);
}

TEST(MpsRead, FreeFormatNamesThatLookLikeNumbers) {
  // Row 1 and column 1: max x1 s.t. x1 <= 100, x1 <= 8 by its bound.
  const std::string text =
      "NAME n\nOBJSENSE\n MAX\nROWS\n N 0\n L 1\nCOLUMNS\n 1 0 1 1 1\nRHS\n RHS 1 100\n"
      "BOUNDS\n UP BND 1 8\n LO BND 1 2\nENDATA\n";
  model_holder m(read_text(text, true));
  ASSERT_TRUE(m);
  ASSERT_EQ(get_Ncolumns(m.get()), 1);
  EXPECT_STREQ(get_col_name(m.get(), 1), "1");
  EXPECT_STREQ(get_row_name(m.get(), 1), "1");
  EXPECT_DOUBLE_EQ(get_rh(m.get(), 1), 100);
  EXPECT_DOUBLE_EQ(get_lowbo(m.get(), 1), 2);
  EXPECT_DOUBLE_EQ(get_upbo(m.get(), 1), 8);
  set_verbose(m.get(), 0);
  ASSERT_EQ(solve(m.get()), STATUS_OPTIMAL);
  // The bound x1 <= 8 is tighter than row 1 with its 100, so the maximum is 8.
  EXPECT_DOUBLE_EQ(get_objective(m.get()), 8);
}

TEST(MpsRead, FixedFormatCommentsAndContinuationLinesAsOtherToolsWriteThem) {
  // "$" in a name field starts a comment to the end of the line; a blank
  // column name goes on with the column before; set names may be blank.
  mps_text t{false, ""};
  t.header("NAME          MINE").header("ROWS");
  t.data("N", "COST", "$ what it costs       $").data("G", "LIM1", "$ lower limit").data("L", "LIM2");
  t.header("COLUMNS");
  // The second line has a blank column name and adds LIM2 to X1; its fifth field opens with $, so
  // the rest is skipped, the 7 included.
  t.data("", "X1", "COST", "1.0", "LIM1", "1.0").data("", "", "LIM2", "2.0", "$ the rest is a comment 7");
  t.data("", "X2", "COST", "3.0").data("", "", "LIM1", "1.0");
  t.header("RHS").data("", "", "LIM1", "2.0", "LIM2", "8.0");
  t.header("RANGES").data("", "", "LIM2", "6.0");
  t.header("BOUNDS").data("UP", "", "X2", "5.0");
  t.header("ENDATA");
  model_holder m(read_text(t.s, false));
  ASSERT_TRUE(m) << t.s;
  ASSERT_EQ(get_Nrows(m.get()), 2);
  ASSERT_EQ(get_Ncolumns(m.get()), 2);
  EXPECT_STREQ(get_row_name(m.get(), 0), "COST");
  EXPECT_EQ(get_mat(m.get(), 1, 1), 1);
  EXPECT_EQ(get_mat(m.get(), 2, 1), 2);
  EXPECT_EQ(get_mat(m.get(), 0, 2), 3);
  EXPECT_EQ(get_mat(m.get(), 1, 2), 1);
  // X2 has no entry in LIM2: the continuation line with 2.0 belongs to X1, the current column at
  // that point.
  EXPECT_EQ(get_mat(m.get(), 2, 2), 0);
  EXPECT_EQ(get_rh(m.get(), 1), 2);
  EXPECT_EQ(get_rh(m.get(), 2), 8);
  EXPECT_EQ(get_rh_range(m.get(), 2), 6);
  EXPECT_EQ(get_upbo(m.get(), 2), 5);
  // A blank name with no column before it is still an error.
  std::string messages;
  mps_text bad{false, ""};
  bad.header("NAME").header("ROWS").data("N", "COST").header("COLUMNS").data("", "", "COST", "1.0");
  bad.header("ENDATA");
  EXPECT_EQ(read_text(bad.s, false, 1, &messages), nullptr);
  EXPECT_NE(messages.find("Missing column name on line 5"), std::string::npos) << messages;
}

TEST(MpsRead, ObjectiveSense) {
  struct {
    bool free;
    // Section line and sense as they stand in the file. The free-format cases also put the sense
    // on the section line itself.
    const char* section;
    bool maxim;
  } cases[] = {
      {false, "OBJSENSE\n    MAX\n", true},  {false, "OBJSENSE\n    MAXIMIZE\n", true},
      {false, "OBJSENS\n    MAX\n", true},   {false, "OBJSENSE\n    MIN\n", false},
      {true, "OBJSENSE MAX\n", true},        {true, "OBJSENSE MAXIMIZE\n", true},
      {true, "OBJSENSE\n MINIMIZE\n", false}, {true, "OBJSENS\n MAX\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    // The data lines are aligned for fixed format and have no blanks inside names, so the same
    // text serves both variants.
    std::string text = std::string("NAME\n") + c.section + "ROWS\n N  obj\nCOLUMNS\n    x         obj       3\nRHS\n" +
                       "    RHS       obj       5\nENDATA\n";
    model_holder m(read_text(text, c.free));
    ASSERT_TRUE(m);
    EXPECT_EQ(is_maxim(m.get()) != 0, c.maxim);
    // The coefficient and the constant come back with the signs they have in the file, also when
    // the model maximises.
    EXPECT_DOUBLE_EQ(get_mat(m.get(), 0, 1), 3);
    EXPECT_DOUBLE_EQ(get_rh(m.get(), 0), 5);
  }
  // UP is no sense of optimisation, so the file is refused rather than read as a minimisation.
  EXPECT_EQ(read_text("NAME\nOBJSENSE\n    UP\nROWS\n N  obj\nENDATA\n", false), nullptr);
}

TEST(MpsRead, MalformedFilesGiveNoModel) {
  const std::string head = "NAME\nROWS\n N  obj\n L  r1\nCOLUMNS\n";
  struct {
    bool free;
    std::string text;
    // A part of the message is enough, since the log may hold other text around it.
    const char* message;
  } cases[] = {
      {false, head + "    x         obj       1\n", "no ENDATA"},
      {false, "NAME\nCOLUMNS\nROWS\n N  obj\nENDATA\n", "Section ROWS out of order on line 3"},
      {false, head + "RHS\nBOUNDS\nRHS\nENDATA\n", "Section RHS out of order on line 8"},
      {false, "NAME\nROWS\n N  obj\n X  r1\nENDATA\n", "Unknown relation code 'X' on line 4"},
      {false, "NAME\nROWS\n n  obj\nENDATA\n", "Unknown relation code 'n' on line 3"},
      {false, "NAME\nROWS\n N  obj\n L  r1\n G  r1\nENDATA\n", "Row name r1 on line 5 is already used"},
      {false,
       head + "    x         obj       1\n    y         obj       1\n    x         r1        1\nENDATA\n",
       "Variable name (x) is already used!"},
      {false, head + "    x         obj       1.2.3\nENDATA\n", "Syntax error on line 6"},
      {true, head + " x obj 1 r1 two\nENDATA\n", "Syntax error on line 6"},
      {false, head + "\tx         obj       1\nENDATA\n", "Unrecognized line 6: \tx"},
      {false, "\tNAME\nENDATA\n", "Unrecognized line 1"},
      {false, " N  obj\nENDATA\n", "Error: Cannot handle line 1"},
      {false, "NAME\n    extra\nENDATA\n", "Error, extra line under NAME line"},
      {false, "NAME\nFOO\nENDATA\n", "Unrecognized line 2: FOO"},
      {false, head + "    x         obj\nENDATA\n", "Wrong number of items (3) in COLUMNS section (line 6)"},
      {false, head + "    x         obj       1         r1\nENDATA\n", "Error: Cannot handle line 6"},
      {false, head + "    x         obj       1\n    x         obj       2\nENDATA\n", "second entry for row obj"},
      {false, head + "    x         obj       1\nRHS\n" + mps_text{false, ""}.data("", "RHS", "r1", "1", "r1").s + "ENDATA\n",
       "Wrong number of items (5) in RHS section line 8"},
      {false, head + "    x         obj       1\nRANGES\n    RNG       r1\nENDATA\n",
       "Wrong number of items (3) in RANGES section line 8"},
      {false, head + "    x         obj       1\nBOUNDS\n XX BND       x         1\nENDATA\n",
       "BOUND type XX on line 8 is not supported"},
      {false, head + "    x         obj       1\nSOS\n SX SOS       s         1\nENDATA\n",
       "Error: Invalid SOS type SX line 8"},
      {false,
       head + "    x         obj       1\nSOS\n" + mps_text{false, ""}.data("S1", "SOS", "s", "1", "x", "1").s + "ENDATA\n",
       "Invalid number of items (6) in SOS section line 8"},
      {true, head + " x obj 1 r1 1e999\nENDATA\n", "Coefficient of column x in row r1 on line 6 is not a finite number"},
      {true, head + " x obj -inf\nENDATA\n", "Coefficient of column x in row obj on line 6 is not a finite number"},
      {true, head + " x obj 1\nRHS\n RHS obj 1e400\nENDATA\n", "Objective constant on line 8 is not a finite number"},
      {true, head + " x obj 1\nSOS\n S1 SOS s 1\n SOS x inf\nENDATA\n", "SOS weight on line 9 is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string messages;
    model_rec* lp = read_text(c.text, c.free, 3, &messages);
    EXPECT_EQ(lp, nullptr);
    delete_lp(lp);
    // Checks the reason too: a file refused for some other fault would also give null.
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
}

TEST(MpsRead, LimitsBeyondTheDoubleRangeAreInfinite) {
  const std::string text =
      "NAME\nROWS\n N obj\n L r1\n G r2\nCOLUMNS\n x obj 1 r1 1\n x r2 1\nRHS\n RHS r1 1e999 r2 -inf\n"
      "BOUNDS\n LO BND x -1e400\n UP BND x infinity\nENDATA\n";
  // Right-hand sides and bounds may be infinite and come back as 1e30 with their sign, while the
  // malformed files above show that such numbers are refused as coefficients, as the objective
  // constant and as SOS weights.
  model_holder m(read_text(text, true));
  ASSERT_TRUE(m);
  EXPECT_EQ(get_rh(m.get(), 1), 1e30);
  EXPECT_EQ(get_rh(m.get(), 2), -1e30);
  EXPECT_EQ(get_lowbo(m.get(), 1), -1e30);
  EXPECT_EQ(get_upbo(m.get(), 1), 1e30);
}

TEST(MpsRead, FileNameForms) {
  EXPECT_EQ(read_MPS("/nonexistent/file.mps", 1), nullptr);
  EXPECT_EQ(read_freeMPS("/nonexistent/file.mps", 1), nullptr);
  // The process id keeps test programs that run at the same time from sharing a file.
  const std::string path = testing::TempDir() + "mps_reader_small_" + std::to_string(getpid()) + ".mps";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(small_model(false).c_str(), f);
  // Closing flushes the buffered text, so the file is complete before read_MPS opens it by name.
  std::fclose(f);
  model_holder m(read_MPS(path.c_str(), 1));
  ASSERT_TRUE(m);
  EXPECT_EQ(get_Ncolumns(m.get()), 4);
  std::remove(path.c_str());
}
