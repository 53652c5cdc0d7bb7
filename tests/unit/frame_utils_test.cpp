/*
 * Tests general helper routines: tagged sorts, searches in sorted arrays, rounding, run-length
 * packing, an index list and a pool of work vectors. The parts are tested separately on small data
 * whose results can be worked out by hand, and the heap sort is compared with std::sort as well.
 * Many arrays here are used from position 1, with position 0 unused or left untouched. The list
 * and the packed vector are released through the address of the caller's pointer, and a second
 * release is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "frame/utils.hpp"
#include "frame_fixture.hpp"

using namespace vx;
using frame_test::make;

TEST(FrameUtils, InsertionSortsAndDuplicates) {
  int keys[] = {3, 1, 3};
  int tags[] = {10, 11, 12};
  // With the last argument true, a repeated key is reported by returning a tag that belongs to it.
  // 0 means no duplicate, so a tag of 0 in the sorted range could not be told from that.
  int dup = insertion_sort_int_tagged(tags, keys, 3, 0, true);
  EXPECT_TRUE(dup == 10 || dup == 12);  // a tag that belongs to a 3

  int keys2[] = {3, 1, 3};
  int tags2[] = {10, 11, 12};
  EXPECT_EQ(insertion_sort_int_tagged(tags2, keys2, 3, 0, false), 0);
  EXPECT_EQ(std::vector<int>(keys2, keys2 + 3), (std::vector<int>{1, 3, 3}));
  EXPECT_EQ(std::vector<int>(tags2, tags2 + 3), (std::vector<int>{11, 10, 12}));  // equal keys keep order

  // Range with an offset: position 0 is left alone.
  double rk[] = {-1, 2.5, 0.5, 1.5};
  int rt[] = {0, 1, 2, 3};
  // Sorts three entries from position 1: keys 2.5, 0.5, 1.5 with tags 1, 2, 3 become 0.5, 1.5, 2.5
  // with tags 2, 3, 1.
  EXPECT_EQ(insertion_sort_real_tagged(rt, rk, 3, 1, true), 0);
  EXPECT_EQ(rk[0], -1);
  EXPECT_EQ(std::vector<int>(rt + 1, rt + 4), (std::vector<int>{2, 3, 1}));

  int ik[] = {5, 2, 9, 2};
  double iv[] = {0.5, 0.2, 0.9, 0.22};
  EXPECT_EQ(insertion_sort_int_real(iv, ik, 4, 0, true), 0.2);  // the value at the lower of the pair
}

TEST(FrameUtils, HeapSortMatchesStdSort) {
  std::mt19937 gen(7);
  for (int n : {1, 2, 3, 10, 257}) {
    for (bool descending : {false, true}) {
      std::vector<int> v(n + 1), tags(n + 1);
      for (int i = 1; i <= n; i++) {
        v[i] = static_cast<int>(gen() % 50);
        // Positions stay below 1000, so dividing by 1000 gives the key back: key 37 at position 12
        // has tag 37012. This shows that tags travel with their keys without fixing the order
        // among equal keys.
        tags[i] = v[i] * 1000 + i;  // a tag that remembers its key
      }
      heap_sort_tagged(v.data(), n, 1, sizeof(int), descending, compare_ints, tags.data());
      std::vector<int> want(v.begin() + 1, v.end());
      if (descending)
        std::sort(want.begin(), want.end(), std::greater<int>());
      else
        std::sort(want.begin(), want.end());
      EXPECT_EQ(std::vector<int>(v.begin() + 1, v.end()), want) << n << descending;
      for (int i = 1; i <= n; i++) EXPECT_EQ(tags[i] / 1000, v[i]);
    }
  }
  double r[] = {0, 1.5, -2, 7, 3};
  // compare_reals_desc gives -1 for (1, 2), as compare_ints does, so the falling order comes from
  // the descending argument.
  heap_sort(r, 4, 1, sizeof(double), true, compare_reals_desc);
  EXPECT_EQ(std::vector<double>(r + 1, r + 5), (std::vector<double>{7, 3, 1.5, -2}));
}

TEST(FrameUtils, SearchSorted) {
  // Positions 1..9 hold 2, 4, ..., 18.
  std::vector<int> v = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
  // A hit returns its position, a miss the negated position where the key would be inserted: 5
  // belongs between 4 at position 2 and 6 at position 3, giving -3, and 19 goes after the last,
  // giving -10.
  const struct {
    int key, result;
  } table[] = {{6, 3}, {18, 9}, {2, 1}, {5, -3}, {1, -1}, {19, -10}, {11, -6}, {16, 8}};
  for (auto t : table) EXPECT_EQ(search_sorted_int(t.key, v.data(), 9, 1), t.result) << t.key;
  EXPECT_EQ(search_sorted_int(3, v.data(), 0, 1), -1);
  // The record form, with compare(key, record) < 0 when the key lies after the record.
  auto cmp = [](const void* k, const void* r) {
    int a = *static_cast<const int*>(k), b = *static_cast<const int*>(r);
    return a > b ? -1 : (a < b ? 1 : 0);
  };
  for (auto t : table) EXPECT_EQ(search_sorted(&t.key, v.data(), 9, 1, sizeof(int), cmp), t.result) << t.key;
}

TEST(FrameUtils, Comparisons) {
  int a = 1, b = 2;
  double x = 1, y = 2;
  unsigned char c = 5, d = 5;
  EXPECT_EQ(compare_ints(&a, &b), -1);
  EXPECT_EQ(compare_ints(&b, &a), 1);
  EXPECT_EQ(compare_chars(&c, &d), 0);
  EXPECT_EQ(compare_reals_desc(&x, &y), -1);
  EXPECT_EQ(compare_reals_desc(&y, &x), 1);
}

TEST(FrameUtils, RoundingRules) {
  const struct {
    double x, eps, want;
  } snap[] = {{2.9999999, 1e-6, 3}, {-2.0000001, 1e-6, -2}, {2.5, 1e-6, 2.5}, {-2.9999999, 1e-6, -3}};
  for (auto t : snap) EXPECT_EQ(snap_to_integer(t.x, t.eps), t.want) << t.x;

  const struct {
    double x, eps, want;
  } round[] = {
      {1e-13, 1e-12, 0},   {4.0, 1e-12, 4},   {-4.0, 1e-12, -4}, {3.9999999999995, 1e-12, 4},
      {-2.9999999999996, 1e-12, -3}, {0, 1e-12, 0},
  };
  for (auto t : round) EXPECT_EQ(round_to_precision(t.x, t.eps), t.want) << t.x;
  // Other values keep their mantissa to eps.
  for (double x : {0.1, 1.0 / 3, -123.456789, 1e20 / 3}) EXPECT_NEAR(round_to_precision(x, 1e-12), x, std::fabs(x) * 1e-11);

  auto lp = make(0, 0);
  EXPECT_TRUE(is_integral_value(lp.get(), 3.00000001));
  EXPECT_TRUE(is_integral_value(lp.get(), -2.99999999));
  EXPECT_FALSE(is_integral_value(lp.get(), 2.5));
  EXPECT_FALSE(is_integral_value(lp.get(), 3.001));

  double v[] = {1e-9, -3, 4, 1e-20};
  clear_small_values(v, 3, 1e-8);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[3], 0);
  // The result is the length before scaling: sqrt(9 + 16) = 5, hence -3 / 5 = -0.6. The 3 is the
  // last index, not a count.
  EXPECT_EQ(normalize_vector(v, 3), 5);
  EXPECT_DOUBLE_EQ(v[1], -0.6);
}

TEST(FrameUtils, PackedVector) {
  double a[] = {0, 5, 5, 5, 7};
  packed_vector* pv = pv_create(4, a);
  ASSERT_NE(pv, nullptr);
  ASSERT_EQ(pv->run_count, 2);
  // Run k covers starts[k] to starts[k + 1] - 1: 5 at positions 1 to 3, 7 at position 4, with n +
  // 1 = 5 closing the list.
  EXPECT_EQ(pv->starts[0], 1);
  EXPECT_EQ(pv->starts[1], 4);
  EXPECT_EQ(pv->starts[2], 5);
  double* dense = nullptr;
  ASSERT_TRUE(pv_unpack(pv, &dense));
  for (int i = 1; i <= 4; i++) EXPECT_EQ(dense[i], a[i]);
  std::free(dense);
  EXPECT_TRUE(pv_free(&pv));
  EXPECT_EQ(pv, nullptr);
  EXPECT_FALSE(pv_free(&pv));

  double b[] = {0, 1, 2, 3, 4};
  EXPECT_EQ(pv_create(4, b), nullptr);  // three new runs > 4/2
  double c[] = {0, 1, 1, 2, 2};
  pv = pv_create(4, c);  // one new run
  ASSERT_NE(pv, nullptr);
  pv_free(&pv);
}

TEST(FrameUtils, LinkedList) {
  linked_list* l = nullptr;
  // A set flag leaves the index out: 2 and 4 are flagged, so 1, 3 and 5 are members. A negative
  // size, used further down, turns this round and keeps the flagged ones.
  unsigned char flags[] = {9, 0, 1, 0, 1, 0};  // index 0 unused
  ASSERT_EQ(ll_create(5, &l, flags), 3);
  std::vector<int> members;
  for (int i = ll_first(l); i != 0; i = ll_next(l, i)) members.push_back(i);
  EXPECT_EQ(members, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(ll_previous(l, 6), 5);  // n+1 is the end marker
  EXPECT_EQ(ll_next(l, 0), 1);
  EXPECT_EQ(ll_next(l, 6), -1);
  EXPECT_EQ(ll_previous(l, 0), -1);
  EXPECT_EQ(ll_count_missing(l), 2);
  EXPECT_EQ(ll_next_missing(l, 2), 4);
  EXPECT_EQ(ll_first_missing(l), 2);
  EXPECT_EQ(ll_last_missing(l), 4);
  EXPECT_FALSE(ll_append(l, 5));  // already a member
  EXPECT_FALSE(ll_fill(l));

  linked_list* copy = ll_clone(l);
  EXPECT_EQ(ll_compare(l, copy), 0);
  EXPECT_TRUE(ll_insert_after(l, 3, 4));
  EXPECT_NE(ll_compare(l, copy), 0);
  EXPECT_TRUE(ll_remove(l, 1));
  EXPECT_FALSE(ll_remove(l, 1));
  EXPECT_FALSE(ll_remove(l, 6));
  members.clear();
  for (int i = ll_first(l); i != 0; i = ll_next(l, i)) members.push_back(i);
  EXPECT_EQ(members, (std::vector<int>{3, 4, 5}));
  members.clear();
  // Walking back as well checks the backward links, which insertion and removal must mend along
  // with the forward ones.
  for (int i = ll_last(l); i != 0; i = ll_previous(l, i)) members.push_back(i);
  EXPECT_EQ(members, (std::vector<int>{5, 4, 3}));
  EXPECT_TRUE(ll_is_member(l, 4));
  EXPECT_FALSE(ll_is_member(l, 1));

  linked_list* neg = nullptr;
  ASSERT_EQ(ll_create(-5, &neg, flags), 2);
  EXPECT_EQ(ll_first(neg), 2);
  EXPECT_EQ(ll_last(neg), 4);

  linked_list* full = nullptr;
  ASSERT_EQ(ll_create(3, &full, nullptr), 0);
  EXPECT_TRUE(ll_fill(full));
  EXPECT_EQ(full->count, 3);
  EXPECT_EQ(ll_first_missing(full), 0);
  EXPECT_EQ(ll_last_missing(full), 0);

  for (linked_list** p : {&l, &copy, &neg, &full}) EXPECT_TRUE(ll_free(p));
  EXPECT_FALSE(ll_free(&l));
}

TEST(FrameUtils, WorkVectorPool) {
  auto lp = make(0, 0);
  work_vector_pool* pool = lp->work_vectors;
  ASSERT_NE(pool, nullptr);
  double* big = obtain_reals(pool, 100);
  ASSERT_NE(big, nullptr);
  for (int i = 0; i < 100; i++) EXPECT_EQ(big[i], 0.0);  // fresh blocks are zeroed
  // A mark that shows whether the block is cleared on reuse; it is not, so callers must not count
  // on zeros in a reused block.
  big[5] = 42;
  // false keeps the block in the pool for a later request; true gives it up, which is why count
  // ends at 0.
  EXPECT_TRUE(release_work_vector(pool, big, false));
  EXPECT_FALSE(release_work_vector(pool, big, false));  // already released
  int* again = obtain_ints(pool, 10);  // a smaller request reuses the block as it is
  EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(big));
  EXPECT_EQ(big[5], 42);
  EXPECT_EQ(obtain_work_vector(pool, 4, 3), nullptr);  // unsupported element size
  int local = 0;
  EXPECT_FALSE(release_work_vector(pool, &local, false));
  std::vector<void*> many;
  // The block behind again is still held, so these requests cannot reuse it and need entries of
  // their own.
  for (int k = 0; k < 25; k++) many.push_back(obtain_work_vector(pool, 8, 1));  // grows past 10 entries
  for (void* p : many) EXPECT_TRUE(release_work_vector(pool, p, true));
  EXPECT_TRUE(release_work_vector(pool, again, true));
  EXPECT_EQ(pool->count, 0);
}
