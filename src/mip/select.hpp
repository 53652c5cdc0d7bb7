// Choosing the variable to branch on: the integer, semi-continuous and SOS
// selectors with the rules and mode bits of branch_rule, the pseudo-cost
// record they may score with, and the automatic branching priority made from
// a minimum-degree ordering of the columns.
#pragma once

#include "frame/model.hpp"
#include "mip/bb_node.hpp"

namespace vx {

struct pseudo_cost_entry {
  int count;
  double value;
};

// Cost per unit of moving a variable down (floor) or up (ceiling), learnt
// from the branches solved so far. Lives from the root's first judgement to
// the closing of the root.
struct pseudo_cost_rec {
  int update_limit;          // observations after which an entry stops learning; <= 0 none
  int entries_at_limit;
  double restart_threshold;  // fraction of entries at the limit that restarts the search
  pseudo_cost_entry* ceiling_costs;  // 0..columns
  pseudo_cost_entry* floor_costs;    // 0..columns
};

// The selectors (find_int_bbvar, find_sc_bbvar, find_sos_bbvar in
// bb_node.hpp) return rows + column (0 = none) and add their candidates to
// *count; each does nothing when *count is already positive. The integer
// selector reads the node's own bound arrays.
int select_sc_var(model_rec* model, int* count);
// -1 when no set is violated.
int select_sos_var(model_rec* model, int* count, bool integers_only);

pseudo_cost_rec* create_pseudo_costs(model_rec* model);
void free_pseudo_costs(model_rec* model);
double pseudo_cost_estimate(model_rec* model, int column, int kind, double x);
// After the LP of a branch on `column`; x is the variable's new LP value.
void update_PseudoCost(model_rec* model, int column, int kind, bool is_floor, double x);

// Reliability branching (branch_strong.cpp): strong branching on the
// node's fractional columns whose pseudo-costs are not learnt yet, before
// the selection; upbo/lowbo are the bounds the node's LP was solved under.
void strong_branch_pseudo_costs(model_rec* model, const double* upbo, const double* lowbo);

// The automatic branching order (BB_AUTO_PRIORITY); true when it set one.
bool apply_auto_order(model_rec* model);

// Branching unit of a column: its semi-continuous bound in working units for
// a semi-continuous branch, else 1.
double branching_unit(const model_rec* model, int column, int kind);

}  // namespace vx
