// The set store: creation and extension of special ordered sets, the member
// flags, the priority list of SOS columns and the upkeep when columns are
// inserted or deleted. What branch and bound does with a set lives in
// sos_branch.cpp.
#include "mip/sos.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "frame/guard.hpp"
#include "frame/report.hpp"
#include "frame/utils.hpp"

namespace vx {

namespace {

// Bit of column_flags that marks a column as a member of at least one set; is_SOS_var tests the
// same bit as a plain 4.
constexpr unsigned char kSosFlag = 4;

// A null p gives a fresh block, and a count of 0 still allocates one element. New elements are not
// initialised. When realloc fails the old block stays valid and still belongs to the caller, whose
// pointer is unchanged as the throw precedes the assignment.
template <class T>
T* grow_array(T* p, int count) {
  void* q = std::realloc(p, sizeof(T) * (size_t)std::max(count, 1));
  if (!q) throw std::bad_alloc();
  return static_cast<T*>(q);
}

// With n members and a window of nn, members holds n in word 0, the columns in 1..n, nn in word n
// + 1 and the active list in n + 2..n + 1 + nn, which is n + nn + 2 words in all.
int member_count(const sos_set* set) { return set->members ? set->members[0] : 0; }
int window_size(const sos_set* set) { return std::abs(set->type); }

// Works on a half-built set too, since the record comes from calloc and unset pointers are null.
// The blocks must come from the C allocator.
void free_set(sos_set* set) {
  if (!set) return;
  std::free(set->name);
  std::free(set->members);
  std::free(set->weights);
  std::free(set->sorted_columns);
  std::free(set->member_position);
  std::free(set);
}

// Builds the lookup that sos_is_member searches: columns in rising order, each with its place in
// members. Members 7, 3, 5 give sorted_columns 3, 5, 7 and member_position 2, 3, 1. Signs are
// ignored for the order, so flipping a sign needs no rebuild, while moving or renumbering members
// does.
void rebuild_index(sos_set* set) {
  const int n = member_count(set);
  set->sorted_columns = grow_array(set->sorted_columns, n);
  set->member_position = grow_array(set->member_position, n);
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i + 1;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return std::abs(set->members[a]) < std::abs(set->members[b]); });
  for (int i = 0; i < n; ++i) {
    set->sorted_columns[i] = std::abs(set->members[order[i]]);
    set->member_position[i] = order[i];
  }
  set->size = n;
}

// The sets a set number stands for: every set for 0.
template <class F>
void for_sets(sos_group* group, int setno, F&& fn) {
  // Set numbers start at 1; a null group or a number out of range runs nothing, so callers keep
  // their initial result.
  if (!group) return;
  if (setno == 0) {
    for (int k = 0; k < group->count; ++k) fn(group->sets[k]);
  } else if (setno >= 1 && setno <= group->count) {
    fn(group->sets[setno - 1]);
  }
}

}  // namespace

// The group keeps a pointer back to the model but does not enter itself there; the caller stores
// the result. Throws bad_alloc without leaking the group record.
sos_group* create_sos_group(model_rec* model) {
  auto* group = static_cast<sos_group*>(std::calloc(1, sizeof(sos_group)));
  if (!group) throw std::bad_alloc();
  group->model = model;
  group->capacity = 10;
  group->sets = static_cast<sos_set**>(std::calloc((size_t)group->capacity, sizeof(sos_set*)));
  if (!group->sets) {
    std::free(group);
    throw std::bad_alloc();
  }
  return group;
}

void free_sos_group(sos_group** group) {
  if (!group || !*group) return;
  sos_group* g = *group;
  for (int k = 0; k < g->count; ++k) free_set(g->sets[k]);
  std::free(g->sets);
  // The model's count is cleared only if this group is the one it holds, so freeing a detached
  // group leaves the model's count alone.
  if (g->model && g->model->sos_groups == g) g->model->sos_count = 0;
  std::free(g);
  *group = nullptr;
}

// Returns the member count after the call, which is the old count when nothing is given. Refused
// columns are skipped one by one, and the rest are still added. Without a model n_columns is 0, so
// no column is accepted.
int append_SOS_rec(sos_set* set, int count, const int* columns, const double* weights) {
  model_rec* model = set->group ? set->group->model : nullptr;
  const int nn = window_size(set);
  const int n = member_count(set);
  if (count <= 0 || !columns) return n;
  const int n_columns = model ? model->n_columns : 0;

  // The new members go in before the capacity word and the active list,
  // which therefore move up behind them.
  const int room = n + count;
  const bool fresh = set->members == nullptr;
  set->members = grow_array(set->members, room + nn + 2);
  // The tail is moved from its last word down because source and target can overlap. With n = 2,
  // count = 1 and nn = 2, words 3..5 move to 4..6; going upward would overwrite word 4 before it
  // was read.
  if (fresh)
    std::memset(set->members, 0, sizeof(int) * (size_t)(room + nn + 2));
  else
    for (int k = nn; k >= 0; --k) set->members[room + 1 + k] = set->members[n + 1 + k];
  const bool fresh_weights = set->weights == nullptr;
  set->weights = grow_array(set->weights, room + 1);
  if (fresh_weights) std::memset(set->weights, 0, sizeof(double) * (size_t)(room + 1));

  int total = n;
  for (int i = 0; i < count; ++i) {
    const int column = columns[i];
    // A member outside the model could neither be flagged nor branched on.
    if (column < 1 || column > n_columns) {
      report(model, 3, "append_SOS_rec: Invalid SOS variable definition index %d\n", column);
      continue;
    }
    ++total;
    set->members[total] = column;
    // The flag is tested first so that a column in several sets counts once in sos_var_count.
    if (model->column_flags && !(model->column_flags[column] & kSosFlag)) {
      model->column_flags[column] |= kSosFlag;
      model->sos_var_count++;
    }
    // Without weights a member's position serves as its weight, which keeps the given order.
    const double w = weights ? weights[i] : (double)total;
    set->weights[total] = w;
    // Slot 0 holds the sum of the weights, so members start at slot 1 in both arrays.
    set->weights[0] += w;
  }
  // Here the tail moves down, so copying from its first word up is the order that keeps
  // overlapping words intact.
  if (total < room)  // close the gap left by refused members
    for (int k = 0; k <= nn; ++k) set->members[total + 1 + k] = set->members[room + 1 + k];
  set->members[0] = total;
  set->members[total + 1] = nn;

  // Stable insertion sort by weight; the columns move with their weights.
  for (int i = 2; i <= total; ++i) {
    const double w = set->weights[i];
    const int c = set->members[i];
    int k = i - 1;
    while (k >= 1 && set->weights[k] > w) {
      set->weights[k + 1] = set->weights[k];
      set->members[k + 1] = set->members[k];
      --k;
    }
    set->weights[k + 1] = w;
    set->members[k + 1] = c;
  }
  // Equal weights are reported once, at the first pair, and the set is kept; its order there is
  // the order of entry.
  for (int i = 2; i <= total; ++i) {
    if (set->weights[i] == set->weights[i - 1]) {
      report(model, 1, "Invalid SOS variable weight at index %d\n", i);
      break;
    }
  }
  // The sort has changed places in members, so the old index no longer fits.
  rebuild_index(set);
  return total;
}

// Compacts the array in place and keeps the order of the sets that stay. Their numbers fall when
// an earlier set goes, so set numbers held from before the call may no longer match.
int sos_remove_empty(sos_group* group) {
  if (!group) return 0;
  int kept = 0, removed = 0;
  for (int k = 0; k < group->count; ++k) {
    sos_set* set = group->sets[k];
    if (member_count(set) == 0) {
      free_set(set);
      ++removed;
    } else {
      group->sets[kept++] = set;
    }
  }
  for (int k = kept; k < group->count; ++k) group->sets[k] = nullptr;
  group->count = kept;
  // The model's count is a copy of the group's and has to follow it.
  if (group->model && group->model->sos_groups == group) group->model->sos_count = kept;
  return removed;
}

int sos_count(const model_rec* model) { return model && model->sos_groups ? model->sos_groups->count : 0; }

int sos_set_type(sos_group* group, int setno) {
  if (!group || setno < 1 || setno > group->count) return 0;
  return group->sets[setno - 1]->type;
}

// Replaces the model's list with its SOS columns, each once, ordered by a running sum of weights,
// and returns its length. The old list is freed first, so on an early return or a failed
// allocation the model holds a null list with count 0.
int build_sos_priority_list(model_rec* model, bool rebuild) {
  if (!model) return 0;
  std::free(model->sos_priority_list);
  model->sos_priority_list = nullptr;
  model->sos_priority_count = 0;
  sos_group* group = model->sos_groups;
  if (!group || group->count == 0) return 0;

  struct entry {
    double key;
    int column;
  };
  std::vector<entry> all;
  double running = 0;
  for (int k = 0; k < group->count; ++k) {
    sos_set* set = group->sets[k];
    if (rebuild) rebuild_index(set);
    for (int i = 1; i <= member_count(set); ++i) {
      // The sum runs on across sets: weights 1, 2 and then 1, 3 give keys 1, 3, 4, 7. With weights
      // that are not negative, members of earlier sets therefore come first; a negative weight can
      // move a member ahead.
      running += set->weights[i];
      all.push_back({running, std::abs(set->members[i])});
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const entry& a, const entry& b) { return a.key < b.key; });
  std::vector<unsigned char> seen((size_t)model->n_columns + 1, 0);
  std::vector<int> list;
  for (const entry& e : all) {
    // The first appearance has the smallest key, so a column in several sets takes its earliest
    // place.
    if (e.column < 1 || e.column > model->n_columns || seen[e.column]) continue;
    seen[e.column] = 1;
    list.push_back(e.column);
  }
  if (list.empty()) return 0;
  model->sos_priority_list = static_cast<int*>(std::malloc(list.size() * sizeof(int)));
  if (!model->sos_priority_list) {
    report(model, 1, "alloc of %d bytes failed\n", (int)(list.size() * sizeof(int)));
    return 0;
  }
  std::memcpy(model->sos_priority_list, list.data(), list.size() * sizeof(int));
  model->sos_priority_count = (int)list.size();
  return model->sos_priority_count;
}

// Looks for a member forced above zero that cannot share a window with the first such member.
// Returns its column, or 0 when there is no conflict.
int sos_lower_bound_conflict(sos_group* group, int setno) {
  if (!group || !group->model) return 0;
  model_rec* model = group->model;
  auto positive_lower = [&](int c) {
    // Bound arrays hold the rows first, so column c is at n_rows + c.
    return c >= 1 && c <= model->n_columns && model->orig_lowbo[model->n_rows + c] > 0;
  };
  int found = 0;
  for_sets(group, setno, [&](sos_set* set) {
    if (found) return;
    const int n = member_count(set);
    int first = 0;
    for (int i = 1; i <= n && !first; ++i)
      if (positive_lower(std::abs(set->members[i]))) first = i;
    if (!first) return;
    // A window starting at first covers window_size places. In a set of type 2 with first = 2,
    // places 2 and 3 may both be nonzero, and a positive lower bound at place 4 or later is a
    // conflict.
    for (int i = first + window_size(set); i <= n; ++i) {
      const int c = std::abs(set->members[i]);
      if (positive_lower(c)) {
        found = c;
        return;
      }
    }
  });
  return found;
}

// Clears the flag everywhere and then sets it again from the members, since a column that left one
// set may still be in another. The counter moves only when a flag changes, so it stays in step
// with the flags.
void sos_refresh_flags(model_rec* model) {
  if (!model || !model->column_flags) return;
  for (int j = 1; j <= model->n_columns; ++j) {
    if (model->column_flags[j] & kSosFlag) {
      model->column_flags[j] &= (unsigned char)~kSosFlag;
      model->sos_var_count--;
    }
  }
  sos_group* group = model->sos_groups;
  if (!group) return;
  for (int k = 0; k < group->count; ++k) {
    sos_set* set = group->sets[k];
    for (int i = 1; i <= member_count(set); ++i) {
      const int c = std::abs(set->members[i]);
      if (c >= 1 && c <= model->n_columns && !(model->column_flags[c] & kSosFlag)) {
        model->column_flags[c] |= kSosFlag;
        model->sos_var_count++;
      }
    }
  }
}

// Renumbers members after columns were inserted (delta > 0) or deleted. For a deletion the keep
// list decides if given; otherwise -delta columns from start are gone. Column flags are not
// touched here; sos_refresh_flags recomputes them.
void sos_shift_columns(sos_group* group, int setno, int start, int delta, const linked_list* keep,
                       bool rebuild) {
  if (!group || (delta == 0 && !keep)) return;
  // Rank of every kept column when a keep list is given.
  std::vector<int> rank;
  if (delta <= 0 && keep) {
    rank.assign((size_t)keep->size + 2, 0);
    int r = 0;
    // If columns 1, 3 and 4 are kept, their ranks are 1, 2 and 3; column 2 keeps rank 0 and counts
    // as deleted.
    for (int i = ll_first(keep); i > 0; i = ll_next(keep, i)) rank[(size_t)i] = ++r;
  }
  // New number of column c, 0 when it goes.
  auto renumber = [&](int c) -> int {
    // Inserting 2 columns at 3 sends column 3 to 5 and leaves column 2 alone.
    if (delta > 0) return c >= start ? c + delta : c;
    if (keep) return (c >= 1 && c < (int)rank.size()) ? rank[(size_t)c] : 0;
    // With start = 4 and delta = -2, columns 4 and 5 go and column 6 becomes 4.
    if (c >= start && c <= start - delta - 1) return 0;
    return c > start ? c + delta : c;
  };

  for_sets(group, setno, [&](sos_set* set) {
    const int n = member_count(set);
    if (n == 0) return;
    const int nn = window_size(set);
    bool changed = false;
    int kept = 0;
    for (int i = 1; i <= n; ++i) {
      const int raw = set->members[i];
      const int c = std::abs(raw);
      const int to = renumber(c);
      if (to != c) changed = true;
      if (to == 0) continue;
      ++kept;
      // The sign of a member is a mark that sos_is_member reports, so it is carried over. Writing
      // in place works because kept never passes i.
      set->members[kept] = raw < 0 ? -to : to;
      set->weights[kept] = set->weights[i];
    }
    if (kept < n) {
      // Members went: rewrite the count and the capacity word; the active
      // list behind them starts empty.
      set->members[0] = kept;
      // The capacity word must sit right behind the last member, so it moves down with the count.
      set->members[kept + 1] = nn;
      for (int k = 0; k < nn; ++k) set->members[kept + 2 + k] = 0;
    } else {
      // The active list stores column numbers as well and needs the same renumbering; 0 is an
      // empty slot.
      for (int k = 0; k < nn; ++k) {
        int& a = set->members[n + 2 + k];
        if (a != 0) a = renumber(a);
      }
    }
    // A caller that passes false must see to the index before the next lookup: a pure renumbering
    // leaves the size as it was, and sos_is_member would not notice.
    if (rebuild && changed) rebuild_index(set);
  });
}

// Returns 1 for a member, -1 for a member stored with a negative sign and 0 for none. With setno 0
// the first set containing the column decides.
int sos_is_member(sos_group* group, int setno, int column) {
  int result = 0;
  for_sets(group, setno, [&](sos_set* set) {
    if (result != 0) return;
    // Catches an index that was never built or whose size differs from the member count, not one
    // with changed numbers.
    if (set->size != member_count(set) || !set->sorted_columns) rebuild_index(set);
    int lo = 0, hi = set->size - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (set->sorted_columns[mid] < column) {
        lo = mid + 1;
      } else if (set->sorted_columns[mid] > column) {
        hi = mid - 1;
      } else {
        // The index holds absolute values, so the sign is read from the member itself.
        result = set->members[set->member_position[mid]] < 0 ? -1 : 1;
        return;
      }
    }
  });
  return result;
}

}  // namespace vx

// Returns the 1-based place of the new set in priority order, or 0 when the input is refused. The
// checks come before any allocation, so a refused call leaves the model as it was.
int VX_CALL add_SOS(model_rec* lp, const char* name, int sostype, int priority, int count, const int* sosvars,
                    const double* weights) {
  VX_GUARD(lp, "add_SOS", 0, {
    if (!lp) return 0;
    if (sostype > 2) {
      vx::report(lp, 3, "add_SOS: SOS type may not be greater than 2 at this moment because of a bug\n");
      return 0;
    }
    if (sostype < 1 || count < 0) {
      vx::report(lp, 3, "add_SOS: Invalid SOS type definition %d\n", sostype);
      return 0;
    }
    // Members are distinct columns: a larger count cannot be right and must
    // not be believed before the members are read.
    if (count > lp->n_columns) {
      vx::report(lp, 3, "add_SOS: Invalid count %d\n", count);
      return 0;
    }
    for (int i = 0; i < count && weights; ++i)
      if (std::isnan(weights[i])) {
        vx::report(lp, 3, "add_SOS: Invalid weight %g of member %d\n", weights[i], i + 1);
        return 0;
      }
    // A set naming a column the model does not have is refused whole.
    for (int i = 0; i < count && sosvars; ++i)
      if (sosvars[i] < 1 || sosvars[i] > lp->n_columns) {
        vx::report(lp, 3, "append_SOS_rec: Invalid SOS variable definition index %d\n", sosvars[i]);
        return 0;
      }
    if (!lp->sos_groups) lp->sos_groups = vx::create_sos_group(lp);
    vx::sos_group* group = lp->sos_groups;
    if (group->count == group->capacity) {
      // Room grows 10, 40, 160 and so on. The new capacity is recorded only after the array has
      // grown, so a failed allocation leaves both fields consistent.
      const int capacity = group->capacity * 4;
      group->sets = vx::grow_array(group->sets, capacity);
      group->capacity = capacity;
    }

    auto* set = static_cast<vx::sos_set*>(std::calloc(1, sizeof(vx::sos_set)));
    if (!set) throw std::bad_alloc();
    try {
      // Must be set before append_SOS_rec, which reaches the model through the group to check and
      // flag columns; type must be set too, as it gives the window size.
      set->group = group;
      set->type = sostype;
      set->priority = priority;
      if (name) {
        set->name = strdup(name);
        if (!set->name) throw std::bad_alloc();
      }
      // An empty set still carries its capacity word and empty active list.
      set->members = static_cast<int*>(std::calloc((size_t)sostype + 2, sizeof(int)));
      // One double for the sum in slot 0, zeroed here because append_SOS_rec clears only weights
      // it allocates itself.
      set->weights = static_cast<double*>(std::calloc(1, sizeof(double)));
      if (!set->members || !set->weights) throw std::bad_alloc();
      set->members[1] = sostype;
      if (count > 0) vx::append_SOS_rec(set, count, sosvars, weights);
    } catch (...) {
      // The set is not in the group yet, so it has no other owner to free it.
      vx::free_set(set);
      throw;
    }

    group->sets[group->count++] = set;
    set->creation_number = group->count;
    int pos = group->count - 1;
    while (pos > 0 && group->sets[pos - 1]->priority > set->priority) {
      // The strict comparison in the loop keeps sets of equal priority in order of creation.
      // Adding priority 2 to sets with 1, 3 and 3 returns 2, and the two sets behind it move up by
      // one number.
      std::swap(group->sets[pos - 1], group->sets[pos]);
      --pos;
    }
    lp->sos_count = group->count;
    return pos + 1;
  });
}

// Answers from the column's flag without searching the sets, so it depends on append_SOS_rec and
// sos_refresh_flags keeping the flag current.
vbool VX_CALL is_SOS_var(model_rec* lp, int colnr) {
  VX_GUARD(lp, "is_SOS_var", VX_FALSE, {
    if (!lp) return VX_FALSE;
    if (colnr < 1 || colnr > lp->n_columns) {
      vx::report(lp, 3, "is_SOS_var: Column %d out of range\n", colnr);
      return VX_FALSE;
    }
    return (lp->column_flags && (lp->column_flags[colnr] & 4)) ? VX_TRUE : VX_FALSE;
  });
}
