// What branch and bound does with a special ordered set while it branches on
// it: marks on members, the active list (the window of members allowed to be
// non-zero, filled in activation order), fixing the members outside the
// window, and the tests of a solution against the sets.
#include <cmath>
#include <cstdlib>

#include "frame/report.hpp"
#include "mip/sos.hpp"

namespace vx {

namespace {

int member_count(const sos_set* set) { return set->members ? set->members[0] : 0; }
int capacity_of(const sos_set* set) { return std::abs(set->type); }
// Index of active slot k (0-based) in members.
int active_slot(const sos_set* set, int k) { return member_count(set) + 2 + k; }

// Position 1..n of the column among the members, 0 when not a member.
int position_of(sos_set* set, int column) {
  const int n = member_count(set);
  if (set->size != n || !set->sorted_columns) {
    for (int i = 1; i <= n; ++i)
      if (std::abs(set->members[i]) == column) return i;
    return 0;
  }
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = set->sorted_columns[mid];
    if (c == column) return set->member_position[mid];
    if (c < column)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return 0;
}

int used_active(const sos_set* set) {
  const int nn = capacity_of(set);
  int a = 0;
  while (a < nn && set->members[active_slot(set, a)] != 0) ++a;
  return a;
}

bool in_active_list(const sos_set* set, int column) {
  const int nn = capacity_of(set);
  for (int k = 0; k < nn; ++k) {
    const int c = set->members[active_slot(set, k)];
    if (c == 0) break;
    if (c == column) return true;
  }
  return false;
}

sos_set* set_at(sos_group* group, int setno) {
  if (!group || setno < 1 || setno > group->count) return nullptr;
  return group->sets[setno - 1];
}

template <class F>
void each_set(sos_group* group, int setno, F&& fn) {
  if (!group) return;
  if (setno == 0) {
    for (int k = 0; k < group->count; ++k)
      if (!fn(group->sets[k], k + 1)) return;
  } else if (sos_set* s = set_at(group, setno)) {
    fn(s, setno);
  }
}

bool window_full_one(sos_set* set, int column, bool strict) {
  const int nn = capacity_of(set);
  if (nn == 0) return true;
  const int a = used_active(set);
  if (a >= nn) return true;
  if (strict || a == 0) return false;
  (void)column;
  const int last = set->members[active_slot(set, a - 1)];
  const int p = position_of(set, last);
  if (p == 0) return false;
  const int free_slots = nn - a;
  const int n = member_count(set);
  int marked = 0;
  for (int i = p + 1; i <= n && set->members[i] < 0; ++i) ++marked;
  return marked >= free_slots;
}

bool can_activate_one(sos_group* group, sos_set* set, int setno, int column) {
  const int p = position_of(set, column);
  if (p == 0) return true;
  const int nn = capacity_of(set);
  const int a = used_active(set);
  if (a == 0) return true;
  if (a >= nn) return false;
  if (in_active_list(set, column)) return false;
  const int last = set->members[active_slot(set, a - 1)];
  const int q = position_of(set, last);
  if (q == 0) {
    report(group->model, 1, "SOS_can_activate: Internal index error at SOS %d\n", setno);
    return false;
  }
  return p == q - 1 || p == q + 1;
}

// Positions of the active members: the first and last in member order.
void active_span(sos_set* set, int a, int* lo, int* hi) {
  *lo = 0;
  *hi = 0;
  for (int q = 0; q < a; ++q) {
    const int p = position_of(set, set->members[active_slot(set, q)]);
    if (p == 0) continue;
    if (*lo == 0 || p < *lo) *lo = p;
    if (p > *hi) *hi = p;
  }
}

// The members that may still be non-zero once the active ones are: a run of
// at most nn consecutive members holding every active one, so anything
// farther than the free slots from the active span. Activation may start in
// the middle of a set (the priority list follows other sets' order too), so
// the window reaches to both sides of a first active member.
int fix_one(sos_set* set, int column, double* bounds, double value, bool is_upper, int* changed) {
  model_rec* model = set->group->model;
  const int rows = model->n_rows;
  const int n = member_count(set);
  const int nn = capacity_of(set);
  const int a = used_active(set);
  const int free_slots = nn - a;
  int lo = 0, hi = 0;
  active_span(set, a, &lo, &hi);
  if (lo == 0) lo = hi = position_of(set, column);
  int fixed = 0;
  for (int i = 1; i <= n; ++i) {
    if (i >= lo - free_slots && i <= hi + free_slots) continue;
    if (set->members[i] < 0) continue;  // marked members are decided by their own nodes
    const int c = set->members[i];
    if (c < 1 || c > model->n_columns) continue;
    const int k = rows + c;
    if (bounds[k] == value) continue;
    if (is_upper ? value < model->orig_lowbo[k] : value > model->orig_upbo[k]) return -k;
    bounds[k] = value;
    ++fixed;
    if (changed && model->solution && model->solution[k] != value) ++*changed;
  }
  return fixed;
}

// Whether the solution meets the set: its non-zero members form one run of
// at most nn consecutive members (1 when not), inside the window the active
// members leave (2 when not). A solution that meets every set needs no
// branching on them, whatever the active lists hold.
int status_one(sos_set* set, const double* solution) {
  model_rec* model = set->group->model;
  const int rows = model->n_rows;
  const int n = member_count(set);
  const int nn = capacity_of(set);
  const int a = used_active(set);
  const double eps = model->eps_primal;
  auto nonzero = [&](int i) {
    const int c = std::abs(set->members[i]);
    if (c < 1 || c > model->n_columns) return false;
    return std::fabs(solution[rows + c]) > eps;
  };
  int first = 0, last = 0;
  for (int i = 1; i <= n; ++i)
    if (nonzero(i)) {
      if (!first) first = i;
      last = i;
    }
  if (first && last - first + 1 > nn) return 1;
  if (first && a > 0) {
    int lo = 0, hi = 0;
    active_span(set, a, &lo, &hi);
    if (lo && (first < lo - (nn - a) || last > hi + (nn - a))) return 2;
  }
  return a == nn ? 0 : -1;
}

}  // namespace

bool sos_is_marked(sos_group* group, int setno, int column) {
  bool found = false;
  each_set(group, setno, [&](sos_set* set, int) {
    const int p = position_of(set, column);
    if (p > 0 && set->members[p] < 0) found = true;
    return !found;
  });
  return found;
}

bool sos_is_active(sos_group* group, int setno, int column) {
  bool found = false;
  each_set(group, setno, [&](sos_set* set, int) {
    if (position_of(set, column) > 0 && in_active_list(set, column)) found = true;
    return !found;
  });
  return found;
}

bool sos_window_full(sos_group* group, int setno, int column, bool strict) {
  bool full = false;
  each_set(group, setno, [&](sos_set* set, int) {
    if (position_of(set, column) > 0 && window_full_one(set, column, strict)) full = true;
    return !full;
  });
  return full;
}

bool SOS_can_activate(sos_group* group, int setno, int column) {
  if (!group) return true;
  bool ok = true;
  each_set(group, setno, [&](sos_set* set, int no) {
    if (!can_activate_one(group, set, no, column)) ok = false;
    return ok;
  });
  return ok;
}

void sos_set_mark(sos_group* group, int setno, int column, bool as_active) {
  each_set(group, setno, [&](sos_set* set, int) {
    const int p = position_of(set, column);
    if (p == 0) return true;
    if (set->members[p] > 0) set->members[p] = -set->members[p];
    if (as_active && !in_active_list(set, column)) {
      const int nn = capacity_of(set);
      for (int k = 0; k < nn; ++k) {
        int& slot = set->members[active_slot(set, k)];
        if (slot == 0) {
          slot = column;
          break;
        }
      }
    }
    return true;
  });
}

void sos_clear_mark(sos_group* group, int setno, int column) {
  each_set(group, setno, [&](sos_set* set, int) {
    const int p = position_of(set, column);
    if (p == 0) return true;
    if (set->members[p] < 0) set->members[p] = -set->members[p];
    const int nn = capacity_of(set);
    for (int k = 0; k < nn; ++k) {
      if (set->members[active_slot(set, k)] != column) continue;
      for (int m = k; m + 1 < nn; ++m) set->members[active_slot(set, m)] = set->members[active_slot(set, m + 1)];
      set->members[active_slot(set, nn - 1)] = 0;
      break;
    }
    return true;
  });
}

void sos_clear_all_marks(sos_group* group) {
  each_set(group, 0, [&](sos_set* set, int) {
    const int n = member_count(set);
    for (int i = 1; i <= n; ++i) set->members[i] = std::abs(set->members[i]);
    const int nn = capacity_of(set);
    if (set->members)
      for (int k = 0; k < nn; ++k) set->members[active_slot(set, k)] = 0;
    return true;
  });
}

int sos_fix_outside_window(sos_group* group, int column, int setno, double* bounds, double value, bool is_upper,
                           int* changed) {
  if (!group || !bounds) return 0;
  if (changed) *changed = 0;
  int total = 0;
  bool failed = false;
  each_set(group, setno, [&](sos_set* set, int) {
    if (position_of(set, column) == 0) return true;
    const int r = fix_one(set, column, bounds, value, is_upper, changed);
    if (r < 0) {
      total = r;
      failed = true;
      return false;
    }
    total += r;
    return true;
  });
  (void)failed;
  return total;
}

int sos_solution_status(sos_group* group, int setno, const double* solution) {
  if (!group || !solution) return 0;
  int result = 0;
  bool decided = false;
  each_set(group, setno, [&](sos_set* set, int) {
    const int s = status_one(set, solution);
    result = s;
    if (s != 0 && s != -1) {
      decided = true;
      return false;
    }
    return true;
  });
  (void)decided;
  return result;
}

bool sos_check_satisfied(sos_group* group, int setno, const double* solution) {
  if (!group || !solution) return true;
  model_rec* model = group->model;
  bool ok = true;
  each_set(group, setno, [&](sos_set* set, int) {
    const int nn = capacity_of(set);
    if (nn <= 2) return true;
    int runs = 0;
    bool in_run = false;
    for (int k = 0; k < nn; ++k) {
      const int c = set->members[active_slot(set, k)];
      const bool nz = c >= 1 && c <= model->n_columns && solution[model->n_rows + c] != 0;
      if (nz && !in_run) ++runs;
      in_run = nz;
    }
    if (runs >= 2) ok = false;
    return ok;
  });
  return ok;
}

}  // namespace vx
