// Cliques of the conflict graph found in the rows of small models: set
// packing, knapsack, negative coefficients, both sides of ranged and
// equality rows, and a scaled model (the graph reads the caller's units).
#include <gtest/gtest.h>

#include <vector>

#include "mip/conflict_graph.h"
#include "support/presolve_models.hpp"
#include "vexlin.h"

namespace {

using prep_test::build;
using prep_test::lp_ptr;
using vx::conflict_graph;

int lit(int j, bool one) { return conflict_graph::literal(j, one); }

std::vector<std::vector<int>> cliques(const conflict_graph& g) {
  std::vector<std::vector<int>> out;
  for (int c = 0; c < g.clique_count(); ++c) out.push_back(g.clique(c));
  return out;
}

void all_binary(model_rec* lp) {
  for (int j = 1; j <= get_Ncolumns(lp); ++j) set_binary(lp, j, 1);
}

TEST(ConflictGraph, CliquesFromRows) {
  struct row_case {
    const char* what;
    std::vector<double> coefs;
    int type;
    double rhs;
    std::vector<std::vector<int>> expected;
  };
  const row_case cases[] = {
      {"set packing", {1, 1, 1}, ROW_LE, 1, {{lit(1, true), lit(2, true), lit(3, true)}}},
      // Rises 5, 4, 3, 1 against slack 6: {1,2,3}; x4 conflicts with none.
      {"knapsack", {5, 4, 3, 1}, ROW_LE, 6, {{lit(1, true), lit(2, true), lit(3, true)}}},
      // 5, 4, 2 against slack 6: {1,2}, then x3 with x1 only.
      {"knapsack tail", {5, 4, 2}, ROW_LE, 6, {{lit(1, true), lit(2, true)}, {lit(1, true), lit(3, true)}}},
      {"implication", {1, -1}, ROW_LE, 0, {{lit(1, true), lit(2, false)}}},
      {"covering", {1, 1}, ROW_GE, 1, {{lit(1, false), lit(2, false)}}},
      {"choose one", {1, 1, 1}, ROW_EQ, 1, {{lit(1, true), lit(2, true), lit(3, true)}}},
      {"slack row", {1, 1, 1}, ROW_LE, 2, {}},
  };
  for (const row_case& c : cases) {
    lp_ptr lp = build(std::vector<double>(c.coefs.size(), 1.0), {{c.coefs, c.type, c.rhs}});
    all_binary(lp.get());
    const conflict_graph g = conflict_graph::from_model(lp.get());
    EXPECT_EQ(cliques(g), c.expected) << c.what;
  }
}

TEST(ConflictGraph, QueriesAndColumnsThatCannotJoin) {
  // x1 + x2 + x3 <= 1 and x3 + x4 <= 1 with x4 continuous in [0, 1] and a
  // row 2 x1 + 2 x5 <= 3 with x5 general integer in [0, 3].
  lp_ptr lp = build({1, 1, 1, 1, 1}, {{{1, 1, 1, 0, 0}, ROW_LE, 1}, {{0, 0, 1, 1, 0}, ROW_LE, 1},
                                      {{2, 0, 0, 0, 2}, ROW_LE, 3}});
  for (int j = 1; j <= 3; ++j) set_binary(lp.get(), j, 1);
  set_upbo(lp.get(), 4, 1);
  set_int(lp.get(), 5, 1);
  set_upbo(lp.get(), 5, 3);
  const conflict_graph g = conflict_graph::from_model(lp.get());
  ASSERT_EQ(g.clique_count(), 1);
  EXPECT_TRUE(g.conflict(lit(1, true), lit(3, true)));
  EXPECT_TRUE(g.conflict(lit(3, true), lit(2, true)));
  EXPECT_FALSE(g.conflict(lit(1, true), lit(1, true)));
  EXPECT_FALSE(g.conflict(lit(1, false), lit(2, true)));
  EXPECT_FALSE(g.conflict(lit(3, true), lit(4, true)));
  EXPECT_TRUE(g.cliques_of(lit(5, true)).empty());
  EXPECT_TRUE(g.cliques_of(-1).empty());
  EXPECT_EQ(conflict_graph::column_of(lit(7, false)), 7);
  EXPECT_EQ(conflict_graph::complement(lit(7, false)), lit(7, true));
}

TEST(ConflictGraph, SameCliquesOnAScaledModel) {
  // Wide coefficients so that scaling moves them; the graph reads the
  // caller's units, so a solve in between changes nothing.
  lp_ptr lp = build({-1, -1, -1, -0.001}, {{{300, 200, 150, 0}, ROW_LE, 400}, {{0.01, 0, 0.01, 5}, ROW_LE, 0.015}});
  all_binary(lp.get());
  set_upbo(lp.get(), 4, 0.001);
  set_int(lp.get(), 4, 0);
  const auto before = cliques(conflict_graph::from_model(lp.get()));
  set_scaling(lp.get(), SCL_TYPE_GEOMETRIC + SCL_INTEGER_COLUMNS + SCL_FINAL_MAX_PASS);
  ASSERT_EQ(solve(lp.get()), STATUS_OPTIMAL);
  EXPECT_EQ(cliques(conflict_graph::from_model(lp.get())), before);
  EXPECT_EQ(before.size(), 2u);
  // add_clique drops duplicates and pairs of one column.
  conflict_graph g;
  g.add_clique({lit(1, true), lit(2, true)});
  g.add_clique({lit(2, true), lit(1, true)});
  g.add_clique({lit(1, true), lit(1, false)});
  EXPECT_EQ(g.clique_count(), 1);
}

}  // namespace
