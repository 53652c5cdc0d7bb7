/*
 * Exercises the model's parameter getters and setters: defaults, stored values, values changed on
 * the way in, and calls that must be refused. A test builds a small model with make(rows,
 * columns), writes through the public setters and reads back through the getters, or looks
 * straight into model_rec where no getter shows the effect. Rows and columns count from 1, and the
 * bound arrays hold the rows first, so column j of a two-row model sits at 2 + j.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frame/params.hpp"
#include "frame_fixture.hpp"

using frame_test::log_capture;
using frame_test::make;

// Every plain setting: the default through its getter, then a store and read back.
TEST(FrameParams, PlainDefaultsAndRoundTrip) {
  auto lp = make(2, 3);
  model_rec* m = lp.get();
// The changed value must differ from the default, or the read back would prove nothing. Adding 1
// fails for a huge double: 1e30 + 1 rounds to 1e30, so such a default is doubled instead. The
// default is put back at the end so that one entry does not disturb the next.
#define CHECK_PLAIN(field, type, def, setter, getter)          \
  {                                                            \
    EXPECT_EQ(getter(m), static_cast<type>(def)) << #getter;   \
    type changed = static_cast<type>((def) + 1);               \
    if (changed == static_cast<type>(def))                     \
      changed = static_cast<type>((def) * 2);                  \
    setter(m, changed);                                        \
    EXPECT_EQ(getter(m), changed) << #setter;                  \
    setter(m, static_cast<type>(def));                         \
  }
  VX_PLAIN_PARAMS(CHECK_PLAIN)
#undef CHECK_PLAIN
}

TEST(FrameParams, SpecialDefaults) {
  auto lp = make(0, 0);
  model_rec* m = lp.get();
#define CHECK_SPECIAL(field, def) EXPECT_EQ(m->field, static_cast<decltype(m->field)>(def)) << #field;
  VX_SPECIAL_PARAMS(CHECK_SPECIAL)
#undef CHECK_SPECIAL
  // The values the documentation promises, through the public getters.
  EXPECT_EQ(get_verbose(m), 4);
  EXPECT_EQ(get_pivoting(m), 34);
  EXPECT_EQ(get_simplextype(m), 6);
  EXPECT_EQ(get_scaling(m), 0);
  EXPECT_EQ(get_bb_depthlimit(m), -50);
  EXPECT_EQ(get_negrange(m), -1e6);
  EXPECT_EQ(get_scalelimit(m), 5);
  EXPECT_EQ(get_epspivot(m), 2e-7);
  EXPECT_EQ(get_infinite(m), 1e30);
  EXPECT_EQ(get_mip_gap(m, 1), 1e-9);
  EXPECT_EQ(get_mip_gap(m, 0), 1e-9);
  EXPECT_EQ(get_total_iter(m), 0);
  EXPECT_EQ(get_total_nodes(m), 0);
  EXPECT_EQ(get_max_level(m), 0);
  EXPECT_EQ(get_multiprice(m, 0), 0);
}

TEST(FrameParams, SettersThatTransform) {
  auto lp = make(0, 0);
  model_rec* m = lp.get();
  const struct {
    double in, negrange;
  } neg[] = {{3, 0}, {-4, -4}, {0, 0}};
  for (auto c : neg) {
    set_negrange(m, c.in);
    EXPECT_EQ(get_negrange(m), c.negrange) << c.in;
  }
  set_scalelimit(m, -2);
  EXPECT_EQ(get_scalelimit(m), 2);
  // In these rows the lowest bit decides: 2 is nonzero yet selects SPX_PP, while 3 selects SPX_DD
  // as 1 does. A plain test for nonzero would fail on the first row.
  const struct {
    vbool flag;
    int type;
  } pref[] = {{2, SPX_PP}, {1, SPX_DD}, {3, SPX_DD}, {0, SPX_PP}};
  for (auto c : pref) {
    set_preferdual(m, c.flag);
    EXPECT_EQ(get_simplextype(m), c.type) << int(c.flag);
  }
  // Both gaps are written before either is read, so a setter that ignored the flag would leave
  // 0.25 in both and fail.
  set_mip_gap(m, 1, 0.5);
  set_mip_gap(m, 0, 0.25);
  EXPECT_EQ(get_mip_gap(m, 1), 0.5);
  EXPECT_EQ(get_mip_gap(m, 0), 0.25);
}

TEST(FrameParams, SetInfiniteMovesOnlyPositiveInfinity) {
  auto lp = make(2, 3);
  model_rec* m = lp.get();
  m->orig_lowbo[2 + 1] = -1e30;  // a free lower bound stays as stored
  m->orig_upbo[2 + 2] = 7;
  // The magnitude counts, so -1e20 sets infinity to 1e20. Upper bounds at the old infinity follow,
  // while the finite 7 must survive.
  set_infinite(m, -1e20);
  EXPECT_EQ(get_infinite(m), 1e20);
  EXPECT_EQ(get_obj_bound(m), 1e20);
  EXPECT_EQ(get_break_at_value(m), -1e20);
  EXPECT_EQ(m->orig_upbo[2 + 1], 1e20);
  EXPECT_EQ(m->orig_upbo[2 + 3], 1e20);
  EXPECT_EQ(m->orig_upbo[1], 1e20);  // row ranges too
  EXPECT_EQ(m->orig_upbo[2 + 2], 7);
  EXPECT_EQ(m->orig_lowbo[2 + 1], -1e30);
  EXPECT_TRUE(is_infinite(m, -1e20));
  EXPECT_FALSE(is_infinite(m, 9e19));
}

TEST(FrameParams, BitTests) {
  auto lp = make(0, 0);
  model_rec* m = lp.get();
  // A mask of 0 asks whether no bit is set at all, so it holds on a fresh model and fails once
  // presolve bits are set below.
  EXPECT_TRUE(is_presolve(m, 0));
  EXPECT_TRUE(is_anti_degen(m, 0));
  EXPECT_TRUE(is_piv_rule(m, PRICE_RULE_DEVEX));
  EXPECT_FALSE(is_piv_rule(m, PRICE_RULE_FIRST));
  EXPECT_TRUE(is_piv_mode(m, PRICE_STALL_FALLBACK));
  EXPECT_FALSE(is_piv_mode(m, 1));  // outside the mode mask
  set_pivoting(m, 3 | 1);           // rule bits only
  EXPECT_FALSE(is_piv_mode(m, 1));

  set_presolve(m, PRE_ROWS | PRE_COLUMNS);
  EXPECT_FALSE(is_presolve(m, 0));
  EXPECT_TRUE(is_presolve(m, PRE_COLUMNS));
  EXPECT_FALSE(is_presolve(m, PRE_DUPLICATE_ROWS));

  set_scaling(m, SCL_TYPE_GEOMETRIC | SCL_IN_LOGS | SCL_INTEGER_COLUMNS);
  EXPECT_TRUE(is_scaletype(m, SCL_TYPE_GEOMETRIC));
  EXPECT_FALSE(is_scaletype(m, SCL_TYPE_MAX));
  EXPECT_TRUE(is_scalemode(m, SCL_IN_LOGS));
  EXPECT_FALSE(is_scalemode(m, SCL_ROUND_POW2));
  EXPECT_TRUE(is_integerscaling(m));
}

TEST(FrameParams, VarBranch) {
  auto lp = make(0, 4);
  model_rec* m = lp.get();
  log_capture log;
  log.attach(m);
  set_outputfile(m, "/dev/null");
  for (int j = 1; j <= 4; j++) EXPECT_EQ(get_var_branch(m, j), DIR_FLOOR_FIRST);
  EXPECT_TRUE(set_var_branch(m, 2, DIR_USE_DEFAULT));
  EXPECT_EQ(m->branch_modes, nullptr);  // nothing to record yet
  EXPECT_TRUE(set_var_branch(m, 2, DIR_AUTOMATIC));
  EXPECT_EQ(get_var_branch(m, 2), DIR_AUTOMATIC);
  EXPECT_EQ(get_var_branch(m, 3), DIR_FLOOR_FIRST);
  set_bb_floorfirst(m, DIR_CEILING_FIRST);
  EXPECT_EQ(get_var_branch(m, 3), DIR_CEILING_FIRST);  // unset columns follow the default

  EXPECT_FALSE(set_var_branch(m, 5, DIR_AUTOMATIC));
  // The getter has no separate failure result, so a bad column gets the model's default mode along
  // with a logged message.
  EXPECT_EQ(get_var_branch(m, 0), DIR_CEILING_FIRST);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "set_var_branch: Column 5 out of range\n");
  EXPECT_EQ(log.lines[1], "get_var_branch: Column 0 out of range\n");
}

TEST(FrameParams, Multiprice) {
  auto lp = make(0, 0);
  model_rec* m = lp.get();
  EXPECT_TRUE(set_multiprice(m, 0));  // equal to the current value: nothing changes
  EXPECT_EQ(m->multiprice_size, 0);
  EXPECT_TRUE(set_multiprice(m, -5));
  EXPECT_EQ(m->multiprice_size, 1);
  EXPECT_TRUE(set_multiprice(m, 8));
  EXPECT_EQ(m->multiprice_size, 8);
  EXPECT_EQ(get_multiprice(m, 0), 0);  // no candidates stored yet

  // Puts a working record in by hand, with calloc so that fields not set here are zero. The
  // numbers differ on purpose: with used above 0, flag 0 returns the 8 set before, and flag 1
  // returns effective_size, 12.
  m->multiprice = static_cast<vx::multiprice_rec*>(std::calloc(1, sizeof(vx::multiprice_rec)));
  m->multiprice->used = 3;
  m->multiprice->effective_size = 12;
  EXPECT_EQ(get_multiprice(m, 0), 8);
  EXPECT_EQ(get_multiprice(m, 1), 12);
  EXPECT_TRUE(set_multiprice(m, 4));  // discards the working record
  EXPECT_EQ(m->multiprice, nullptr);
}

TEST(FrameParams, PartialPriceAutomaticBlocks) {
  auto lp = make(5, 250);
  model_rec* m = lp.get();
  ASSERT_TRUE(set_partialprice(m, 0, nullptr, 0));
  int count = 0;
  std::vector<int> starts(20, 0);
  get_partialprice(m, &count, starts.data(), 0);
  EXPECT_EQ(count, 10);
  for (int b = 0; b < 10; b++) EXPECT_EQ(starts[b], 1 + 25 * b) << b;
  // Stored in variable numbering behind a block of the rows.
  ASSERT_NE(m->partial_cols, nullptr);
  EXPECT_EQ(m->partial_cols->block_count, 11);
  // Rows come first as variables 1 to 5, so column c is variable 5 + c: the first column block
  // starts at 6, and the closing entry 5 + 250 + 1 = 256 lies one past the last variable.
  EXPECT_EQ(m->partial_cols->starts[1], 1);
  EXPECT_EQ(m->partial_cols->starts[2], 6);
  EXPECT_EQ(m->partial_cols->starts[12], 256);

  ASSERT_TRUE(set_partialprice(m, 0, nullptr, 1));  // 5 rows: one block
  get_partialprice(m, &count, nullptr, 1);
  EXPECT_EQ(count, 1);

  // A single block over all columns means no partial pricing, so the record is dropped.
  ASSERT_TRUE(set_partialprice(m, 1, nullptr, 0));
  EXPECT_EQ(m->partial_cols, nullptr);
}

TEST(FrameParams, PartialPriceGivenStarts) {
  auto lp = make(2, 10);
  model_rec* m = lp.get();
  log_capture log;
  log.attach(m);
  set_outputfile(m, "/dev/null");
  const int good[] = {1, 4, 8};
  ASSERT_TRUE(set_partialprice(m, 3, good, 0));
  int count = 0, back[12] = {};
  get_partialprice(m, &count, back, 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(back[1], 4);
  EXPECT_EQ(back[2], 8);

  // Starts that do not rise, or leave the column range, are refused and the
  // blocks set before stay.
  const int bad[][3] = {{1, 4, 4}, {1, 8, 4}, {0, 4, 8}, {1, 4, 11}};
  for (const auto& b : bad) EXPECT_FALSE(set_partialprice(m, 3, b, 0));
  EXPECT_EQ(log.lines.size(), 4u);
  get_partialprice(m, &count, back, 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(back[2], 8);

  // Equal blocks without starts; a final empty block is merged away.
  ASSERT_TRUE(set_partialprice(m, 4, nullptr, 0));
  get_partialprice(m, &count, back, 0);
  // 10 / 4 rounds up to blocks of 3, so the columns split 3, 3, 3 and 1 and none of the four is
  // empty.
  EXPECT_EQ(count, 4);
  ASSERT_TRUE(set_partialprice(m, 6, nullptr, 0));  // size 2: 5 blocks cover 10 columns
  get_partialprice(m, &count, nullptr, 0);
  EXPECT_EQ(count, 5);
}

TEST(FrameParams, MaxPivotComesFromTheEngine) {
  auto lp = make(0, 0);
  // Only the sign is checked, as the default is the engine's choice and not a constant of this
  // test.
  EXPECT_GT(get_maxpivot(lp.get()), 0);
  set_maxpivot(lp.get(), 17);
  EXPECT_EQ(get_maxpivot(lp.get()), 17);
}
