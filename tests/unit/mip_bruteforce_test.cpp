// Random small mixed-integer models (integer columns with negative and free
// ranges, semi-continuous columns, SOS1 and SOS2 sets) solved by the search
// and checked against an enumeration of every discrete choice, each choice
// solved as a plain LP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "support/solution_check.hpp"
#include "vexlin.h"

namespace {

struct model_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

enum kind { CONT, INT, FREE_INT, SEMI, SEMI_INT };

struct column_spec {
  kind k;
  double lo, up;  // for SEMI: x = 0 or lo <= x <= up
};

struct sos_spec {
  int type;
  std::vector<int> members;  // 1-based columns
  int priority = 1;
};

struct random_mip {
  int n = 0;
  std::vector<column_spec> cols;
  std::vector<double> obj;              // 1..n
  std::vector<std::vector<double>> a;   // rows of 1..n
  std::vector<int> type;
  std::vector<double> rhs;
  std::vector<sos_spec> sets;
  bool maximise = false;
};

constexpr double kFreeBox = 4;  // free integers are kept in [-4, 4] by rows, not bounds

random_mip generate(std::mt19937& rng) {
  random_mip m;
  std::uniform_int_distribution<int> ncol(3, 6), nrow(2, 4), coef(-4, 4), kindd(0, 9), cobj(-6, 6);
  m.n = ncol(rng);
  m.cols.resize(m.n + 1);
  // A third of the models have only integer, binary and continuous columns
  // and no set: root strengthening works on those alone.
  const bool pure = rng() % 3 == 0;
  for (int j = 1; j <= m.n; ++j) {
    int r = kindd(rng);
    column_spec c;
    if (pure && r >= 6) c = {INT, 0, 1};
    else if (r <= 1) c = {CONT, 0, double(1 + rng() % 5)};
    else if (r <= 4) {
      double lo = -double(rng() % 3);
      c = {INT, lo, lo + double(1 + rng() % 4)};
    } else if (r == 5) c = {FREE_INT, -1e30, 1e30};
    else if (r <= 7) {
      double lo = 1 + double(rng() % 3);
      c = {SEMI, lo, lo + double(rng() % 4) + 0.5};
    } else {
      double lo = 1 + double(rng() % 2);
      c = {SEMI_INT, lo, lo + double(rng() % 3)};
    }
    m.cols[j] = c;
  }
  m.obj.assign(m.n + 1, 0);
  for (int j = 1; j <= m.n; ++j) m.obj[j] = cobj(rng) * 0.5;
  const int rows = nrow(rng);
  for (int i = 0; i < rows; ++i) {
    std::vector<double> row(m.n + 1, 0);
    for (int j = 1; j <= m.n; ++j) row[j] = (rng() % 3 == 0) ? 0 : coef(rng) * 0.75;
    int t = (rng() % 5 == 0) ? ROW_GE : ROW_LE;
    double rhs = t == ROW_LE ? 2 + double(rng() % 8) * 0.7 : -double(rng() % 6);
    m.a.push_back(row);
    m.type.push_back(t);
    m.rhs.push_back(rhs);
  }
  // An optional set over continuous columns (appended so the set is the
  // only restriction on them).
  if (!pure && rng() % 2 == 0) {
    sos_spec s;
    s.type = 1 + int(rng() % 2);
    const int size = 3 + int(rng() % 2);
    for (int q = 0; q < size; ++q) {
      ++m.n;
      // Now and then a member that must be non-zero: two of them can make
      // the set impossible.
      const double lo = rng() % 5 == 0 ? 1 : 0;
      m.cols.push_back({CONT, lo, lo + double(1 + rng() % 3)});
      m.obj.push_back(cobj(rng) * 0.5);
      for (auto& row : m.a) row.push_back((rng() % 2 == 0) ? 0 : coef(rng) * 0.5);
      s.members.push_back(m.n);
    }
    m.sets.push_back(s);
  }
  m.maximise = rng() % 3 == 0;
  return m;
}

// Two sets over columns of every kind (integer and semi-continuous members,
// members that must be non-zero), overlapping now and then, with
// priorities that put either first: the branching order then starts inside
// a set as often as at its end.
random_mip generate_sets(std::mt19937& rng) {
  random_mip m;
  std::uniform_int_distribution<int> ncol(4, 6), nrow(1, 3), coef(-4, 4), cobj(-6, 6);
  m.n = ncol(rng);
  m.cols.resize(m.n + 1);
  for (int j = 1; j <= m.n; ++j) {
    const int r = int(rng() % 8);
    const double lo = rng() % 6 == 0 ? 1 : 0;
    if (r <= 2) m.cols[j] = {CONT, lo, lo + double(1 + rng() % 4)};
    else if (r <= 4) m.cols[j] = {INT, lo, lo + double(1 + rng() % 3)};
    else if (r == 5) m.cols[j] = {SEMI, 1 + double(rng() % 2), 3.5 + double(rng() % 2)};
    else if (r == 6) m.cols[j] = {SEMI_INT, 1 + double(rng() % 2), 3 + double(rng() % 2)};
    else m.cols[j] = {CONT, 0, double(2 + rng() % 3) * 0.75};
  }
  m.obj.assign(m.n + 1, 0);
  for (int j = 1; j <= m.n; ++j) m.obj[j] = cobj(rng) * 0.5;
  const int rows = nrow(rng);
  for (int i = 0; i < rows; ++i) {
    std::vector<double> row(m.n + 1, 0);
    for (int j = 1; j <= m.n; ++j) row[j] = (rng() % 3 == 0) ? 0 : coef(rng) * 0.75;
    const int t = (rng() % 4 == 0) ? ROW_GE : ROW_LE;
    m.a.push_back(row);
    m.type.push_back(t);
    m.rhs.push_back(t == ROW_LE ? 3 + double(rng() % 8) * 0.7 : -double(rng() % 6));
  }
  for (int q = 0; q < 2; ++q) {
    sos_spec s;
    s.type = 1 + int(rng() % 2);
    s.priority = 1 + int(rng() % 3);
    std::vector<int> pool;
    for (int j = 1; j <= m.n; ++j) pool.push_back(j);
    std::shuffle(pool.begin(), pool.end(), rng);
    const int size = 2 + int(rng() % 3);
    s.members.assign(pool.begin(), pool.begin() + std::min(size, m.n));
    m.sets.push_back(s);
  }
  m.maximise = rng() % 2 == 0;
  return m;
}

// The model as the solver sees it; with `fix` (per column [lo, up] or none)
// every column is continuous and fixed into the given range instead.
model_ptr build(const random_mip& m, const std::vector<std::pair<double, double>>* fix) {
  model_ptr lp(make_lp(0, m.n));
  set_verbose(lp.get(), 1);
  set_obj_fn(lp.get(), m.obj.data());
  for (size_t i = 0; i < m.a.size(); ++i) add_constraint(lp.get(), m.a[i].data(), m.type[i], m.rhs[i]);
  for (int j = 1; j <= m.n; ++j) {
    const column_spec& c = m.cols[j];
    if (c.k == FREE_INT) {
      std::vector<double> row(m.n + 1, 0);
      row[j] = 1;
      add_constraint(lp.get(), row.data(), ROW_LE, kFreeBox);
      add_constraint(lp.get(), row.data(), ROW_GE, -kFreeBox);
    }
    if (fix) {
      set_bounds(lp.get(), j, (*fix)[j].first, (*fix)[j].second);
      continue;
    }
    set_bounds(lp.get(), j, c.lo, c.up);
    if (c.k == INT || c.k == FREE_INT || c.k == SEMI_INT) set_int(lp.get(), j, 1);
    if (c.k == SEMI || c.k == SEMI_INT) set_semicont(lp.get(), j, 1);
  }
  if (!fix)
    for (const sos_spec& s : m.sets)
      add_SOS(lp.get(), "s", s.type, s.priority, (int)s.members.size(), s.members.data(), nullptr);
  if (m.maximise) set_maxim(lp.get());
  return lp;
}

struct result {
  bool feasible = false;
  double objective = 0;
};

// Enumerates every discrete choice: integer values, semi-continuous off/on,
// the allowed windows of each set.
result brute_force(const random_mip& m) {
  std::vector<std::vector<std::pair<double, double>>> choices(m.n + 1);
  for (int j = 1; j <= m.n; ++j) {
    const column_spec& c = m.cols[j];
    auto& ch = choices[j];
    switch (c.k) {
      case CONT: ch.push_back({c.lo, c.up}); break;
      case INT:
        for (double v = c.lo; v <= c.up; v += 1) ch.push_back({v, v});
        break;
      case FREE_INT:
        for (double v = -kFreeBox; v <= kFreeBox; v += 1) ch.push_back({v, v});
        break;
      case SEMI:
        ch.push_back({0, 0});
        ch.push_back({c.lo, c.up});
        break;
      case SEMI_INT:
        ch.push_back({0, 0});
        for (double v = c.lo; v <= c.up; v += 1) ch.push_back({v, v});
        break;
    }
  }
  // Windows of each set: the support of `type` consecutive members.
  std::vector<std::vector<std::vector<bool>>> windows;
  for (const sos_spec& s : m.sets) {
    std::vector<std::vector<bool>> w;
    const int size = (int)s.members.size();
    for (int start = 0; start + s.type <= size; ++start) {
      std::vector<bool> allow(size, false);
      for (int q = start; q < start + s.type; ++q) allow[q] = true;
      w.push_back(allow);
    }
    windows.push_back(w);
  }
  result best;
  std::vector<int> pick(m.n + 1, 0);
  std::vector<int> wpick(m.sets.size(), 0);
  for (;;) {
    std::vector<std::pair<double, double>> fix(m.n + 1);
    for (int j = 1; j <= m.n; ++j) fix[j] = choices[j][pick[j]];
    // A member outside the window is 0, which its own bounds may forbid.
    bool possible = true;
    for (size_t s = 0; s < m.sets.size(); ++s)
      for (size_t q = 0; q < m.sets[s].members.size(); ++q)
        if (!windows[s][wpick[s]][q]) {
          const int c = m.sets[s].members[q];
          if (fix[c].first > 0 || fix[c].second < 0) possible = false;
          fix[c] = {0, 0};
        }
    model_ptr lp = build(m, &fix);
    if (possible && solve(lp.get()) == STATUS_OPTIMAL) {
      const double z = get_objective(lp.get());
      if (!best.feasible || (m.maximise ? z > best.objective : z < best.objective)) best = {true, z};
    }
    // next combination
    int j = 1;
    for (; j <= m.n; ++j) {
      if (++pick[j] < (int)choices[j].size()) break;
      pick[j] = 0;
    }
    if (j <= m.n) continue;
    size_t s = 0;
    for (; s < m.sets.size(); ++s) {
      if (++wpick[s] < (int)windows[s].size()) break;
      wpick[s] = 0;
    }
    if (s == m.sets.size()) break;
  }
  return best;
}

struct rule_case {
  int rule;
  int floor;
  int presolve;  // root strengthening (applies to models without sets and semi-continuous columns)
  const char* name;
};

const rule_case kRules[] = {
    {BB_SELECT_FIRST, DIR_CEILING_FIRST, 0, "first-ceiling"},
    {BB_SELECT_FIRST, DIR_FLOOR_FIRST, 0, "first-floor"},
    {BB_SELECT_GAP, DIR_AUTOMATIC, 0, "gap-auto"},
    {BB_SELECT_FRACTION + BB_SELECT_REVERSED, DIR_FLOOR_FIRST, 0, "fraction-reversed"},
    {BB_SELECT_PSEUDOCOST + BB_RANDOMIZE, DIR_AUTOMATIC, 0, "pseudocost-random"},
    {BB_SELECT_RANGE + BB_PREFER_FREQUENT, DIR_CEILING_FIRST, 0, "range-frequent"},
    {BB_SELECT_FIRST, DIR_CEILING_FIRST, PRE_CUTS | PRE_PROBE, "first-ceiling-cuts-probe"},
    {BB_SELECT_PSEUDOCOST, DIR_AUTOMATIC, PRE_CUTS, "pseudocost-cuts"},
    {BB_SELECT_GAP, DIR_FLOOR_FIRST, PRE_PROBE, "gap-floor-probe"},
};

TEST(MipBruteForce, RandomModelsMatchEnumeration) {
  // MIP_TRIALS and MIP_SEED widen the sweep by hand.
  std::mt19937 rng(std::getenv("MIP_SEED") ? std::strtoul(std::getenv("MIP_SEED"), nullptr, 10) : 20261222);
  int feasible = 0, checked = 0;
  const int trials = std::getenv("MIP_TRIALS") ? std::atoi(std::getenv("MIP_TRIALS")) : 60;
  for (int trial = 0; trial < trials; ++trial) {
    random_mip m = generate(rng);
    result expect = brute_force(m);
    for (const rule_case& rc : kRules) {
      model_ptr lp = build(m, nullptr);
      set_bb_rule(lp.get(), rc.rule);
      set_bb_floorfirst(lp.get(), rc.floor);
      set_presolve(lp.get(), rc.presolve);
      const test_support::model_snapshot before = test_support::snapshot(lp.get());
      const int status = solve(lp.get());
      SCOPED_TRACE(testing::Message() << "trial " << trial << " rule " << rc.name);
      if (!expect.feasible) {
        EXPECT_EQ(status, STATUS_INFEASIBLE);
      } else if (status != STATUS_OPTIMAL) {
        ADD_FAILURE() << "status " << status << ", optimum " << expect.objective;
      } else {
        EXPECT_NEAR(get_objective(lp.get()), expect.objective, 1e-6 * std::max(1.0, std::fabs(expect.objective)));
        EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
        // The reported point really has the reported value and meets every restriction.
        std::vector<double> x(m.n);
        ASSERT_TRUE(get_variables(lp.get(), x.data()));
        double z = 0;
        for (int j = 1; j <= m.n; ++j) {
          const column_spec& c = m.cols[j];
          const double v = x[j - 1];
          z += m.obj[j] * v;
          if (c.k == INT || c.k == FREE_INT || c.k == SEMI_INT) {
            EXPECT_NEAR(v, std::round(v), 1e-6) << "column " << j;
          }
          if (c.k == SEMI || c.k == SEMI_INT) {
            EXPECT_TRUE(std::fabs(v) < 1e-7 || (v >= c.lo - 1e-6 && v <= c.up + 1e-6)) << "column " << j << " = " << v;
          }
        }
        for (const sos_spec& s : m.sets) {
          int first = -1, last = -1;
          for (size_t q = 0; q < s.members.size(); ++q)
            if (std::fabs(x[s.members[q] - 1]) > 1e-7) {
              if (first < 0) first = (int)q;
              last = (int)q;
            }
          if (first >= 0) {
            EXPECT_LT(last - first, s.type) << "set of type " << s.type;
          }
        }
        EXPECT_NEAR(z, expect.objective, 1e-6 * std::max(1.0, std::fabs(expect.objective)));
      }
      ++checked;
    }
    feasible += expect.feasible;
  }
  EXPECT_GT(feasible, 20);  // the generator must not make only infeasible models
  EXPECT_EQ(checked, trials * (int)(sizeof kRules / sizeof kRules[0]));
}

TEST(MipBruteForce, RandomSetsOverMixedColumnsMatchEnumeration) {
  std::mt19937 rng(std::getenv("MIP_SEED") ? std::strtoul(std::getenv("MIP_SEED"), nullptr, 10) : 20261226);
  const int trials = std::getenv("MIP_TRIALS") ? std::atoi(std::getenv("MIP_TRIALS")) : 300;
  int feasible = 0;
  for (int trial = 0; trial < trials; ++trial) {
    random_mip m = generate_sets(rng);
    const result expect = brute_force(m);
    feasible += expect.feasible;
    for (int scaling : {0, 196}) {
      for (const rule_case& rc : kRules) {
        if (rc.presolve) continue;
        model_ptr lp = build(m, nullptr);
        set_scaling(lp.get(), scaling);
        set_bb_rule(lp.get(), rc.rule);
        set_bb_floorfirst(lp.get(), rc.floor);
        const test_support::model_snapshot before = test_support::snapshot(lp.get());
        const int status = solve(lp.get());
        SCOPED_TRACE(testing::Message() << "trial " << trial << " rule " << rc.name << " scaling " << scaling);
        if (!expect.feasible) {
          EXPECT_EQ(status, STATUS_INFEASIBLE);
        } else if (status != STATUS_OPTIMAL) {
          ADD_FAILURE() << "status " << status << ", optimum " << expect.objective;
        } else {
          EXPECT_NEAR(get_objective(lp.get()), expect.objective, 1e-6 * std::max(1.0, std::fabs(expect.objective)));
          EXPECT_EQ(test_support::check_solution(before, lp.get()), "");
        }
      }
    }
  }
  EXPECT_GT(feasible, trials / 4);  // the generator must not make only infeasible models
}

}  // namespace
namespace {
TEST(MipBruteForceDebug, DISABLED_Dump) {
  std::mt19937 rng(20261222);
  int want = std::getenv("TRIAL") ? std::atoi(std::getenv("TRIAL")) : 3;
  for (int trial = 0; trial <= want; ++trial) {
    random_mip m = generate(rng);
    if (trial < want) { brute_force(m); continue; }
    model_ptr lp = build(m, nullptr);
    write_lp(lp.get(), "/tmp/mipw/trial.lp");
    set_verbose(lp.get(), 5);
    solve(lp.get());
    std::vector<double> x(m.n);
    get_variables(lp.get(), x.data());
    for (int j = 0; j < m.n; ++j) printf("x%d = %g\n", j + 1, x[j]);
    printf("obj %g expect %g\n", get_objective(lp.get()), brute_force(m).objective);
  }
}
}  // namespace
