// Names: storage, lookup, generated names and renumbering after deletion.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "model/names.hpp"
#include "store_fixture.hpp"

using namespace store_test;

// Generated names are built on request and not registered, so looking one up gives -1 although the
// getter returns it. The last argument of get_nameindex is 1 for rows and 0 for columns.
TEST(StoreNames, GeneratedNamesAreNotInTheTables) {
  model_ptr lp = quiet_model(3, 2);
  EXPECT_STREQ(get_row_name(lp.get(), 3), "R3");
  EXPECT_STREQ(get_col_name(lp.get(), 2), "C2");
  // A negative number gives the lower-case form with the sign dropped.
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
  // Renaming has to take the old name out of the table, or a lookup would still lead to row 2.
  EXPECT_EQ(get_nameindex(lp.get(), "cap", 1), -1);
  EXPECT_EQ(get_nameindex(lp.get(), "limit", 1), 2);
  // A name already taken is not registered for another row.
  ASSERT_TRUE(set_row_name(lp.get(), 3, "limit"));
  // The setter returned true, yet row 3 keeps its generated name, so success does not prove that
  // the name was taken over.
  EXPECT_STREQ(get_row_name(lp.get(), 3), "R3");
  EXPECT_EQ(get_nameindex(lp.get(), "limit", 1), 2);
  ASSERT_TRUE(set_col_name(lp.get(), 1, "x"));
  EXPECT_EQ(get_nameindex(lp.get(), "x", 0), 1);
  // Rows and columns have separate tables, so a column name is not found among the rows.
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
  // Removing row 1 shifts b and c to rows 1 and 2, and the lookup table must follow, not only the
  // name array.
  ASSERT_TRUE(del_constraint(lp.get(), 1));
  EXPECT_EQ(get_nameindex(lp.get(), "c", 1), 2);
  EXPECT_EQ(get_nameindex(lp.get(), "a", 1), -1);
  EXPECT_STREQ(get_row_name(lp.get(), 1), "b");
  ASSERT_TRUE(del_column(lp.get(), 2));
  EXPECT_EQ(get_nameindex(lp.get(), "z", 0), 2);
  EXPECT_EQ(get_nameindex(lp.get(), "y", 0), -1);
  EXPECT_STREQ(get_col_name(lp.get(), 2), "z");
  EXPECT_EQ(lp->col_name_index->last, 1 + 1);  // base 1, two names left
  // Rows count from 0 here, so the same two names left give 1 instead of 2.
  EXPECT_EQ(lp->row_name_index->last, 0 + 1);
}

TEST(StoreNames, RangesAndAppending) {
  log_capture log;
  model_ptr lp = quiet_model(1, 1, &log);
  EXPECT_FALSE(set_col_name(lp.get(), 0, "bad"));
  EXPECT_TRUE(log.saw("set_col_name: Column 0 out of range"));
  // With one row, row 2 is the next free one and would be appended; 3 is the first that would
  // leave a gap.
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
  // The 9000 names exceed 8629, the size name_table_size gives for 0, so this test needs a larger
  // table with the earlier names still reachable.
  EXPECT_GT(lp->row_name_index->size, 9000);
  // Steps of 997 sample ten names, from n1 to n8974.
  for (int k = 1; k <= 9000; k += 997) EXPECT_EQ(get_nameindex(lp.get(), ("n" + std::to_string(k)).c_str(), 1), k);
}

TEST(StoreNames, HashAndBucketCounts) {
  // Each character adds its code to 16 times the hash so far: "AB" gives 65 * 16 + 66 = 1106.
  EXPECT_EQ(vx::name_hash(""), 0u);
  EXPECT_EQ(vx::name_hash("A"), 65u);
  EXPECT_EQ(vx::name_hash("AB"), 65u * 16 + 66);
  EXPECT_EQ(vx::name_table_size(0), 8629);
  // The size asked for is itself exceeded here, but there is an upper limit: 20000000 gives only
  // 9999991.
  EXPECT_EQ(vx::name_table_size(8629), 10007);
  EXPECT_EQ(vx::name_table_size(20000000), 9999991);
}

// Null and out-of-range arguments of the name and objective setters: the
// failure value, the message, and a model left as it was.
TEST(StoreNames, BadArgumentsOfNameAndObjectiveSetters) {
  EXPECT_EQ(get_lp_name(nullptr), nullptr);
  EXPECT_FALSE(set_col_name(nullptr, 1, "x"));
  EXPECT_FALSE(set_obj(nullptr, 1, 2));

  log_capture log;
  model_ptr lp = quiet_model(2, 3, &log);
  set_verbose(lp.get(), 3);
  EXPECT_STREQ(get_lp_name(lp.get()), "");

  // set_obj goes through set_mat for columns and set_rh(0) for column <= 0.
  EXPECT_FALSE(set_obj(lp.get(), 4, 2));
  EXPECT_TRUE(log.saw("set_mat: Column 4 out of range\n"));
  // INT_MAX has to be refused as it is, since adding 1 to it for a range check would overflow.
  EXPECT_FALSE(set_obj(lp.get(), INT_MAX, 2));
  EXPECT_EQ(get_Ncolumns(lp.get()), 3);
  EXPECT_EQ(get_nonzeros(lp.get()), 0);
  ASSERT_TRUE(set_obj(lp.get(), 0, 7));
  EXPECT_EQ(get_rh(lp.get(), 0), 7);
  ASSERT_TRUE(set_obj(lp.get(), 2, -1.5));
  EXPECT_EQ(get_mat(lp.get(), 0, 2), -1.5);

  // With 3 columns, 4 would append, so 5 is the smallest bad number above the range.
  for (int bad : {0, -1, 5, INT_MAX, INT_MIN}) {
    // Cleared each time, so an earlier message cannot satisfy the check.
    log.text.clear();
    EXPECT_FALSE(set_col_name(lp.get(), bad, "nm")) << bad;
    EXPECT_TRUE(log.saw("set_col_name: Column " + std::to_string(bad) + " out of range")) << bad;
    EXPECT_EQ(get_col_name(lp.get(), bad), nullptr) << bad;
  }
  EXPECT_EQ(get_Ncolumns(lp.get()), 3);
  EXPECT_FALSE(lp->names_in_use);

  // A null name takes the column's own name away instead of storing an
  // empty one; on a column without a name it changes nothing.
  ASSERT_TRUE(set_col_name(lp.get(), 2, "y"));
  ASSERT_TRUE(set_col_name(lp.get(), 2, nullptr));
  EXPECT_STREQ(get_col_name(lp.get(), 2), "C2");
  EXPECT_EQ(get_nameindex(lp.get(), "y", 0), -1);
  ASSERT_TRUE(set_col_name(lp.get(), 3, nullptr));
  EXPECT_STREQ(get_col_name(lp.get(), 3), "C3");
  ASSERT_TRUE(set_row_name(lp.get(), 1, "cap"));
  ASSERT_TRUE(set_row_name(lp.get(), 1, nullptr));
  EXPECT_STREQ(get_row_name(lp.get(), 1), "R1");
  ASSERT_TRUE(set_col_name(lp.get(), 4, nullptr));  // columns+1 still appends
  EXPECT_EQ(get_Ncolumns(lp.get()), 4);
  EXPECT_STREQ(get_col_name(lp.get(), 4), "C4");
  ASSERT_TRUE(set_col_name(lp.get(), 2, "y"));  // the name is free again
  EXPECT_EQ(get_nameindex(lp.get(), "y", 0), 2);
}
