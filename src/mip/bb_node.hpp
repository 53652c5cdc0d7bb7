// Branch-and-bound nodes and the depth-first search driver (the best-first
// search of bb_queue.cpp works below the root on one node at a time).
//
// Every level of the search is one bb_node on a stack (model->bb_stack is
// the deepest); the root imposes the model's own bounds and has one branch.
// An LP is the search with the root alone: solve_LP runs the simplex under
// the node's bounds and findnode_BB accepts its solution as final.
#pragma once

#include <string>

#include "frame/model.hpp"
#include "frame/utils.hpp"

namespace vx {

enum : int { BB_KIND_ROOT = 0, BB_KIND_INT = 1, BB_KIND_SC = 2, BB_KIND_SOS = 3 };

struct bb_node {
  model_rec* model;
  int var_index;
  int branch_kind;
  int candidate_count;
  double last_value;
  double sc_limit;
  vbool sc_branch;
  vbool sos_branch;
  vbool solution_initialized;
  double* upbo_inherited;
  double* upbo;
  double floor_upbo;
  double* lowbo_inherited;
  double* lowbo;
  double ceil_lowbo;
  // A split free column x = x+ - x- is branched on x itself: each branch may
  // bound the other part too (index 0: no such part, or no bound on it).
  int partner_index;
  double floor_partner_lowbo;  // -inf: unchanged
  double ceil_partner_upbo;    // +inf: unchanged
  packed_vector* upbo_packed;
  packed_vector* lowbo_packed;
  vbool floor_branch;
  int branches_left;
  int branches_solved;
  int branch_status;
  double branch_objective;
  bb_node* parent;
  bb_node* child;
  int size;  // entries of upbo/lowbo (sum + 1 when the node was made)
  double upbo0, lowbo0;  // element 0 of the arrays while they are packed
  vbool sc_negated;      // sc_bounds of the column is held negated while the node lives
  vbool counted;         // the node counts in column_branch_counts
  // An integer node works in place on the bound arrays it inherits (upbo ==
  // upbo_inherited) and keeps only the old values of what it changed, so a
  // deep search holds one working copy instead of two arrays per level.
  vbool in_place;
  int undo_count, undo_capacity;
  struct bound_undo* undo;
  int undo_propagated;  // undo entries up to here: the branch and what node propagation derived from it
};

struct heur_problem;
struct node_propagator;

struct bound_undo {
  int index;
  double lowbo, upbo;
};

// Search-wide state (model->mip).
struct mip_state {
  bb_node* root_node = nullptr;
  int* column_branch_counts = nullptr;
  int bound_compressions = 0;
  bool stopped = false;        // a stop request (abort, time-out, break) cut the search short
  bool depth_limited = false;  // some node was not branched because of the depth limit
  bool relaxation_only = false;  // depth limit 1: the stored point is the relaxation, no integer point
  bool lp_failed = false;      // some branch LP ended neither optimal nor infeasible
  bool proven = false;         // the incumbent met the root bound within the gaps
  bool break_stop = false;     // break at first / at value ended the search
  // The best relaxation bound (caller's sense) among the nodes given up for
  // the depth limit or a failed LP: an incumbent no worse than it leaves
  // nothing to find there, and the search is complete after all. Whatever
  // sets depth_limited or lp_failed below the root records its node's bound
  // here (give_up_node), or that conclusion would be wrong.
  bool given_up = false;
  double given_up_bound = 0;
  bool node_lp_failed = false;  // the branch LP being solved broke down
  double lag_best_value = 0;   // best feasible Lagrangean objective, caller's sense
  double objective_step = 0;   // improvement threshold of the search (caller's units)
  long long pruned_by_bound = 0;  // branches skipped because the parent's bound could not improve
  bool reduced_cost_fixing = true;     // tighten nonbasic integer columns by their reduced costs at nodes
  long long reduced_cost_fixings = 0;  // bounds so tightened in the last search
  // Cut rows appended for the search (rows cut_first .. cut_first+cut_count-1)
  // and the root bound before and after them.
  int cut_first = 0, cut_count = 0, cut_rounds = 0;
  bool cuts_eased = false;  // the cut rows were given room once a branch read infeasible under them
  double root_lp_bound = 0, root_cut_bound = 0;
  long long settled_points = 0;  // incumbents whose integer columns were fixed and the LP solved again
  // Cut rows by cut_kind (mip/cuts.hpp): added in the root's rounds, and
  // kept for the search (the ones slack at the last round go again).
  int cuts_by_kind[8] = {};
  int cuts_added_by_kind[8] = {};
  // One line on the last search for the caller (vx_get_search_summary).
  std::string search_summary;
  // The last search ran with cut rows: its final basis belongs to a model
  // with more rows than the caller's, so duals and ranges are known only
  // when the search kept them.
  bool searched_with_cuts = false;
  // The bound the open nodes held when the last search ended (the caller's
  // sense): the incumbent's value once the whole tree is searched.
  bool final_bound_known = false;
  bool solving_branch = false;  // the deepest node's current branch LP is being solved
  double final_bound = 0;
  // Primal heuristics (mip/heur.hpp): the model as they read it, built at
  // the root, and what they did in the last search.
  heur_problem* heur = nullptr;
  double heur_time = 0;
  long long heur_calls = 0, heur_found = 0, dive_lps = 0, dive_iters = 0;
  long long next_dive_node = 0;  // node count at which the next dive below the root starts
  double pump_time = 0, rens_time = 0, rins_time = 0;  // feasibility pump, RENS and RINS (within heur_time)
  long long pump_calls = 0, pump_found = 0, pump_lps = 0, rens_calls = 0, rens_found = 0, rins_calls = 0,
            rins_found = 0;
  long long next_rins_node = 0;  // node count at which RINS may run next
  double strong_time = 0;      // reliability branching's strong branching (select.hpp)
  long long strong_lps = 0;
  // Propagation at the nodes (node_propagate.hpp): its copy of the rows, built
  // at the first node, and what it did in the last search.
  node_propagator* node_prop = nullptr;
  double prop_time = 0;
  long long prop_nodes = 0, prop_bounds = 0, prop_pruned = 0;
  struct bb_queue* queue = nullptr;  // the open nodes while a best-first search runs (bb_queue.cpp)
};
void free_heur_problem(heur_problem* p);
// Best bound over the open nodes of the running search, the incumbent
// included; after a search the one it ended with.
double open_nodes_bound(model_rec* model);
// Whether the last solve's final basis is foreign to the caller's model
// (the search had cut rows); sensitivity cannot be rebuilt from it.
inline bool search_basis_foreign(const model_rec* model) { return model->mip && model->mip->searched_with_cuts; }
mip_state* mip_of(model_rec* model);
void free_mip_state(model_rec* model);

bb_node* new_bb_node(model_rec* model, bb_node* parent, double* upbo_src, double* lowbo_src);
bb_node* open_bb_node(model_rec* model, bb_node* parent, int var_index, int branch_kind, double* upbo_src,
                      double* lowbo_src, int candidate_count);
bb_node* close_bb_node(bb_node* node);
void discard_bb_node(bb_node* node);
bool advance_branch(bb_node* node);

int run_search(model_rec* model);
int solve_current_branch(bb_node* node, double** upbo_used, double** lowbo_used);
int solve_LP(model_rec* model, bb_node* node, double* upbo, double* lowbo);
// upbo/lowbo: the bounds the node's LP was solved under (the model's own
// when null).
bool findnode_BB(bb_node* node, int* var_index, int* branch_kind, int* candidate_count,
                 const double* upbo = nullptr, const double* lowbo = nullptr);
// Sets bound k of an in-place node; closing the node gives the old values back.
bool set_node_bounds(bb_node* node, int k, double lo, double up);
// Whether a node whose relaxation is worth `bound` (caller's sense) may still
// hold a solution the search would take.
bool bound_can_improve(model_rec* model, double bound);
// A node left unexplored, with the bound of its relaxation (caller's sense).
void give_up_node(model_rec* model, double bound);
// Reduced-cost fixing into the bound arrays the node's children inherit.
int fix_by_reduced_costs(model_rec* model, bb_node* node, double* upbo, double* lowbo);

// Best-first search with plunging (bb_queue.cpp), chosen by the BB_NODE_*
// bits of branch_rule: below a root already judged, which branches on `var`.
bool best_first_applies(const model_rec* model);
int run_best_first(model_rec* model, bb_node* root, int var, int count, double* t_lp, double* t_branch);
// The open bound of a running best-first search (caller's sense), the
// incumbent left out; false when nothing is open.
bool best_first_open_bound(const model_rec* model, double* bound);

// Branching variable selection. These plain versions take the first
// candidate; the full selection rules and pseudo-costs replace them.
int find_sc_bbvar(model_rec* model, int* count);
int find_sos_bbvar(model_rec* model, int* count);
int find_int_bbvar(model_rec* model, int* count, bb_node* node);

// The improvement difference a - b, negated for a maximisation when not
// zero, so that negative always means better; and its relative form.
double improvement_difference(const model_rec* model, double a, double b);
double relative_difference(const model_rec* model, double a, double b);

}  // namespace vx
