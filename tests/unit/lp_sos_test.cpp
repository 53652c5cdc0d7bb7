// The SOS set store that the LP reader and writer use: creation, ordering,
// member flags, the priority list and the upkeep when columns go.
#include <gtest/gtest.h>

#include "frame/model.hpp"
#include "mip/sos.hpp"
#include "vexlin.h"

namespace {

struct model_handle {
  model_rec* m;
  explicit model_handle(model_rec* p) : m(p) {}
  ~model_handle() { delete_lp(m); }
};

std::vector<int> members(const vx::sos_set* s) { return std::vector<int>(s->members + 1, s->members + 1 + s->members[0]); }

TEST(SosStore, AddSosRefusesBadTypes) {
  model_handle m(make_lp(0, 3));
  set_verbose(m.m, 0);
  int cols[] = {1, 2};
  EXPECT_EQ(add_SOS(m.m, "a", 3, 1, 2, cols, nullptr), 0);
  EXPECT_EQ(add_SOS(m.m, "b", 0, 1, 2, cols, nullptr), 0);
  EXPECT_EQ(add_SOS(m.m, "c", 1, 1, -1, cols, nullptr), 0);
  EXPECT_EQ(vx::sos_count(m.m), 0);
  EXPECT_FALSE(is_SOS_var(m.m, 1));
  EXPECT_FALSE(is_SOS_var(m.m, 4));  // out of range
}

TEST(SosStore, SetsKeepPriorityOrderAndMembersWeightOrder) {
  model_handle m(make_lp(0, 4));
  int a[] = {1, 2, 3};
  int b[] = {4, 3, 2};
  double wb[] = {3, 1, 2};
  EXPECT_EQ(add_SOS(m.m, "first", 2, 5, 3, a, nullptr), 1);
  EXPECT_EQ(add_SOS(m.m, "second", 1, 2, 3, b, wb), 1);  // lower priority goes in front
  EXPECT_EQ(add_SOS(m.m, "third", 1, 5, 0, nullptr, nullptr), 3);  // equal priority keeps insertion order
  ASSERT_EQ(vx::sos_count(m.m), 3);
  vx::sos_group* g = m.m->sos_groups;
  EXPECT_STREQ(g->sets[0]->name, "second");
  EXPECT_EQ(members(g->sets[0]), (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(members(g->sets[1]), (std::vector<int>{1, 2, 3}));  // weights omitted: given order
  EXPECT_EQ(g->sets[1]->weights[3], 3);
  EXPECT_EQ(g->sets[1]->members[4], 2);  // capacity word of the active list
  EXPECT_EQ(g->sets[1]->creation_number, 1);
  EXPECT_EQ(vx::sos_is_member(g, 0, 4), 1);
  EXPECT_EQ(vx::sos_is_member(g, 2, 4), 0);
  EXPECT_EQ(vx::sos_set_type(g, 1), 1);
  for (int j = 1; j <= 4; ++j) EXPECT_TRUE(is_SOS_var(m.m, j));
  EXPECT_EQ(m.m->sos_var_count, 4);

  EXPECT_EQ(vx::build_sos_priority_list(m.m, false), 4);
  EXPECT_EQ(std::vector<int>(m.m->sos_priority_list, m.m->sos_priority_list + 4), (std::vector<int>{3, 2, 4, 1}));
  EXPECT_EQ(vx::sos_remove_empty(g), 1);
  EXPECT_EQ(vx::sos_count(m.m), 2);
}

TEST(SosStore, DeletingColumnsShrinksAndRenumbersSets) {
  model_handle m(make_lp(0, 5));
  int a[] = {1, 2, 4, 5};
  add_SOS(m.m, "s", 2, 1, 4, a, nullptr);
  ASSERT_TRUE(del_column(m.m, 2));
  vx::sos_set* s = m.m->sos_groups->sets[0];
  EXPECT_EQ(members(s), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(s->weights[2], 3);  // weights move with their members
  EXPECT_EQ(s->members[4], 2);  // capacity word right behind the members
  EXPECT_EQ(s->members[5], 0);
  EXPECT_EQ(vx::sos_is_member(m.m->sos_groups, 1, 3), 1);
  EXPECT_EQ(vx::sos_is_member(m.m->sos_groups, 1, 2), 0);
}

TEST(SosStore, SetWithMemberOutOfRangeIsRefused) {
  model_handle m(make_lp(0, 2));
  set_verbose(m.m, 0);
  int a[] = {1, 7, 2};
  EXPECT_EQ(add_SOS(m.m, nullptr, 1, 1, 3, a, nullptr), 0);
  EXPECT_EQ(vx::sos_count(m.m), 0);
  EXPECT_EQ(is_SOS_var(m.m, 1), 0);
}

}  // namespace
