// Primal heuristics of the branch-and-bound search: rounding of a node's LP
// point (simple rounding by locks, ZI rounding within the rows' slack),
// diving from the root relaxation, the feasibility pump (heur_pump.cpp),
// RENS and RINS (heur_submip.cpp). They run on models with integer columns
// only (no semi-continuous columns or sets) when presolve_mode has
// PRE_HEURISTICS, and hand what they find to the search as an incumbent.
#pragma once

#include <vector>

#include "frame/model.hpp"

namespace vx {

struct bb_node;

// The model in the search's column space, in the caller's units: every row
// reads lo <= a.x <= hi in the stored sign (greater-or-equal rows negated),
// the objective is minimised.
struct heur_problem {
  int rows = 0, cols = 0;
  double inf = 1e30;
  double obj_const = 0;            // minimised objective's constant
  std::vector<double> lb, ub, c;   // columns 0..cols-1
  std::vector<char> is_int;
  std::vector<double> lo, hi;      // rows 0..rows-1
  std::vector<int> cbeg, crow;     // column-wise entries (rows 0-based)
  std::vector<double> cval;
  std::vector<int> uplocks, downlocks;  // rows that moving the column up / down may break
};

// Whether the heuristics take part in this search.
bool heuristics_enabled(const model_rec* model);
bool build_heur_problem(model_rec* model, heur_problem& p);

// The full solution vector (0..rows+columns, as the search stores it) of the
// column values x (size cols); false when x breaks a bound or a row.
bool complete_solution(model_rec* model, const heur_problem& p, const std::vector<double>& x,
                       std::vector<double>& sol);

// Rounding of the LP point x (columns, size cols): simple rounding, then ZI
// rounding; true and x rounded when every integer column ends integral and
// every row holds.
bool round_point(const model_rec* model, const heur_problem& p, std::vector<double>& x);

// Diving from the node's optimal LP (the root's): several kinds, each
// within its work budget. Leaves the working bounds, the basis and the
// solution as they were. Returns the number of solutions handed over.
int dive(model_rec* model, const heur_problem& p, const double* upbo, const double* lowbo, double budget_seconds);

// LPs under changed bounds from a node's optimal basis, within a time
// budget: the node's bounds (unshifted), basis and solution are kept and
// put back by finish(), which also factorizes the node's LP anew.
class lp_probe {
 public:
  lp_probe(model_rec* model, const double* upbo, const double* lowbo, double budget_seconds);
  // Back to the node's bounds (in up/lo) and basis.
  void restart();
  // The LP under up/lo from the present basis.
  int solve();
  bool over_budget() const;
  void finish();

  std::vector<double> up, lo;  // bounds of the next solve, stored units, unshifted
  std::vector<double> solution;  // the node's working solution
  bool stopped = false;          // the caller's time limit or abort struck

 private:
  model_rec* model_;
  const double *upbo_, *lowbo_;
  double budget_, started_;
  int saved_timeout_, solve_status_;
  std::vector<int> heading_;
  std::vector<unsigned char> basic_, at_lower_;
};

// A rounded point x (its complete solution sol) that would improve the
// incumbent: the LP with its integer columns fixed gives the continuous
// columns their best values and a basis whose duals belong to the point;
// that solution is offered. Changes the probe's bounds.
bool polish_and_offer(model_rec* model, const heur_problem& p, lp_probe& probe, const std::vector<double>& x,
                      const std::vector<double>& sol);

// The search's hook after a node's LP was judged fractional: rounding at
// every node, diving at the root. Keeps the node's working solution.
void run_node_heuristics(model_rec* model, bb_node* node, const double* upbo, const double* lowbo);

// Offers a complete solution to the search (bb_driver.cpp): stored and
// announced as an improved incumbent when it beats the present one.
bool offer_solution(model_rec* model, const std::vector<double>& sol);
// While alive, the simplex runs keep their points within the bounds to
// round-off (the search's cut rows to a tolerance of their own).
class tight_primal {
 public:
  explicit tight_primal(model_rec* model);
  ~tight_primal();
  tight_primal(const tight_primal&) = delete;
  tight_primal& operator=(const tight_primal&) = delete;
  // A run's status is a proof beyond round-off that no point exists.
  bool proved_infeasible(int status) const;

 private:
  model_rec* model_;
};

// Whether a complete solution, its integer columns rounded, meets the
// model's bounds, rows and sets to round-off (bb_driver.cpp).
bool meets_rows_to_roundoff(model_rec* model, const std::vector<double>& sol);

// A model of its own over the search's columns and rows (caller's units,
// minimised, no constant) with column bounds lb..ub, integer columns marked
// when integers is set, and the search's tolerances and rules; null when it
// cannot be built. The caller deletes it.
model_rec* build_submodel(const model_rec* model, const heur_problem& p, const std::vector<double>& lb,
                          const std::vector<double>& ub, bool integers);
// The column bounds of the problem tightened by a node's (stored units),
// in the caller's units, integer columns rounded inwards.
void user_bounds(const model_rec* model, const heur_problem& p, const double* upbo, const double* lowbo,
                 std::vector<double>& lb, std::vector<double>& ub);
// A point whose integer columns are integral (x, size cols) settled by the
// probe's LP with the integers fixed and offered; true when taken.
bool settle_and_offer(model_rec* model, const heur_problem& p, lp_probe& probe, std::vector<double> x);
// Whether a sub-search of RENS or RINS is running on this thread.
bool inside_submip();

// Feasibility pump from the root LP when there is no incumbent (within a
// budget of LP iterations and time); RENS at the root and RINS at a node
// (sub-searches with many integer columns fixed, within a node limit and a
// share of the time). Each returns the number of solutions it handed over.
int feasibility_pump(model_rec* model, const heur_problem& p, const double* upbo, const double* lowbo);
int run_rens(model_rec* model, const heur_problem& p, const double* upbo, const double* lowbo);
int run_rins(model_rec* model, const heur_problem& p, const double* upbo, const double* lowbo);

}  // namespace vx
