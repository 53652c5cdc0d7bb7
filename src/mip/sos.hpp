// Special ordered sets: the set store, the member flags, the priority list
// the search walks, and the marks, windows and fixings that branch and bound
// puts on a set while it branches on it.
//
// Operations taking a set number accept 0 for "every set"; how the answers
// of the sets combine is said per operation. Member columns are model
// columns 1..columns; bound and solution arrays are over variables (index
// rows + column).
#pragma once

#include "frame/model.hpp"

namespace vx {

struct linked_list;
struct sos_group;

struct sos_set {
  sos_group* group;
  int creation_number;   // the group's set count right after this set was appended
  char* name;
  int type;              // 1 or 2: how many (consecutive) members may be non-zero
  vbool is_gub;
  int size;              // members in the sorted index
  int priority;          // lower first
  // [0] = n, [1..n] member columns in weight order (negated while marked),
  // [n+1] = nn = |type|, [n+2 .. n+1+nn] the active list (0 = free slot)
  int* members;
  double* weights;       // [0] = sum of the weights appended, [1..n] ascending
  int* sorted_columns;   // [0..size-1] member columns ascending
  int* member_position;  // position 1..n in members of sorted_columns[i]
};

struct sos_group {
  model_rec* model;
  sos_set** sets;        // ascending priority
  int capacity;
  int count;
};

// ---- store ----
sos_group* create_sos_group(model_rec* model);
// Appends members (weights may be null: position numbers); returns the new
// member count.
int append_SOS_rec(sos_set* set, int count, const int* sosvars, const double* weights);
// Deletes sets without members; returns how many went.
int sos_remove_empty(sos_group* group);
void free_sos_group(sos_group** group);
int sos_count(const model_rec* model);
int sos_set_type(sos_group* group, int setno);
// Rebuilds the priority list of SOS columns (model->sos_priority_list);
// returns its length.
int build_sos_priority_list(model_rec* model, bool rebuild_index);
int sos_lower_bound_conflict(sos_group* group, int setno);
// Sets or clears column flag 4 from the current sets.
void sos_refresh_flags(model_rec* model);
// Column insertion (delta > 0) or deletion (delta <= 0, or by keep list).
void sos_shift_columns(sos_group* group, int setno, int start, int delta, const linked_list* keep, bool rebuild_index);

// ---- membership and marks (the search's view, sos_branch.cpp) ----
// 1 unmarked member, -1 marked member, 0 not a member (setno 0: first non-zero).
int sos_is_member(sos_group* group, int setno, int column);
bool sos_is_marked(sos_group* group, int setno, int column);
bool sos_is_active(sos_group* group, int setno, int column);
bool sos_window_full(sos_group* group, int setno, int column, bool strict);
bool SOS_can_activate(sos_group* group, int setno, int column);
void sos_set_mark(sos_group* group, int setno, int column, bool as_active);
void sos_clear_mark(sos_group* group, int setno, int column);
// Clears every mark and active list (outside a search nothing is marked).
void sos_clear_all_marks(sos_group* group);

// ---- fixing and tests ----
// Fixes the unmarked members outside the set's window to `value` in
// `bounds`; returns how many were fixed or -k when variable k cannot take
// the value. *changed (may be null) counts fixed members whose `solution`
// value differs from the value.
int sos_fix_outside_window(sos_group* group, int column, int setno, double* bounds, double value, bool is_upper,
                           int* changed);
// 0 or -1: satisfied; 1 too many non-zeros; 2 non-zeros outside the active run.
int sos_solution_status(sos_group* group, int setno, const double* solution);
bool sos_check_satisfied(sos_group* group, int setno, const double* solution);

}  // namespace vx
