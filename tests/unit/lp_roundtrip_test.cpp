// Written LP files read back as the same model: fixtures, bench models and
// random models, compared field by field through the getters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "frame/model.hpp"
#include "io/lp_write.hpp"
#include "mip/sos.hpp"
#include "support/bench_table.hpp"
#include "vexlin.h"

namespace {

namespace fs = std::filesystem;

// Owns one model and deletes it when the scope ends, so an ASSERT that returns early frees it too.
// Copying is deleted because two handles on one model would delete it twice. The pointer may be
// null after a failed read, so tests check it before use.
struct model_handle {
  model_rec* m = nullptr;
  model_handle() = default;
  explicit model_handle(model_rec* p) : m(p) {}
  model_handle(const model_handle&) = delete;
  model_handle& operator=(const model_handle&) = delete;
  ~model_handle() { delete_lp(m); }
};

// Goes through a temporary stream because write_LP takes a FILE*. Failure is reported only through
// ok; a caller that leaves it out gets whatever text was produced.
std::string write_text(model_rec* m, bool* ok = nullptr) {
  FILE* f = std::tmpfile();
  const bool written = write_LP(m, f) != 0;
  if (ok) *ok = written;
  std::string text;
  // The stream was just written, so it has to be repositioned before it can be read, and reading
  // has to begin at the first byte.
  std::rewind(f);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// Reads straight from the string's memory, with no file on disk. The stream is opened for reading
// only, so the const_cast never leads to a write. The caller owns the returned model, and null
// means the text was rejected.
model_rec* read_string(const std::string& text, int verbosity = 1) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  model_rec* m = read_lp(f, verbosity, nullptr);
  std::fclose(f);
  return m;
}

// Values are written with 12 significant digits.
bool close(double a, double b) { return a == b || std::fabs(a - b) <= 1e-11 * std::max(1.0, std::fabs(a)); }

// Compares two models through the getters; names only when asked.
void expect_same(model_rec* a, model_rec* b, bool names = true) {
  // The sizes are asserted, not just expected, because they bound every index below. An ASSERT
  // returns from this helper only, so callers carry on and have to look at HasFailure themselves.
  ASSERT_EQ(get_Nrows(a), get_Nrows(b));
  ASSERT_EQ(get_Ncolumns(a), get_Ncolumns(b));
  const int rows = get_Nrows(a), cols = get_Ncolumns(a);
  EXPECT_EQ(is_maxim(a), is_maxim(b));
  // Columns count from 1, so the buffers have one extra element and index 0 is left out of the
  // comparison.
  std::vector<double> ra(cols + 1), rb(cols + 1);
  for (int i = 0; i <= rows; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    ASSERT_TRUE(get_row(a, i, ra.data()));
    ASSERT_TRUE(get_row(b, i, rb.data()));
    // The tolerance is relative above 1 and absolute below it: 1e6 may differ by 1e-5, while 1e-7
    // may differ by 1e-11.
    for (int j = 1; j <= cols; ++j) EXPECT_TRUE(close(ra[j], rb[j])) << "column " << j << ": " << ra[j] << " vs " << rb[j];
    EXPECT_TRUE(close(get_rh(a, i), get_rh(b, i))) << get_rh(a, i) << " vs " << get_rh(b, i);
    // Row 0 is the objective. Its coefficients and constant are compared above, but type, range
    // and name are checked for constraints only.
    if (i == 0) continue;
    EXPECT_EQ(get_constr_type(a, i), get_constr_type(b, i));
    EXPECT_TRUE(close(get_rh_range(a, i), get_rh_range(b, i))) << get_rh_range(a, i) << " vs " << get_rh_range(b, i);
    if (names) {
      EXPECT_STREQ(get_row_name(a, i), get_row_name(b, i));
    }
  }
  for (int j = 1; j <= cols; ++j) {
    SCOPED_TRACE("column " + std::to_string(j));
    EXPECT_TRUE(close(get_lowbo(a, j), get_lowbo(b, j))) << get_lowbo(a, j) << " vs " << get_lowbo(b, j);
    EXPECT_TRUE(close(get_upbo(a, j), get_upbo(b, j))) << get_upbo(a, j) << " vs " << get_upbo(b, j);
    EXPECT_EQ(is_int(a, j), is_int(b, j));
    EXPECT_EQ(is_semicont(a, j), is_semicont(b, j));
    EXPECT_EQ(is_SOS_var(a, j), is_SOS_var(b, j));
    if (names) {
      EXPECT_STREQ(get_col_name(a, j), get_col_name(b, j));
    }
  }
  const int sets = vx::sos_count(a);
  ASSERT_EQ(sets, vx::sos_count(b));
  for (int s = 0; s < sets; ++s) {
    SCOPED_TRACE("set " + std::to_string(s + 1));
    const vx::sos_set* x = a->sos_groups->sets[s];
    const vx::sos_set* y = b->sos_groups->sets[s];
    if (names) {
      // A set without a name is expected back as "SOS". The fallback is on the left side only, so
      // the original model has to be the first argument.
      EXPECT_STREQ(x->name ? x->name : "SOS", y->name);
    }
    EXPECT_EQ(x->type, y->type);
    EXPECT_EQ(x->priority, y->priority);
    // Element 0 holds the member count and the members follow from 1. A differing count stops
    // here, before the loop could run past the end of the shorter list.
    ASSERT_EQ(x->members[0], y->members[0]);
    for (int i = 1; i <= x->members[0]; ++i) {
      EXPECT_EQ(x->members[i], y->members[i]);
      EXPECT_TRUE(close(x->weights[i], y->weights[i]));
    }
  }
}

// Write, read back, compare; a second write gives the same text.
void round_trip(model_rec* m, bool names = true) {
  bool ok = false;
  const std::string text = write_text(m, &ok);
  ASSERT_TRUE(ok);
  model_handle back(read_string(text));
  ASSERT_NE(back.m, nullptr) << text;
  expect_same(m, back.m, names);
  // HasFailure covers the whole running test, not just this call, so an earlier failure in the
  // same test also turns the text comparison off. The exact comparison is stricter than the
  // getters: it catches changes that lie within their tolerance.
  if (!::testing::Test::HasFailure() && names) {
    EXPECT_EQ(write_text(back.m), text);
  }
  if (::testing::Test::HasFailure()) ADD_FAILURE() << "written text:\n" << text;
}

// The fixtures carry names the format can hold, so names and the second text are compared too. The
// lower limit on the count keeps an empty or misplaced directory from passing as success.
TEST(LpRoundTrip, Fixtures) {
  const fs::path dir = fs::path(VEXLIN_TEST_DIR) / "models" / "lp";
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".lp") continue;
    SCOPED_TRACE(entry.path().filename().string());
    model_handle m(read_LP(entry.path().c_str(), 1, nullptr));
    ASSERT_NE(m.m, nullptr);
    round_trip(m.m);
    ++seen;
  }
  EXPECT_GE(seen, 4);
}

// Random models: every row type, ranges, negative and infinite bounds, free,
// integer and semi-continuous columns, SOS1/SOS2, with and without names.
model_rec* random_model(std::mt19937& rng, bool named) {
  // Uses the raw generator output, whose sequence the standard fixes. The library's distributions
  // may differ between implementations, so a seed would not give the same draws everywhere.
  auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
  auto chance = [&](int percent) { return pick(100) < percent; };
  // Mixes signs, fractions and magnitudes from 1e-7 to 1e6. Zero is not in the pool, so a
  // coefficient is zero only where the caller chooses it. The argument of pick must match the
  // number of values.
  auto nice = [&]() {
    static const double values[] = {1, -1, 2, -3, 0.5, -2.25, 7, 1e6, -1.5e-3, 12.125, 1e-7, 4096};
    return values[pick(12)];
  };
  // Gives 0 to 6 rows and 1 to 7 columns, so models without constraints occur as well.
  const int rows = pick(7), cols = 1 + pick(7);
  model_rec* m = make_lp(0, cols);
  if (chance(50)) set_maxim(m);
  std::vector<double> row(cols + 1);
  for (int j = 1; j <= cols; ++j) row[j] = chance(50) ? nice() : 0;
  set_obj_fn(m, row.data());
  if (chance(30)) set_rh(m, 0, nice());
  for (int i = 1; i <= rows; ++i) {
    // Each coefficient is zero with a chance of 60 percent, so empty and single-term rows turn up
    // often, above all in models with few columns.
    for (int j = 1; j <= cols; ++j) row[j] = chance(40) ? nice() : 0;
    const int type = 1 + pick(3);
    double rhs = nice();
    // The infinite side is the one that leaves an inequality without effect: minus infinity for a
    // greater-or-equal row, plus infinity otherwise.
    if (chance(10)) rhs = type == ROW_GE ? -1e30 : 1e30;
    add_constraint(m, row.data(), type, rhs);
    // Only rows with a finite right-hand side get a range. Equalities take 4 or -4, so both signs
    // are tried; other rows take three times a pool value, from -9 to 3e6.
    if (std::fabs(rhs) < 1e30 && chance(25)) set_rh_range(m, i, type == ROW_EQ ? (chance(50) ? 4 : -4) : nice() * 3);
  }
  for (int j = 1; j <= cols; ++j) {
    // Seven of the eight outcomes set bounds; the eighth keeps those the column was created with.
    // Case 3 fixes the column, and case 5 has no lower bound and a negative upper one.
    switch (pick(8)) {
      case 0: set_lowbo(m, j, -5); break;
      case 1: set_bounds(m, j, -5, 5); break;
      case 2: set_free(m, j); break;
      case 3: set_bounds(m, j, 2, 2); break;
      case 4: set_upbo(m, j, 3.5); break;
      case 5: set_bounds(m, j, -1e30, -1); break;
      case 6: set_bounds(m, j, 1.5, 1e6); break;
      default: break;
    }
    // The two flags are drawn independently and after the bounds, so a column can be both integer
    // and semi-continuous, on top of any bounds from the switch.
    if (chance(30)) set_int(m, j, VX_TRUE);
    if (chance(15)) set_semicont(m, j, VX_TRUE);
  }
  if (named) {
    // Several prefixes resemble other parts of the format: infinity words, generated names, an
    // exponent and a section keyword. For example, "+inf3" would be scanned as infinity followed
    // by 3. The column number at the end keeps the names distinct.
    static const char* const prefixes[] = {"x", "inf", "Infinity", "R", "C", "e", "y.z", "sos1x"};
    for (int j = 1; j <= cols; ++j) {
      if (chance(20)) continue;  // some columns keep their generated names
      set_col_name(m, j, (std::string(prefixes[pick(8)]) + std::to_string(j)).c_str());
    }
    // About 30 percent of the rows keep their generated names, and about half of the named ones
    // carry brackets.
    for (int i = 1; i <= rows; ++i)
      if (chance(70)) set_row_name(m, i, ("r_" + std::to_string(i) + (chance(50) ? "[a]" : "")).c_str());
  }
  if (cols >= 2 && chance(40)) {
    const int sets = 1 + pick(2);
    for (int s = 0; s < sets; ++s) {
      std::vector<int> members;
      std::vector<double> weights;
      // Weights start at 1 or 3 and rise by 1 or 2.5 per member, for example 1, 2, 4.5. They
      // strictly increase, so no two members of a set tie.
      double w = chance(50) ? 1 : 3;
      for (int j = 1; j <= cols; ++j) {
        // Membership is drawn per column, so a set may hold any number of columns, including none.
        if (!chance(60)) continue;
        members.push_back(j);
        weights.push_back(w);
        w += chance(70) ? 1 : 2.5;
      }
      const std::string name = "s" + std::to_string(s + 1);
      // The priority is either the set's own number or a value from 5 to 9, so two sets can share
      // one. Sets of unnamed models get a null name, which expect_same matches with "SOS".
      add_SOS(m, named ? name.c_str() : nullptr, 1 + pick(2), chance(50) ? s + 1 : 5 + pick(5), (int)members.size(),
              members.data(), weights.data());
    }
  }
  // The caller takes ownership and has to delete the model.
  return m;
}

// One generator runs through all the models, so model k depends on the draws of those before it
// and cannot be built alone from the seed. Even numbers are named, odd ones are not.
TEST(LpRoundTrip, RandomModels) {
  std::mt19937 rng(20261222);
  for (int k = 0; k < 300; ++k) {
    SCOPED_TRACE("model " + std::to_string(k));
    model_handle m(random_model(rng, k % 2 == 0));
    round_trip(m.m);
    // The first failing model ends the loop. The failure state stays set, so every later model
    // would print its text as well.
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(LpRoundTrip, BenchModelsWithNamesTheFormatCannotHold) {
  const fs::path bench(VEXLIN_BENCH_DIR);
  if (!fs::exists(bench / "netlib")) GTEST_SKIP() << "no bench models";
  const char* files[] = {"netlib/afiro", "netlib/adlittle", "netlib/boeing2", "netlib/forplan", "netlib/blend",
                         "netlib/scagr7", "miplib/p0033", "miplib/flugpl", "miplib/egout", "miplib/bell3a"};
  for (const char* name : files) {
    fs::path file = bench / (std::string(name) + ".mps");
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(name);
    model_handle m(read_MPS(file.c_str(), 1));
    ASSERT_NE(m.m, nullptr);
    set_verbose(m.m, 1);  // the renaming warnings are checked elsewhere
    // Names are left out here because some of them are rewritten; the loops below check the ones
    // that must survive.
    round_trip(m.m, false);
    // Every name the format can hold comes back as it was.
    model_handle back(read_string(write_text(m.m)));
    ASSERT_NE(back.m, nullptr);
    for (int j = 1; j <= get_Ncolumns(m.m); ++j) {
      std::string original = get_col_name(m.m, j);
      // The flag tells whether a row name is meant: false for columns, true for rows. A name that
      // cannot be written is passed over, not counted as a failure.
      if (vx::lp::is_writable_name(original, false)) {
        EXPECT_EQ(original, get_col_name(back.m, j));
      }
    }
    for (int i = 1; i <= get_Nrows(m.m); ++i) {
      std::string original = get_row_name(m.m, i);
      if (vx::lp::is_writable_name(original, true)) {
        EXPECT_EQ(original, get_row_name(back.m, i));
      }
    }
  }
}

// The expected optimum of a bench model, NaN when unknown.
double expected_optimum(const std::string& model) {
  const auto optima = test_support::expected_optima();
  const auto it = optima.find(model);
  return it != optima.end() ? it->second : NAN;
}

// A model written as LP text and read back solves like the original, to
// the known optimum.
TEST(LpRoundTrip, BenchModelsSolveToTheirOptimumAfterTheTrip) {
  const fs::path bench(VEXLIN_BENCH_DIR);
  if (!fs::exists(bench / "optimal.tsv")) GTEST_SKIP() << "no bench models";
  for (const char* name : {"netlib/afiro", "netlib/adlittle", "netlib/sc50a", "netlib/blend", "miplib/p0033",
                           "miplib/flugpl"}) {
    fs::path file = bench / (std::string(name) + ".mps");
    // The table of optima is keyed by the bare file name, so "netlib/afiro" is looked up as
    // "afiro".
    const double expected = expected_optimum(fs::path(name).filename().string());
    // NaN marks an unknown optimum and compares unequal even to itself, hence isnan.
    if (!fs::exists(file) || std::isnan(expected)) continue;
    SCOPED_TRACE(name);
    model_handle original(read_MPS(file.c_str(), 1));
    ASSERT_NE(original.m, nullptr);
    set_verbose(original.m, 1);
    model_handle back(read_string(write_text(original.m)));
    ASSERT_NE(back.m, nullptr);
    set_verbose(back.m, 1);
    // The trip changes nothing the solver sees: same status, same optimum.
    const int status = solve(original.m);
    EXPECT_EQ(solve(back.m), status);
    // The tolerance is relative for large optima and absolute below 1: an optimum of 5000 may be
    // off by 0.005, one of 0.2 by 1e-6. Both models are held to the known value, so a shared wrong
    // answer fails too.
    EXPECT_NEAR(get_objective(original.m), expected, 1e-6 * std::max(1.0, std::fabs(expected)));
    EXPECT_NEAR(get_objective(back.m), expected, 1e-6 * std::max(1.0, std::fabs(expected)));
  }
}

// The text is the caller's model whatever the store holds inside: a solve
// leaves the matrix scaled, with greater-or-equal rows (and the objective of
// a maximisation) stored negated, and a deleted row leaves the row numbers
// shifted; the written text is the same before and after.
TEST(LpWrite, TextDoesNotDependOnTheStoredForm) {
  const fs::path bench(VEXLIN_BENCH_DIR);
  if (!fs::exists(bench / "optimal.tsv")) GTEST_SKIP() << "no bench models";
  for (const char* name : {"netlib/adlittle", "netlib/israel", "miplib/p0033"}) {
    const fs::path file = bench / (std::string(name) + ".mps");
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(name);
    model_handle m(read_MPS(file.c_str(), 1));
    ASSERT_NE(m.m, nullptr);
    set_verbose(m.m, 1);
    // Switches the sense there and back, then deletes a row, before the reference text is taken.
    // The comparison after the solve therefore measures the effect of the solve alone.
    set_maxim(m.m);
    set_minim(m.m);
    ASSERT_TRUE(del_constraint(m.m, 2));
    const std::string before = write_text(m.m);
    // Numbers are written to the last bit, and only factors that are powers
    // of 2 unscale to the very double that was set.
    set_scaling(m.m, SCL_TYPE_GEOMETRIC + SCL_INTEGER_COLUMNS + SCL_ROUND_POW2);
    solve(m.m);
    // Without active scale factors the comparison below would pass without testing any unscaling.
    ASSERT_TRUE(m.m->scaling_active && m.m->scalars) << "the solve left the matrix unscaled";
    EXPECT_EQ(write_text(m.m), before);
    // A maximisation stores its objective negated.
    set_maxim(m.m);
    const std::string maxim = write_text(m.m);
    // The leading newline makes sure that the keyword starts a line and is not found inside a name
    // or comment.
    ASSERT_NE(maxim.find("\nmax: "), std::string::npos);
    model_handle back(read_string(maxim));
    ASSERT_NE(back.m, nullptr);
    expect_same(m.m, back.m, false);  // bench names such as "...196" are rewritten
  }
}

// Each name fails for a reason the scanner shows: a leading digit reads as a number, an asterisk
// or sign splits the name, and "int" at the start of a line opens a section.
TEST(LpRoundTrip, UnwritableNamesBecomeGeneratedNames) {
  model_handle m(make_lp(0, 5));
  const char* names[] = {"1RA034", "...103", "FLAV*2", "GS+++11R", "int"};
  for (int j = 1; j <= 5; ++j) set_col_name(m.m, j, names[j - 1]);
  set_col_name(m.m, 6, "C1");  // takes the generated name of column 1
  double row[] = {0, 1, 2, 3, 4, 5, 6};
  add_constraint(m.m, row, ROW_LE, 10);
  set_row_name(m.m, 1, "max");
  // The renaming messages need level 2; the tests that want silence set 1.
  set_verbose(m.m, 2);
  FILE* log = std::tmpfile();
  set_outputstream(m.m, log);
  const std::string text = write_text(m.m);
  std::rewind(log);
  char buffer[4096] = {0};
  // One byte is kept back so that the zeroed buffer stays terminated for strstr.
  std::fread(buffer, 1, sizeof buffer - 1, log);
  // The model is detached from the log before the stream is closed, so it never holds a closed
  // stream.
  set_outputstream(m.m, nullptr);
  std::fclose(log);
  EXPECT_NE(std::strstr(buffer, "'1RA034' cannot be written in LP format; written as 'C1_1'"), nullptr) << buffer;
  // The replacement is C with the column number, so column 4 becomes C4. If that name is taken a
  // suffix follows, as in C1_1 above.
  EXPECT_NE(std::strstr(buffer, "'GS+++11R' cannot be written in LP format; written as 'C4'"), nullptr) << buffer;
  EXPECT_NE(std::strstr(buffer, "row 1 name 'max' cannot be written"), nullptr) << buffer;
  model_handle back(read_string(text));
  ASSERT_NE(back.m, nullptr) << text;
  expect_same(m.m, back.m, false);
  EXPECT_STREQ(get_col_name(back.m, 6), "C1");
  EXPECT_STREQ(get_col_name(back.m, 1), "C1_1");
  EXPECT_STREQ(get_col_name(back.m, 5), "C5");
}

TEST(LpRoundTrip, SmallRowsAndEdgeModels) {
  // Single-term and empty rows, a model without columns, an unused column.
  {
    model_handle m(make_lp(0, 3));
    double one[] = {0, 0, 2, 0}, none[] = {0, 0, 0, 0};
    // A relation on one variable is also how a bound is written, so a single-term row has to be
    // written in a way that reads back as a constraint. Columns 1 and 3 appear in no row and must
    // survive as well.
    add_constraint(m.m, one, ROW_GE, 1);
    add_constraint(m.m, none, ROW_LE, 4);
    add_constraint(m.m, one, ROW_LE, 5);
    set_rh_range(m.m, 3, -2);
    round_trip(m.m);
  }
  {
    // With no columns there are no terms to write, yet both rows must come back with their types,
    // right-hand sides and range.
    model_handle m(make_lp(2, 0));
    set_constr_type(m.m, 1, ROW_GE);
    set_rh(m.m, 1, 3);
    set_constr_type(m.m, 2, ROW_LE);
    set_rh(m.m, 2, 7);
    set_rh_range(m.m, 2, -4);
    round_trip(m.m);
  }
  {
    // Coefficients below the reader's zero (1e-10) at the start of a row,
    // alone in a row, and where the column appears nowhere else.
    model_handle m(make_lp(0, 3));
    // The getters' tolerance of 1e-11 cannot tell 3e-12 or 4e-12 from zero, but it does tell
    // 5e-11. For the two smaller values the column count and the second text are the sharper
    // check.
    double lead[] = {0, 3e-12, 0, 2}, alone[] = {0, 0, 4e-12, 0}, obj[] = {0, 5e-11, 1, 0};
    set_obj_fn(m.m, obj);
    add_constraint(m.m, lead, ROW_LE, 1);
    add_constraint(m.m, alone, ROW_GE, -1);
    round_trip(m.m);
  }
  {
    // Row 3 is unnamed, but row 1 is called R3.
    model_handle m(make_lp(0, 2));
    double one[] = {0, 1, 0};
    // The right-hand sides are 0, 1 and 2, so rows that came back in another order would be
    // noticed although their coefficients are equal.
    for (int i = 0; i < 3; ++i) add_constraint(m.m, one, ROW_LE, i);
    set_row_name(m.m, 1, "R3");
    set_verbose(m.m, 1);
    bool ok = false;
    std::string text = write_text(m.m, &ok);
    ASSERT_TRUE(ok);
    model_handle back(read_string(text));
    ASSERT_NE(back.m, nullptr) << text;
    // Row 3 cannot be written under its generated name, which row 1 holds, so names are left out
    // and only row 1 is checked below.
    expect_same(m.m, back.m, false);
    EXPECT_STREQ(get_row_name(back.m, 1), "R3");
  }
}

TEST(LpWrite, SpecExampleText) {
  model_handle m(make_lp(0, 2));
  set_lp_name(m.m, "demo");
  set_col_name(m.m, 1, "x");
  set_col_name(m.m, 2, "y");
  double obj[] = {0, 2, 3}, r1[] = {0, 1, 1}, r2[] = {0, 1, -1};
  set_obj_fn(m.m, obj);
  set_maxim(m.m);
  add_constraint(m.m, r1, ROW_LE, 4);
  set_row_name(m.m, 1, "c1");
  add_constraint(m.m, r2, ROW_LE, 8);
  set_rh_range(m.m, 2, 10);
  set_int(m.m, 1, VX_TRUE);
  set_upbo(m.m, 2, 3);
  // Row 2 has right-hand side 8 and range 10, so its lower side is 8 - 10 = -2 and it is written
  // with both limits. It has no name of its own and gets no label, unlike c1.
  EXPECT_EQ(write_text(m.m),
            "/* demo */\n\n/* Objective function */\nmax: +2 x +3 y;\n\n/* Constraints */\nc1: +x +y <= 4;\n"
            "+8 >= +x -y >= -2;\n\n/* Variable bounds */\ny <= 3;\n\n/* Integer definitions */\nint x;\n");
}

TEST(LpWrite, BoundLinesAndSignedNames) {
  model_handle m(make_lp(0, 5));
  const char* names[] = {"x", "infl", "z", "w", "v"};
  for (int j = 1; j <= 5; ++j) set_col_name(m.m, j, names[j - 1]);
  double obj[] = {0, 1, -1, 0, 0, 5};
  set_obj_fn(m.m, obj);
  set_rh(m.m, 0, 5);
  set_free(m.m, 1);
  set_lowbo(m.m, 2, -5);
  set_bounds(m.m, 3, -5, 5);
  set_bounds(m.m, 4, 2, 2);
  // A space separates the minus from infl because "-infl" would be scanned as minus infinity
  // followed by l. The zero terms for z and w keep the columns in model order ahead of v, and the
  // final +5 is the constant set on row 0. Column v has default bounds and gets no line.
  EXPECT_EQ(write_text(m.m),
            "/* Objective function */\nmin: +x - infl +0 z +0 w +5 v +5;\n\n/* Variable bounds */\n"
            "x >= -Inf;\ninfl >= -5;\n-5 <= z <= 5;\nw = 2;\n");
}

TEST(LpWrite, FailuresAndStreams) {
  model_handle m(make_lp(0, 1));
  // A full device: the write error is seen.
  EXPECT_FALSE(write_lp(m.m, "/dev/full"));
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // The text is short enough to sit in the stream's buffer, so the error appears only on a flush.
  // The caller closes this stream, so write_LP has to flush and check before it returns.
  EXPECT_FALSE(write_LP(m.m, full));
  std::fclose(full);
  EXPECT_FALSE(write_lp(m.m, "/nonexistent/dir/x.lp"));

  // write_LP leaves the model's report stream as it was.
  const fs::path log = fs::temp_directory_path() / "vexlin_lp_write_log.txt";
  ASSERT_TRUE(set_outputfile(m.m, log.c_str()));
  FILE* before = m.m->output_stream;
  FILE* other = std::tmpfile();
  EXPECT_TRUE(write_LP(m.m, other));
  EXPECT_EQ(m.m->output_stream, before);
  print_str(m.m, "still here\n");
  // The model lets go of the log before the file is read, so that the buffered line has reached
  // it.
  set_outputfile(m.m, nullptr);
  std::fclose(other);
  FILE* f = std::fopen(log.c_str(), "r");
  char buffer[64] = {0};
  std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  fs::remove(log);
  // An exact match shows two things: no LP text went to the report stream, and the stream still
  // worked after the write.
  EXPECT_STREQ(buffer, "still here\n");

  // Row-entry mode refuses.
  set_add_rowmode(m.m, VX_TRUE);
  set_verbose(m.m, 1);
  EXPECT_FALSE(write_LP(m.m, stdout));
  // Row-entry mode is switched off again before the handle deletes the model.
  set_add_rowmode(m.m, VX_FALSE);
}

}  // namespace
