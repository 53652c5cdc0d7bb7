// The MPS writer: the exact text of a small model, names the variants cannot
// hold, bounds that must read back, write errors and the report stream.
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>

#include "mps_test_support.hpp"

using namespace mps_test;

namespace {

// Builds small models through the public API, writes them as fixed and free MPS, and checks the
// text, the reports or the model read back. tiny_model() and tiny_fixed belong together: the
// string is the exact fixed output of that model, so a change to one needs a change to the other.
// Most read-back checks go through expect_same_model(), while collect() appends the library's log
// messages to a std::string passed as the handle, which must outlive the logging.
void VX_CALL collect(model_rec*, void* handle, const char* text) { static_cast<std::string*>(handle)->append(text); }

// max 3 x1 + 2 x2 - x4 + 5 over three rows, integer x1 and x3 around a
// continuous x2, a range, every kind of bound line and one set.
model_rec* tiny_model() {
  model_rec* lp = make_lp(0, 4);
  set_lp_name(lp, "TINY");
  // Entry 0 is a filler, as in obj below, because columns count from 1.
  const char* names[] = {"", "x1", "x2", "x3", "x4"};
  for (int j = 1; j <= 4; ++j) set_col_name(lp, j, names[j]);
  double obj[] = {0, 3, 2, 0, -1};
  set_obj_fn(lp, obj);
  // The written file is a minimisation, so the objective changes sign: 3, 2 and -1 appear as -3,
  // -2 and 1, and the constant 5 as -5.
  set_maxim(lp);
  set_rh(lp, 0, 5);
  int c12[] = {1, 2}, c13[] = {1, 3}, c24[] = {2, 4};
  double ones[] = {1, 1}, one_minus[] = {1, -1};
  add_constraintex(lp, 2, ones, c12, ROW_LE, 4);
  add_constraintex(lp, 2, ones, c13, ROW_GE, 1);
  // The coefficients 1 and -1 on columns 2 and 4 make this row x2 - x4 = 2.
  add_constraintex(lp, 2, one_minus, c24, ROW_EQ, 2);
  set_row_name(lp, 1, "c1");
  set_row_name(lp, 2, "c2");
  set_row_name(lp, 3, "c3");
  // On a >= row the range extends upwards from the right-hand side, so c2 runs from 1 to 1 + 5 =
  // 6.
  set_rh_range(lp, 2, 5);
  set_int(lp, 1, VX_TRUE);
  set_int(lp, 3, VX_TRUE);
  set_semicont(lp, 3, VX_TRUE);
  set_upbo(lp, 1, 10);
  // An infinite lower bound with a negative upper one takes two lines in the file, MI followed by
  // UP -1.
  set_bounds(lp, 2, -1e30, -1);
  set_free(lp, 4);
  int members[] = {1, 3};
  double weights[] = {1, 2};
  add_SOS(lp, "s1", 1, 2, 2, members, weights);
  return lp;
}

// Compared byte for byte, including the blanks that pad names to 8 characters. Numbers fill 12
// characters, so a minus sign costs one decimal: 1.0000000000 but -1.000000000. A line holds two
// entries, and a third repeats the column name on the next line. x1 and x3 each get their own
// marker pair because the continuous x2 lies between them. x3 is both integer and semi-continuous,
// hence SI, and its 0 stands for an infinite upper bound.
const char* tiny_fixed =
    "* MPS file created by vexlin v5.1!\n"
    "* Model constraints = 3 (of which 1 equalities)\n"
    "*       variables   = 4 (of which 2 integer-valued and 1 semi-continuous)\n"
    "*       SOS         = 1 (involving 2 variables)\n"
    "*\n"
    "NAME          TINY    \n"
    "ROWS\n"
    " N  R0      \n"
    " L  c1      \n"
    " G  c2      \n"
    " E  c3      \n"
    "COLUMNS\n"
    "    MARK0000  'MARKER'                 'INTORG'\n"
    "    x1        R0        -3.000000000   c1        1.0000000000\n"
    "    x1        c2        1.0000000000\n"
    "    MARK0001  'MARKER'                 'INTEND'\n"
    "    x2        R0        -2.000000000   c1        1.0000000000\n"
    "    x2        c3        1.0000000000\n"
    "    MARK0002  'MARKER'                 'INTORG'\n"
    "    x3        c2        1.0000000000\n"
    "    MARK0003  'MARKER'                 'INTEND'\n"
    "    x4        R0        1.0000000000   c3        -1.000000000\n"
    "RHS\n"
    "    RHS       R0        -5.000000000   c1        4.0000000000\n"
    "    RHS       c2        1.0000000000   c3        2.0000000000\n"
    "RANGES\n"
    "    RGS       c2        5.0000000000\n"
    "BOUNDS\n"
    " UP BND       x1        10.000000000\n"
    " MI BND       x2      \n"
    " UP BND       x2        -1.000000000\n"
    " SI BND       x3        0.0000000000\n"
    " FR BND       x4      \n"
    "SOS\n"
    " S1 SOS       s1        2.0000000000\n"
    "    SOS       x1        1.0000000000\n"
    "    SOS       x3        2.0000000000\n"
    "ENDATA\n";

}  // namespace

TEST(MpsWrite, TinyModelTextAndReadBack) {
  model_holder lp(tiny_model());
  bool ok = false;
  EXPECT_EQ(write_text(lp.get(), false, &ok), tiny_fixed);
  EXPECT_TRUE(ok);
  for (bool free : {false, true}) {
    SCOPED_TRACE(free ? "free" : "fixed");
    model_holder back(read_text(write_text(lp.get(), free), free));
    ASSERT_TRUE(back);
    // Default options compare the names too, since both variants can hold all the names of this
    // model.
    expect_same_model(lp.get(), back.get());
    EXPECT_DOUBLE_EQ(get_rh(back.get(), 0), -5);  // the minimisation's constant
  }
}

TEST(MpsWrite, NoOptionalSectionsWithoutContent) {
  model_holder lp(make_lp(1, 1));
  set_mat(lp.get(), 1, 1, 2);
  std::string text = write_text(lp.get(), false);
  // The newlines on both sides match the section header alone, which is expected even though no
  // right-hand side was set.
  EXPECT_NE(text.find("\nRHS\n"), std::string::npos);
  EXPECT_EQ(text.find("RANGES"), std::string::npos);
  EXPECT_EQ(text.find("BOUNDS"), std::string::npos);
  // This covers the leading comment lines as well, where a model with sets gets an "SOS =" count.
  EXPECT_EQ(text.find("SOS"), std::string::npos);
  EXPECT_NE(text.find("    C1        R1        2.0000000000\n"), std::string::npos) << text;
}

TEST(MpsWrite, NamesTheVariantCannotHold) {
  model_holder lp(make_lp(3, 4));
  std::string log;
  put_logfunc(lp.get(), collect, &log);
  set_verbose(lp.get(), 2);
  // i + j is never zero, so all 12 elements are stored and every renamed row and column is used in
  // the file.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) set_mat(lp.get(), i, j, i + j);
  // Takes the name that would be generated for column 2, which forces the writer to find another
  // one, C2_1.
  set_col_name(lp.get(), 1, "C2");
  set_col_name(lp.get(), 2, "longer_than_8");
  set_col_name(lp.get(), 3, "longer_than_8b");
  // Fixed MPS finds names by position and keeps "12"; free MPS would read it as a number, so it
  // turns into C4 there.
  set_col_name(lp.get(), 4, "12");
  set_row_name(lp.get(), 1, "a blank");
  set_row_name(lp.get(), 2, "1e5");
  set_row_name(lp.get(), 3, "$r3");  // "$" in a name field starts a comment

  std::string fixed = write_text(lp.get(), false);
  model_holder f(read_text(fixed, false));
  ASSERT_TRUE(f) << fixed;
  // Fixed columns hold 8 characters: the long names are replaced, and the
  // generated C2 is taken by column 1 already.
  EXPECT_STREQ(get_col_name(f.get(), 1), "C2");
  EXPECT_STREQ(get_col_name(f.get(), 2), "C2_1");
  EXPECT_STREQ(get_col_name(f.get(), 3), "C3");
  EXPECT_STREQ(get_col_name(f.get(), 4), "12");
  EXPECT_STREQ(get_row_name(f.get(), 1), "a blank");
  EXPECT_STREQ(get_row_name(f.get(), 2), "1e5");
  EXPECT_STREQ(get_row_name(f.get(), 3), "R3");
  EXPECT_NE(log.find("column name 'longer_than_8' cannot be written in fixed MPS; written as C2_1"),
            std::string::npos)
      << log;

  // Without this, the check on the log below could match a message left by the fixed write.
  log.clear();
  std::string free = write_text(lp.get(), true);
  model_holder g(read_text(free, true));
  ASSERT_TRUE(g) << free;
  // Free format keeps long names but not blanks, nor names that read as numbers.
  EXPECT_STREQ(get_col_name(g.get(), 2), "longer_than_8");
  EXPECT_STREQ(get_col_name(g.get(), 3), "longer_than_8b");
  EXPECT_STREQ(get_col_name(g.get(), 4), "C4");
  EXPECT_STREQ(get_row_name(g.get(), 1), "R1");
  EXPECT_STREQ(get_row_name(g.get(), 2), "R2");
  EXPECT_STREQ(get_row_name(g.get(), 3), "R3");
  EXPECT_NE(log.find("row name 'a blank' cannot be written in free MPS; written as R1"), std::string::npos)
      << log;
  // Replaced names differ by design, so only the numbers and the structure are compared with the
  // original.
  compare_options names_off;
  names_off.names = false;
  expect_same_model(lp.get(), f.get(), names_off);
  expect_same_model(lp.get(), g.get(), names_off);
}

TEST(MpsWrite, BoundsThatMustReadBack) {
  // Negative upper bounds with lower bounds 0 cannot exist, but with -inf
  // and finite ones they must come back; so must semi-continuous columns
  // with an infinite and with a zero upper bound, and columns without
  // coefficients (integer ones keep their type).
  model_holder lp(make_lp(1, 7));
  // Columns 6 and 7 get no coefficients and must still come back as columns.
  for (int j = 1; j <= 5; ++j) set_mat(lp.get(), 1, j, j);
  set_bounds(lp.get(), 1, -1e30, -5);
  set_bounds(lp.get(), 2, -10, -5);
  set_semicont(lp.get(), 3, VX_TRUE);
  set_semicont(lp.get(), 4, VX_TRUE);
  // This real upper bound of 0 has to stay distinct from the infinite one of column 3, whose SC
  // line also carries 0.
  set_bounds(lp.get(), 4, -2, 0);
  set_bounds(lp.get(), 5, 0, 0);
  set_int(lp.get(), 6, VX_TRUE);  // no coefficients
  set_bounds(lp.get(), 6, 1, 8);
  for (bool free : {false, true}) {
    SCOPED_TRACE(free ? "free" : "fixed");
    std::string text = write_text(lp.get(), free);
    EXPECT_NE(text.find(free ? " SC BND       C3        0\n" : " SC BND       C3        0.0000000000\n"),
              std::string::npos)
        << text;
    model_holder back(read_text(text, free));
    ASSERT_TRUE(back) << text;
    expect_same_model(lp.get(), back.get());
  }
}

TEST(MpsWrite, IntegerColumnsWithoutUpperBoundSayPL) {
  // Readers that take such a column for a binary one must see PL; columns
  // with a finite upper bound, binary and free ones need none.
  model_holder lp(make_lp(1, 6));
  // After the calls below the ranges are C1 [0, inf), C2 [3, inf), C3 free, C4 [0, 9], C5 [0, 1]
  // and C6 (-inf, 5], so only C1 and C2 need PL.
  for (int j = 1; j <= 6; ++j) {
    set_mat(lp.get(), 1, j, 1);
    set_int(lp.get(), j, VX_TRUE);
  }
  set_bounds(lp.get(), 2, 3, 1e30);
  set_free(lp.get(), 3);
  set_bounds(lp.get(), 4, 0, 9);
  set_bounds(lp.get(), 5, 0, 1);
  set_bounds(lp.get(), 6, -1e30, 5);
  for (bool free : {false, true}) {
    SCOPED_TRACE(free ? "free" : "fixed");
    const std::string text = write_text(lp.get(), free);
    for (const char* pl : {" PL BND       C1", " PL BND       C2"})
      EXPECT_NE(text.find(pl), std::string::npos) << pl << text;
    // A missing LO line fails here too, because find() then returns npos, the largest size_t
    // value.
    EXPECT_LT(text.find(" LO BND       C2"), text.find(" PL BND       C2"));
    for (const char* none : {" PL BND       C3", " PL BND       C4", " PL BND       C5", " PL BND       C6"})
      EXPECT_EQ(text.find(none), std::string::npos) << none << "\n" << text;
    model_holder back(read_text(text, free));
    ASSERT_TRUE(back) << text;
    expect_same_model(lp.get(), back.get());
  }
}

TEST(MpsWrite, WriteErrorsAndUnopenableFiles) {
  model_holder lp(tiny_model());
  EXPECT_FALSE(write_mps(lp.get(), "/nonexistent-dir/x.mps"));
  EXPECT_FALSE(write_freemps(lp.get(), "/nonexistent-dir/x.mps"));
  // This Linux device opens normally but refuses the data. The text is small enough to sit in the
  // stdio buffer, so the error may only show at a flush. Where the device does not exist, the step
  // is left out.
  FILE* full = std::fopen("/dev/full", "w");
  if (full) {
    set_verbose(lp.get(), 0);
    EXPECT_FALSE(write_MPS(lp.get(), full));
    std::fclose(full);
  }
  // The process id keeps test processes running in parallel from overwriting each other's file.
  const std::string path = testing::TempDir() + "mps_writer_tiny_" + std::to_string(getpid()) + ".mps";
  ASSERT_TRUE(write_mps(lp.get(), path.c_str()));
  model_holder back(read_MPS(path.c_str(), 1));
  ASSERT_TRUE(back);
  expect_same_model(lp.get(), back.get());
  // Reuses the same path, which is fine because the fixed file has already been read into back.
  ASSERT_TRUE(write_freemps(lp.get(), path.c_str()));
  model_holder back2(read_freeMPS(path.c_str(), 1));
  ASSERT_TRUE(back2);
  std::remove(path.c_str());
}

TEST(MpsWrite, StreamFormsLeaveTheReportStreamAlone) {
  model_holder lp(tiny_model());
  FILE* reports = std::tmpfile();
  set_outputstream(lp.get(), reports);
  std::string text = write_text(lp.get(), false);
  EXPECT_EQ(text, tiny_fixed);
  // The write goes to a stream of its own, and afterwards the model must still point at the one
  // set here.
  EXPECT_EQ(lp.get()->output_stream, reports);
  print_str(lp.get(), "after the write\n");
  std::fflush(reports);
  std::rewind(reports);
  char buf[256] = {};
  std::fread(buf, 1, sizeof buf - 1, reports);
  // An exact match shows both that later output still arrives here and that the write itself left
  // nothing in this stream.
  EXPECT_STREQ(buf, "after the write\n");
  // Detached before closing, because the holder deletes the model only at the end of the scope,
  // when this stream is already closed.
  set_outputstream(lp.get(), nullptr);
  std::fclose(reports);
}

TEST(MpsWrite, RowEntryModeIsRefused) {
  model_holder lp(make_lp(0, 2));
  std::string log;
  put_logfunc(lp.get(), collect, &log);
  set_add_rowmode(lp.get(), VX_TRUE);
  // Starts as true so that the false below can only come from the refused write.
  bool ok = true;
  write_text(lp.get(), false, &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(log.find("MPS_writefile: Cannot write to MPS file while in row entry mode."), std::string::npos);
  set_add_rowmode(lp.get(), VX_FALSE);
}
