// Crash basis on hand-made models.
#include <gtest/gtest.h>

#include <vector>

#include "prep/prep.hpp"
#include "vexlin.h"
#include "prep_fixture.hpp"

using vx_test::raw_model;

namespace {

// 0.5 lies below 0.167 x the largest entry 5 and is ignored by the counts.
const std::vector<std::vector<double>> kTriangle = {
    {1, 1, 1},
    {4, 0, 0},
    {0.5, 3, 0},
    {0, 1, 5},
};

void finite_rows(raw_model& t) {
  for (int i = 1; i <= t.m.n_rows; ++i) t.rhs[(size_t)i] = 10;
}

int basic_count(const raw_model& t) {
  int n = 0;
  for (int v = 1; v <= t.m.n_total; ++v) n += t.basic[(size_t)v] != 0;
  return n;
}

TEST(CrashBasis, OffOnlyRebuildsFlags) {
  raw_model t(3, 3, kTriangle);
  finite_rows(t);
  vx::crash_basis(&t.m);  // no basis yet: the slack basis
  EXPECT_TRUE(t.m.basis_is_valid);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(t.heading[(size_t)i], i);
  EXPECT_EQ(basic_count(t), 3);
  for (int v = 4; v <= 6; ++v) EXPECT_FALSE(t.basic[(size_t)v]);

  // A valid heading is kept and the flags follow it.
  t.heading = {1, 4, 2, 6};
  t.m.basis_heading = t.heading.data();
  for (auto& b : t.basic) b = 1;
  vx::crash_basis(&t.m);
  EXPECT_EQ(t.heading, (std::vector<int>{0, 4, 2, 6}));
  EXPECT_EQ(basic_count(t), 3);
  EXPECT_TRUE(t.basic[4] && t.basic[2] && t.basic[6]);
}

TEST(CrashBasis, BuildsTriangularBasis) {
  raw_model t(3, 3, kTriangle);
  finite_rows(t);
  t.m.crash_mode = CRASH_BUILD;
  vx::crash_basis(&t.m);
  EXPECT_EQ(t.heading[1], 3 + 1);
  EXPECT_EQ(t.heading[2], 3 + 2);
  EXPECT_EQ(t.heading[3], 3 + 3);
  EXPECT_EQ(t.heading[0], 0);
  EXPECT_EQ(basic_count(t), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(t.basic[(size_t)i]);
}

TEST(CrashBasis, FixedColumnNeverEnters) {
  raw_model t(3, 3, kTriangle);
  finite_rows(t);
  t.lowbo[3 + 3] = t.upbo[3 + 3] = 2;  // column 3 fixed
  t.m.crash_mode = CRASH_BUILD;
  vx::crash_basis(&t.m);
  EXPECT_FALSE(t.basic[3 + 3]);
  EXPECT_TRUE(t.basic[3 + 1] && t.basic[3 + 2]);
  EXPECT_EQ(basic_count(t), 3);
}

TEST(CrashBasis, FreeRowsGetNoPivots) {
  raw_model t(3, 3, kTriangle);
  for (int i = 1; i <= 3; ++i) t.rhs[(size_t)i] = 1e30;  // rhs and range infinite
  t.m.crash_mode = CRASH_BUILD;
  vx::crash_basis(&t.m);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(t.heading[(size_t)i], i);
}

TEST(CrashBasis, KeepsAGivenBasis) {
  raw_model t(3, 3, kTriangle);
  finite_rows(t);
  t.heading = {0, 1, 2, 5};
  t.m.basis_heading = t.heading.data();
  t.m.basis_is_valid = 1;
  t.m.crash_mode = CRASH_BUILD;
  vx::crash_basis(&t.m);
  EXPECT_EQ(t.heading, (std::vector<int>{0, 1, 2, 5}));
  EXPECT_TRUE(t.basic[5]);
  EXPECT_FALSE(t.basic[3]);
}

// A caller's basis that is the slack basis, with a column nonbasic at its
// upper bound: the crash takes that column into the basis, where it must
// count as basic, not as sitting at its upper bound (it was valued at its
// lower bound, and the start basis taken for optimal: 0 instead of 27).
TEST(CrashBasis, ColumnAtUpperOfAGivenSlackBasisEnters) {
  for (int type : {SPX_PP, SPX_DP, SPX_PD, SPX_DD}) {
    model_rec* lp = make_lp(0, 2);  // max 3a - 2b: -2a >= -14, a in [-2, 7], b >= -3
    ASSERT_NE(lp, nullptr);
    double obj[3] = {0, 3, -2}, row[3] = {0, -2, 0};
    set_obj_fn(lp, obj);
    set_maxim(lp);
    add_constraint(lp, row, ROW_GE, -14);
    set_bounds(lp, 1, -2, 7);
    set_bounds(lp, 2, -3, 1e30);
    set_simplextype(lp, type);
    set_basiscrash(lp, CRASH_BUILD);
    int basis[4] = {0, -1, 2, -3};  // the row's slack basic, a at its upper bound, b at its lower
    ASSERT_TRUE(set_basis(lp, basis, 1));
    EXPECT_EQ(solve(lp), STATUS_OPTIMAL) << "type " << type;
    EXPECT_NEAR(get_objective(lp), 27, 1e-9) << "type " << type;
    delete_lp(lp);
  }
}

}  // namespace
