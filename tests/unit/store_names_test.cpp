// Names: storage, lookup, generated names and renumbering after deletion.
#include <gtest/gtest.h>

#include "model/names.hpp"
#include "store_fixture.hpp"

using namespace store_test;

TEST(StoreNames, GeneratedNamesAreNotInTheTables) {
  model_ptr lp = quiet_model(3, 2);
  EXPECT_STREQ(get_row_name(lp.get(), 3), "R3");
  EXPECT_STREQ(get_col_name(lp.get(), 2), "C2");
  EXPECT_STREQ(get_origrow_name(lp.get(), -4), "r4");
  EXPECT_STREQ(get_origcol_name(lp.get(), -7), "c7");
  EXPECT_STREQ(get_origrow_name(lp.get(), 123456), "R123456");  // beyond every array: still generated
  EXPECT_EQ(vx::lookup_row(lp.get(), "R3"), -1);
  EXPECT_EQ(get_nameindex(lp.get(), "C2", 0), -1);
  EXPECT_STREQ(get_lp_name(lp.get()), "");
}

TEST(StoreNames, LookupRenameAndDuplicates) {
  model_ptr lp = quiet_model(3, 2);
  ASSERT_TRUE(set_row_name(lp.get(), 2, "cap"));
  EXPECT_EQ(get_nameindex(lp.get(), "cap", 1), 2);
  EXPECT_STREQ(get_row_name(lp.get(), 1), "R1");
  ASSERT_TRUE(set_row_name(lp.get(), 2, "limit"));
  EXPECT_EQ(get_nameindex(lp.get(), "cap", 1), -1);
  EXPECT_EQ(get_nameindex(lp.get(), "limit", 1), 2);
  // A name already taken is not registered for another row.
  ASSERT_TRUE(set_row_name(lp.get(), 3, "limit"));
  EXPECT_STREQ(get_row_name(lp.get(), 3), "R3");
  EXPECT_EQ(get_nameindex(lp.get(), "limit", 1), 2);
  ASSERT_TRUE(set_col_name(lp.get(), 1, "x"));
  EXPECT_EQ(get_nameindex(lp.get(), "x", 0), 1);
  EXPECT_EQ(get_nameindex(lp.get(), "x", 1), -1);
  ASSERT_TRUE(set_lp_name(lp.get(), "plant"));
  EXPECT_STREQ(get_lp_name(lp.get()), "plant");
  ASSERT_TRUE(set_lp_name(lp.get(), nullptr));
  EXPECT_STREQ(get_lp_name(lp.get()), "");
}

TEST(StoreNames, DeletionRenumbers) {
  model_ptr lp = quiet_model(3, 3);
  const char* rn[] = {"a", "b", "c"};
  const char* cn[] = {"x", "y", "z"};
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(set_row_name(lp.get(), k + 1, rn[k]));
    ASSERT_TRUE(set_col_name(lp.get(), k + 1, cn[k]));
  }
  ASSERT_TRUE(del_constraint(lp.get(), 1));
  EXPECT_EQ(get_nameindex(lp.get(), "c", 1), 2);
  EXPECT_EQ(get_nameindex(lp.get(), "a", 1), -1);
  EXPECT_STREQ(get_row_name(lp.get(), 1), "b");
  ASSERT_TRUE(del_column(lp.get(), 2));
  EXPECT_EQ(get_nameindex(lp.get(), "z", 0), 2);
  EXPECT_EQ(get_nameindex(lp.get(), "y", 0), -1);
  EXPECT_STREQ(get_col_name(lp.get(), 2), "z");
  EXPECT_EQ(lp->col_name_index->last, 1 + 1);  // base 1, two names left
  EXPECT_EQ(lp->row_name_index->last, 0 + 1);
}

TEST(StoreNames, RangesAndAppending) {
  log_capture log;
  model_ptr lp = quiet_model(1, 1, &log);
  EXPECT_FALSE(set_col_name(lp.get(), 0, "bad"));
  EXPECT_TRUE(log.saw("set_col_name: Column 0 out of range"));
  EXPECT_FALSE(set_row_name(lp.get(), 3, "bad"));
  EXPECT_TRUE(log.saw("set_row_name: Row 3 out of range"));
  EXPECT_EQ(get_row_name(lp.get(), -1), nullptr);
  EXPECT_EQ(get_col_name(lp.get(), 3), nullptr);
  EXPECT_FALSE(lp->names_in_use);
  ASSERT_TRUE(set_row_name(lp.get(), 2, "new"));
  EXPECT_EQ(get_Nrows(lp.get()), 2);
  EXPECT_EQ(get_nameindex(lp.get(), "new", 1), 2);
  ASSERT_TRUE(set_col_name(lp.get(), 2, "w"));
  EXPECT_EQ(get_Ncolumns(lp.get()), 2);
  EXPECT_STREQ(get_col_name(lp.get(), 2), "w");
}

TEST(StoreNames, ManyNamesSurviveGrowth) {
  model_ptr lp = quiet_model(0, 1);
  const double r[] = {0, 1};
  for (int k = 1; k <= 9000; ++k) {
    ASSERT_TRUE(add_constraint(lp.get(), r, ROW_LE, k));
    ASSERT_TRUE(set_row_name(lp.get(), k, ("n" + std::to_string(k)).c_str()));
  }
  EXPECT_GT(lp->row_name_index->size, 9000);
  for (int k = 1; k <= 9000; k += 997) EXPECT_EQ(get_nameindex(lp.get(), ("n" + std::to_string(k)).c_str(), 1), k);
}

TEST(StoreNames, HashAndBucketCounts) {
  EXPECT_EQ(vx::name_hash(""), 0u);
  EXPECT_EQ(vx::name_hash("A"), 65u);
  EXPECT_EQ(vx::name_hash("AB"), 65u * 16 + 66);
  EXPECT_EQ(vx::name_table_size(0), 8629);
  EXPECT_EQ(vx::name_table_size(8629), 10007);
  EXPECT_EQ(vx::name_table_size(20000000), 9999991);
}
