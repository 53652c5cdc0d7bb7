// A careless caller's sizes, counts and numbers: sizes beyond any model,
// counts larger than the entries they can name, NaN and infinities where
// numbers are needed, and buffer settings from the caller. Every such call
// is refused with a message naming the function and leaves the model as it
// was; the model then still solves to its known optimum.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/bench_table.hpp"
#include "vexlin.h"

namespace {

// Hands bad arguments to the solver's C interface and checks that the model survives them.
// log_text gathers the solver's messages through a callback, quiet attaches it to a model, and
// afiro reads the benchmark model that the listed refusals are tried on. The first test runs the
// calls from bad_calls one by one, taking a snapshot of the model before the call, comparing after
// it, then solving. The log must be attached before the bad call and must live until the model is
// deleted. Later tests cover size limits, infinite bounds, the file readers, multiple pricing and
// depth limits.
struct log_text {
  std::string text;
  // Static, so that it fits a plain C callback; the handle h comes back as the pointer given to
  // put_logfunc. Text is appended, so several messages run together in the order they arrive.
  static void VX_CALL take(model_rec*, void* h, const char* s) { static_cast<log_text*>(h)->text += s; }
};

model_rec* quiet(model_rec* lp, log_text* log) {
  if (!lp) return nullptr;
  set_outputfile(lp, "/dev/null");
  set_verbose(lp, VERB_NOTICE);
  // The model is handed the address of log, so the tests declare log before the model and delete
  // the model before log goes out of scope.
  put_logfunc(lp, log_text::take, log);
  return lp;
}

// Null stands for a missing file as well as a failed read, and the tests skip on it. The log is
// attached after reading, so it starts without anything the reader had to say.
model_rec* afiro(log_text* log) {
  const auto p = std::filesystem::path(VEXLIN_BENCH_DIR) / "netlib" / "afiro.mps";
  return std::filesystem::exists(p) ? quiet(read_MPS(p.c_str(), VERB_SILENT), log) : nullptr;
}

const double kNan = std::nan("");
const double kInf = INFINITY;

// One refused call: its name (the message must start with it) and the call,
// which returns whether it reported failure.
struct bad_call {
  const char* name;
  // True means refused, so the entries negate calls that return success, compare add_SOS with 0,
  // and read the setting back for set_infinite and set_maxpivot.
  std::function<bool(model_rec*)> call;
};

std::vector<bad_call> bad_calls() {
  // Static storage lets the captureless lambdas use the arrays and keeps them alive after this
  // function has returned. They hold four entries, so a count of INT_MAX has to be refused before
  // the entries are read.
  static double v[4] = {1, 2, 3, 4};
  static int idx[4] = {1, 2, 3, 4};
  return {
      // counts
      {"add_constraintex", [](model_rec* lp) { return !add_constraintex(lp, INT_MAX, v, idx, ROW_LE, 1); }},
      {"add_constraintex", [](model_rec* lp) { return !add_constraintex(lp, -1, v, idx, ROW_LE, 1); }},
      {"add_columnex", [](model_rec* lp) { return !add_columnex(lp, INT_MAX, v, idx); }},
      {"add_columnex", [](model_rec* lp) { return !add_columnex(lp, -2, v, idx); }},
      {"set_rowex", [](model_rec* lp) { return !set_rowex(lp, 1, INT_MAX, v, idx); }},
      {"set_columnex", [](model_rec* lp) { return !set_columnex(lp, 1, INT_MAX, v, idx); }},
      {"set_obj_fnex", [](model_rec* lp) { return !set_obj_fnex(lp, INT_MAX, v, idx); }},
      {"add_SOS", [](model_rec* lp) { return add_SOS(lp, "s", 1, 1, INT_MAX, idx, v) == 0; }},
      // entries that name no row or column, or one twice
      {"add_constraintex",
       [](model_rec* lp) {
         // Entry 1 is good and 99 lies past afiro's last column, so the row must be dropped as a
         // whole rather than stored up to the bad entry.
         int bad[2] = {1, 99};
         return !add_constraintex(lp, 2, v, bad, ROW_LE, 1);
       }},
      {"add_constraintex",
       [](model_rec* lp) {
         int twice[2] = {3, 3};
         return !add_constraintex(lp, 2, v, twice, ROW_GE, 1);
       }},
      {"add_columnex",
       [](model_rec* lp) {
         // Row 0 is the objective and a legal entry of a column, so the refusal has to come from
         // 999.
         int bad[2] = {0, 999};
         return !add_columnex(lp, 2, v, bad);
       }},
      {"add_columnex",
       [](model_rec* lp) {
         int neg[1] = {-1};
         return !add_columnex(lp, 1, v, neg);
       }},
      // sizes
      {"resize_lp", [](model_rec* lp) { return !resize_lp(lp, INT_MAX, get_Ncolumns(lp)); }},
      {"resize_lp", [](model_rec* lp) { return !resize_lp(lp, get_Nrows(lp), INT_MAX - 1); }},
      // non-finite coefficients and objective entries
      {"set_mat", [](model_rec* lp) { return !set_mat(lp, 1, 1, kNan); }},
      {"set_mat", [](model_rec* lp) { return !set_mat(lp, 2, 3, -kInf); }},
      {"set_mat", [](model_rec* lp) { return !set_mat(lp, 0, 2, kInf); }},
      {"set_mat", [](model_rec* lp) { return !set_mat(lp, 4, 5, 1e30); }},  // infinite by infinity_value
      {"add_column",
       [](model_rec* lp) {
         std::vector<double> col(get_Nrows(lp) + 1, 0.0);
         // Finite as a double, but its size is beyond 1e30 and so counts as infinite. Slot 0 of a
         // dense column is the objective row.
         col[0] = -1e300;
         return !add_column(lp, col.data());
       }},
      {"set_obj", [](model_rec* lp) { return !set_obj(lp, 2, kNan); }},
      {"set_obj", [](model_rec* lp) { return !set_obj(lp, 0, kInf); }},
      {"set_obj_fn",
       [](model_rec* lp) {
         std::vector<double> row(get_Ncolumns(lp) + 1, 1.0);
         row[4] = kNan;
         return !set_obj_fn(lp, row.data());
       }},
      {"set_row",
       [](model_rec* lp) {
         std::vector<double> row(get_Ncolumns(lp) + 1, 0.0);
         row[2] = kInf;
         return !set_row(lp, 3, row.data());
       }},
      {"add_constraintex",
       [](model_rec* lp) {
         double w[2] = {1, kInf};
         return !add_constraintex(lp, 2, w, idx, ROW_LE, 1);
       }},
      {"add_constraint",
       [](model_rec* lp) {
         std::vector<double> row(get_Ncolumns(lp) + 1, 1.0);
         row[1] = kNan;
         return !add_constraint(lp, row.data(), ROW_LE, 1);
       }},
      {"add_columnex",
       [](model_rec* lp) {
         double w[2] = {kNan, 1};
         int r[2] = {0, 1};
         return !add_columnex(lp, 2, w, r);
       }},
      {"set_column",
       [](model_rec* lp) {
         std::vector<double> col(get_Nrows(lp) + 1, 0.0);
         col[0] = kNan;
         return !set_column(lp, 1, col.data());
       }},
      {"str_add_constraint",
       [](model_rec* lp) {
         std::string text = "nan";
         // One word is already there, so the loop from 1 adds columns - 1 more. The word count
         // then matches the model, and the nan is the one thing wrong with the text.
         for (int j = 1; j < get_Ncolumns(lp); ++j) text += " 1";
         return !str_add_constraint(lp, text.c_str(), ROW_LE, 1);
       }},
      {"str_set_obj_fn",
       [](model_rec* lp) {
         std::string text = "inf";
         for (int j = 1; j < get_Ncolumns(lp); ++j) text += " 0";
         return !str_set_obj_fn(lp, text.c_str());
       }},
      {"add_lag_con",
       [](model_rec* lp) {
         std::vector<double> row(get_Ncolumns(lp) + 1, 1.0);
         row[2] = -kInf;
         return !add_lag_con(lp, row.data(), ROW_LE, 1);
       }},
      // NaN bounds, right-hand sides, ranges and weights
      {"add_constraintex", [](model_rec* lp) { return !add_constraintex(lp, 1, v, idx, ROW_LE, kNan); }},
      {"set_rh", [](model_rec* lp) { return !set_rh(lp, 1, kNan); }},
      {"set_rh", [](model_rec* lp) { return !set_rh(lp, 0, -kInf); }},
      {"set_rh_range", [](model_rec* lp) { return !set_rh_range(lp, 2, kNan); }},
      {"set_rh_vec",
       [](model_rec* lp) {
         std::vector<double> rh(get_Nrows(lp) + 1, 0.0);
         // The NaN sits in the last slot, so a check that stops early would miss it.
         rh[get_Nrows(lp)] = kNan;
         return !set_rh_vec(lp, rh.data());
       }},
      {"set_upbo", [](model_rec* lp) { return !set_upbo(lp, 1, kNan); }},
      {"set_lowbo", [](model_rec* lp) { return !set_lowbo(lp, 2, kNan); }},
      {"set_bounds", [](model_rec* lp) { return !set_bounds(lp, 3, kNan, 5); }},
      {"set_var_weights",
       [](model_rec* lp) {
         std::vector<double> w(get_Ncolumns(lp), 1.0);
         w[1] = kNan;
         return !set_var_weights(lp, w.data());
       }},
      // buffer sizes taken from the caller
      {"set_multiprice", [](model_rec* lp) { return !set_multiprice(lp, 1 << 28); }},
      {"set_partialprice", [](model_rec* lp) { return !set_partialprice(lp, INT_MAX, idx, VX_FALSE); }},
      {"set_infinite",
       [](model_rec* lp) {
         set_infinite(lp, kNan);
         // The old value 1e30 must still be in place; had NaN been stored, the comparison would be
         // false, since NaN equals nothing.
         return get_infinite(lp) == 1e30;
       }},
      {"set_maxpivot",
       [](model_rec* lp) {
         set_maxpivot(lp, INT_MAX);
         return get_maxpivot(lp) != INT_MAX;
       }},
  };
}

TEST(MisuseInput, RefusedCallsNameThemselvesAndChangeNothing) {
  const double expected = test_support::expected_optimum("afiro");
  for (const bad_call& bad : bad_calls()) {
    log_text log;
    // A fresh model for each call keeps one refusal from hiding damage done by an earlier one, and
    // a fresh log lets the prefix check start at position 0.
    model_rec* lp = afiro(&log);
    // A NaN reference value means that no optimum is known. The skip returns from the whole test,
    // not just from this round.
    if (!lp || std::isnan(expected)) GTEST_SKIP() << "no benchmark models";
    const int rows = get_Nrows(lp), columns = get_Ncolumns(lp), nz = get_nonzeros(lp);
    const double a11 = get_mat(lp, 1, 1), rh1 = get_rh(lp, 1), up1 = get_upbo(lp, 1);
    EXPECT_TRUE(bad.call(lp)) << bad.name;
    // rfind with start position 0 can match only at the very beginning, so this is a starts-with
    // test: the refusal must be the first message since the log was attached.
    EXPECT_EQ(log.text.rfind(std::string(bad.name) + ": ", 0), 0u) << bad.name << ": " << log.text;
    EXPECT_EQ(get_Nrows(lp), rows) << bad.name;
    EXPECT_EQ(get_Ncolumns(lp), columns) << bad.name;
    EXPECT_EQ(get_nonzeros(lp), nz) << bad.name;
    // The refused add_lag_con must not leave a row behind; nothing else here adds one, so zero is
    // the right count.
    EXPECT_EQ(get_Lrows(lp), 0) << bad.name;
    EXPECT_EQ(get_mat(lp, 1, 1), a11) << bad.name;
    EXPECT_EQ(get_rh(lp, 1), rh1) << bad.name;
    EXPECT_EQ(get_upbo(lp, 1), up1) << bad.name;
    EXPECT_EQ(solve(lp), STATUS_OPTIMAL) << bad.name;
    // The optimum of afiro is negative, about -464.75, so without fabs the tolerance would be
    // negative and the check could not pass.
    EXPECT_NEAR(get_objective(lp), expected, 1e-6 * std::fabs(expected)) << bad.name;
    delete_lp(lp);
  }
}

TEST(MisuseInput, ModelSizesBeyondTheLimitAreRefused) {
  EXPECT_EQ(make_lp(INT_MAX, 0), nullptr);
  EXPECT_EQ(make_lp(0, INT_MAX), nullptr);
  EXPECT_EQ(make_lp(INT_MAX, INT_MAX), nullptr);
  // 1 << 28 is 268435456; one more is refused although it is far below INT_MAX.
  EXPECT_EQ(make_lp((1 << 28) + 1, 1), nullptr);
  // Either size could still take one more, but their sum, 4294967292, does not fit an int.
  EXPECT_EQ(make_lp(INT_MAX - 1, INT_MAX - 1), nullptr);
  log_text log;
  model_rec* lp = quiet(make_lp(3, 2), &log);
  ASSERT_NE(lp, nullptr);
  EXPECT_FALSE(resize_lp(lp, 3, (1 << 28) + 1));
  EXPECT_NE(log.text.find("resize_lp: "), std::string::npos) << log.text;
  EXPECT_EQ(get_Nrows(lp), 3);
  EXPECT_EQ(get_Ncolumns(lp), 2);
  EXPECT_TRUE(resize_lp(lp, 10, 10));  // capacity only
  EXPECT_TRUE(set_mat(lp, 3, 2, 4.5));
  EXPECT_EQ(get_mat(lp, 3, 2), 4.5);
  delete_lp(lp);
}

// Infinite right-hand sides and bounds keep their meaning; only NaN is
// refused there.
TEST(MisuseInput, InfiniteBoundsAndRightHandSidesStayInfinite) {
  log_text log;
  model_rec* lp = quiet(make_lp(0, 2), &log);
  ASSERT_NE(lp, nullptr);
  double c[2] = {1, 1};
  int idx[2] = {1, 2};
  ASSERT_TRUE(add_constraintex(lp, 2, c, idx, ROW_LE, kInf));
  ASSERT_TRUE(add_constraintex(lp, 2, c, idx, ROW_GE, 2));
  EXPECT_EQ(get_rh(lp, 1), 1e30);
  // Row 2 is x + y >= 2, so an infinite range leaves it without an upper side.
  EXPECT_TRUE(set_rh_range(lp, 2, kInf));
  EXPECT_TRUE(set_upbo(lp, 1, kInf));
  EXPECT_EQ(get_upbo(lp, 1), 1e30);
  EXPECT_TRUE(set_lowbo(lp, 2, -kInf));
  EXPECT_EQ(get_lowbo(lp, 2), -1e30);
  EXPECT_TRUE(set_bounds(lp, 2, -kInf, 3));
  EXPECT_TRUE(set_obj(lp, 1, 1));
  EXPECT_TRUE(set_obj(lp, 2, 2));
  // min x + 2y, x + y >= 2, y <= 3, x <= inf, y free below: y runs to -inf.
  EXPECT_EQ(solve(lp), STATUS_UNBOUNDED);
  // With y back at 0 or more, the cheapest way to reach x + y = 2 is x = 2, y = 0 at cost 2; y = 2
  // would cost 4.
  EXPECT_TRUE(set_lowbo(lp, 2, 0));
  EXPECT_EQ(solve(lp), STATUS_OPTIMAL);
  EXPECT_NEAR(get_objective(lp), 2, 1e-9);
  EXPECT_EQ(log.text.find("Invalid"), std::string::npos) << log.text;
  delete_lp(lp);
}

// Readers build through the setters: a number that overflows to infinity
// in a coefficient gives no model rather than a different one.
TEST(MisuseInput, ReadersStoreNoNonFiniteCoefficient) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string lp_file = (dir / "vexlin_misuse_inf.lp").string();
  const std::string mps_file = (dir / "vexlin_misuse_nan.mps").string();
  FILE* f = std::fopen(lp_file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("max: 3x + 1e999 y;\nc1: x + y <= 4;\n", f);
  std::fclose(f);
  f = std::fopen(mps_file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(
      "NAME          NANCOEF\nROWS\n N  obj\n L  c1\nCOLUMNS\n    x         obj       1.0          c1        nan\n"
      "RHS\n    rhs       c1        4.0\nENDATA\n",
      f);
  std::fclose(f);
  for (model_rec* lp : {read_LP(lp_file.c_str(), VERB_SILENT, nullptr), read_MPS(mps_file.c_str(), VERB_SILENT)}) {
    if (!lp) continue;
    // A reader that still returns a model must not hold the bad number.
    for (int i = 0; i <= get_Nrows(lp); ++i)
      for (int j = 1; j <= get_Ncolumns(lp); ++j) EXPECT_TRUE(std::isfinite(get_mat(lp, i, j))) << i << "," << j;
    delete_lp(lp);
  }
  std::remove(lp_file.c_str());
  std::remove(mps_file.c_str());
}

// Multiple pricing keeps no more candidates than the model has variables,
// and a block far larger than the model still finds the optimum: max 3x + 2y,
// x + y <= 4, x + 3y <= 6 has x = 4, y = 0 and objective 12; afiro its own.
TEST(MisuseInput, MultiplePricingIsSizedByTheModel) {
  const double expected = test_support::expected_optimum("afiro");
  // The sizes run from a small block to one far above the number of variables; 1000000 must be
  // accepted, whereas bad_calls expects 1 << 28 to be refused.
  for (int block : {2, 1000, 1000000}) {
    log_text log;
    model_rec* lp = afiro(&log);
    if (!lp || std::isnan(expected)) GTEST_SKIP() << "no benchmark models";
    set_simplextype(lp, SPX_PP);
    EXPECT_TRUE(set_multiprice(lp, block));
    EXPECT_EQ(solve(lp), STATUS_OPTIMAL) << block;
    EXPECT_NEAR(get_objective(lp), expected, 1e-6 * std::fabs(expected)) << block;
    delete_lp(lp);
  }
  for (int block : {2, 1000, 1000000}) {
    log_text log;
    model_rec* lp = quiet(make_lp(0, 2), &log);
    ASSERT_NE(lp, nullptr);
    double c1[2] = {1, 1}, c2[2] = {1, 3}, obj[3] = {0, 3, 2};
    int idx[2] = {1, 2};
    ASSERT_TRUE(add_constraintex(lp, 2, c1, idx, ROW_LE, 4));
    ASSERT_TRUE(add_constraintex(lp, 2, c2, idx, ROW_LE, 6));
    ASSERT_TRUE(set_obj_fn(lp, obj));
    set_maxim(lp);
    set_simplextype(lp, SPX_PP);
    EXPECT_TRUE(set_multiprice(lp, block));
    EXPECT_EQ(solve(lp), STATUS_OPTIMAL) << block;
    // Besides the origin, the corners are (4,0), (3,1) and (0,2), with objectives 12, 11 and 4.
    EXPECT_NEAR(get_objective(lp), 12, 1e-9) << block;
    delete_lp(lp);
  }
}

// Depth limits at the ends of the int range are plain settings: the search
// still finds the optimum.
TEST(MisuseInput, ExtremeDepthLimitsKeepTheSearchSound) {
  const auto p = std::filesystem::path(VEXLIN_BENCH_DIR) / "miplib" / "p0033.mps";
  const double expected = test_support::expected_optimum("p0033");
  if (!std::filesystem::exists(p) || std::isnan(expected)) GTEST_SKIP() << "no benchmark models";
  // INT_MIN has no positive counterpart in an int, so negating it overflows; INT_MIN + 1 is the
  // lowest value for which negation works.
  for (int limit : {INT_MAX, INT_MIN + 1, INT_MIN}) {
    model_rec* lp = read_MPS(p.c_str(), VERB_SILENT);
    ASSERT_NE(lp, nullptr);
    set_verbose(lp, VERB_SILENT);
    set_bb_depthlimit(lp, limit);
    EXPECT_EQ(solve(lp), STATUS_OPTIMAL) << limit;
    EXPECT_NEAR(get_objective(lp), expected, 1e-6 * expected) << limit;
    delete_lp(lp);
  }
}

}  // namespace
