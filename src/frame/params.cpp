// Parameter setters, getters and tests.
#include "frame/params.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/guard.hpp"
#include "frame/limits.hpp"
#include "frame/report.hpp"

namespace vx {

// Both parameter lists are expanded here with macros that keep only the field and its default.
// VX_PLAIN_PARAMS is expanded again below to define the setters and getters, so one entry there
// supplies the default and both functions.
void set_param_defaults(model_rec* model) {
#define VX_DEFAULT_PLAIN(field, type, def, setter, getter) \
  model->field = static_cast<decltype(model->field)>(def);
// Entries of this list name no setter or getter, so their access functions are written by hand.
#define VX_DEFAULT_SPECIAL(field, def) model->field = static_cast<decltype(model->field)>(def);
  VX_PLAIN_PARAMS(VX_DEFAULT_PLAIN)
  VX_SPECIAL_PARAMS(VX_DEFAULT_SPECIAL)
#undef VX_DEFAULT_PLAIN
#undef VX_DEFAULT_SPECIAL
}

// Takes the address of the owning pointer so that it can be nulled. A repeated call, or one on a
// side without blocks, therefore does nothing.
void free_partial_blocks(partial_blocks** blocks) {
  if (!blocks || !*blocks) return;
  std::free((*blocks)->starts);
  std::free((*blocks)->saved_starts);
  std::free(*blocks);
  *blocks = nullptr;
}

// Leaves the pointer null, which get_multiprice reports as 0.
void free_multiprice(model_rec* model) {
  if (!model->multiprice) return;
  std::free(model->multiprice->candidates);
  std::free(model->multiprice);
  model->multiprice = nullptr;
}

}  // namespace vx

// ---- plain settings ----

#define VX_DEFINE_PLAIN(field, type, def, setter, getter)                          \
  void VX_CALL setter(model_rec* lp, type value) {                                 \
    VX_REFUSE_REENTRY(lp, #setter, );                                              \
    if (lp) lp->field = static_cast<decltype(lp->field)>(value);                   \
  }                                                                                \
  type VX_CALL getter(model_rec* lp) { return lp ? static_cast<type>(lp->field) : type(0); }
// Each entry becomes a setter that stores the value without a range check and a getter that gives
// zero for a null model. A setting that needs checking or has side effects needs a handwritten
// function instead.
VX_PLAIN_PARAMS(VX_DEFINE_PLAIN)
#undef VX_DEFINE_PLAIN

// ---- settings that do more than store ----

void VX_CALL set_infinite(model_rec* lp, double infinity) {
  if (!lp) return;
  VX_REFUSE_REENTRY(lp, "set_infinite", );
  // A NaN infinity would make every comparison in is_infinite false, so it is refused before
  // anything changes.
  if (std::isnan(infinity)) {
    vx::report(lp, VERB_NOTICE, "set_infinite: Invalid value %g\n", infinity);
    return;
  }
  // Bounds and limits that mean "infinite" are recognised by exact equality with the old value, so
  // it is kept before the field is overwritten.
  const double old_inf = lp->infinity_value;
  infinity = std::fabs(infinity);
  // These two limits follow only while they still hold the old infinity. Going from 1e30 to 1e20
  // turns a break_value of -1e30 into -1e20, but one of -500 stays.
  if (lp->objective_bound == old_inf) lp->objective_bound = infinity;
  if (lp->break_value == -old_inf) lp->break_value = -infinity;
  // Only +infinity moves: bounds at -infinity keep their stored value.
  if (lp->orig_upbo && lp->orig_lowbo) {
    // Runs over rows as well as columns, because a row's range width in orig_upbo can be infinite
    // too.
    for (int i = 0; i <= lp->n_total; i++) {
      if (lp->orig_upbo[i] == old_inf) lp->orig_upbo[i] = infinity;
      if (lp->orig_lowbo[i] == old_inf) lp->orig_lowbo[i] = infinity;
    }
  }
  lp->infinity_value = infinity;
}

double VX_CALL get_infinite(model_rec* lp) { return lp ? lp->infinity_value : 0; }

// The sign is ignored and larger magnitudes count: with infinity at 1e30, both -1e30 and 1e31 are
// infinite, while 9e29 is not.
vbool VX_CALL is_infinite(model_rec* lp, double value) {
  return lp && std::fabs(value) >= lp->infinity_value ? VX_TRUE : VX_FALSE;
}

void VX_CALL set_mip_gap(model_rec* lp, vbool absolute, double mip_gap) {
  if (!lp) return;
  VX_REFUSE_REENTRY(lp, "set_mip_gap", );
  if (absolute)
    lp->mip_gap_abs = mip_gap;
  else
    lp->mip_gap_rel = mip_gap;
}

double VX_CALL get_mip_gap(model_rec* lp, vbool absolute) {
  if (!lp) return 0;
  return absolute ? lp->mip_gap_abs : lp->mip_gap_rel;
}

void VX_CALL set_scalelimit(model_rec* lp, double scalelimit) {
  VX_REFUSE_REENTRY(lp, "set_scalelimit", );
  if (lp) lp->scale_limit = std::fabs(scalelimit);
}
double VX_CALL get_scalelimit(model_rec* lp) { return lp ? lp->scale_limit : 0; }

// The low three bits of scale_mode are compared as one number, not as flags. A mode of 68 has type
// 4, since 68 & 7 is 4.
vbool VX_CALL is_scaletype(model_rec* lp, int scaletype) {
  return lp && (lp->scale_mode & 7) == scaletype ? VX_TRUE : VX_FALSE;
}
// One shared bit is enough, and a testmask of 0 gives false.
vbool VX_CALL is_scalemode(model_rec* lp, int testmask) {
  return lp && (lp->scale_mode & testmask) != 0 ? VX_TRUE : VX_FALSE;
}
vbool VX_CALL is_integerscaling(model_rec* lp) { return is_scalemode(lp, SCL_INTEGER_COLUMNS); }

void VX_CALL set_negrange(model_rec* lp, double negrange) {
  VX_REFUSE_REENTRY(lp, "set_negrange", );
  // A positive value is stored as 0, so the field is never above zero: -1e-6 is kept, 0.5 becomes
  // 0.
  if (lp) lp->neg_range = negrange <= 0 ? negrange : 0;
}
double VX_CALL get_negrange(model_rec* lp) { return lp ? lp->neg_range : 0; }

void VX_CALL set_preferdual(model_rec* lp, vbool dodual) {
  VX_REFUSE_REENTRY(lp, "set_preferdual", );
  // Only the lowest bit of dodual counts, so an even nonzero value selects SPX_PP.
  if (lp) lp->simplex_mode = (dodual & 1) ? SPX_DD : SPX_PP;
}

// The rule is the remainder of pivot_mode by 4; the flags that is_piv_mode tests lie above it.
vbool VX_CALL is_piv_rule(model_rec* lp, int rule) {
  return lp && lp->pivot_mode % 4 == rule ? VX_TRUE : VX_FALSE;
}
vbool VX_CALL is_piv_mode(model_rec* lp, int testmask) {
  // The mask 0x3FFC covers bits 2 to 13. A testmask with none of them gives false, so a rule
  // number alone is not taken for a mode flag.
  return lp && (testmask & 0x3FFC) != 0 && (testmask & lp->pivot_mode) != 0 ? VX_TRUE : VX_FALSE;
}

vbool VX_CALL is_anti_degen(model_rec* lp, int testmask) {
  if (!lp) return VX_FALSE;
  // The equality test is what makes a testmask of 0 useful: no bit can match it, so it is true
  // exactly when no mode is set.
  return lp->anti_degen_mode == testmask || (lp->anti_degen_mode & testmask) != 0 ? VX_TRUE : VX_FALSE;
}
vbool VX_CALL is_presolve(model_rec* lp, int testmask) {
  if (!lp) return VX_FALSE;
  return lp->presolve_mode == testmask || (lp->presolve_mode & testmask) != 0 ? VX_TRUE : VX_FALSE;
}

void VX_CALL set_maxpivot(model_rec* lp, int max_num_inv) {
  VX_REFUSE_REENTRY(lp, "set_maxpivot", );
  // The factorization keeps room for this many updates beyond the rows.
  if (lp && max_num_inv > vx::max_buffer_setting) {
    // The earlier refactor_limit stays in force after a refusal.
    vx::report(lp, VERB_NOTICE, "set_maxpivot: Invalid value %d (at most %d)\n", max_num_inv, vx::max_buffer_setting);
    return;
  }
  if (lp) lp->refactor_limit = max_num_inv;
}

// Bound flips are counted separately and are not part of this sum.
long long VX_CALL get_total_iter(model_rec* lp) { return lp ? lp->iter_count + lp->total_iter : 0; }
long long VX_CALL get_total_nodes(model_rec* lp) { return lp ? lp->bb_node_count : 0; }
int VX_CALL get_max_level(model_rec* lp) { return lp ? lp->bb_max_depth : 0; }

// ---- per-column branching direction ----

vbool VX_CALL set_var_branch(model_rec* lp, int colnr, int branch_mode) {
  if (!lp) return VX_FALSE;
  VX_REFUSE_REENTRY(lp, "set_var_branch", VX_FALSE);
  if (colnr < 1 || colnr > lp->n_columns) {
    vx::report(lp, VERB_NOTICE, "set_var_branch: Column %d out of range\n", colnr);
    return VX_FALSE;
  }
  // The array is created on the first setting that differs from the default. Until then a null
  // pointer means that every column uses the default, so storing the default needs no memory.
  if (!lp->branch_modes) {
    if (branch_mode == DIR_USE_DEFAULT) return VX_TRUE;
    // One spare entry beyond the capacity, like the other per-column arrays.
    int n = lp->column_capacity + 1;
    lp->branch_modes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n)));
    if (!lp->branch_modes) {
      vx::report(lp, VERB_ERROR, "alloc of %d bytes failed\n", n);
      return VX_FALSE;
    }
    // Fills the spare slots as well, since malloc leaves them undefined and get_var_branch would
    // read garbage as a direction.
    std::memset(lp->branch_modes, DIR_USE_DEFAULT, static_cast<size_t>(n));
  }
  // Slots count from 0 although columns count from 1: column 1 is in slot 0.
  lp->branch_modes[colnr - 1] = static_cast<unsigned char>(branch_mode);
  return VX_TRUE;
}

int VX_CALL get_var_branch(model_rec* lp, int colnr) {
  if (!lp) return DIR_FLOOR_FIRST;
  if (colnr < 1 || colnr > lp->n_columns) {
    vx::report(lp, VERB_NOTICE, "get_var_branch: Column %d out of range\n", colnr);
    return lp->branch_floor_default;
  }
  // DIR_USE_DEFAULT is resolved here, so the caller gets the model's default direction instead of
  // the marker.
  if (!lp->branch_modes || lp->branch_modes[colnr - 1] == DIR_USE_DEFAULT) return lp->branch_floor_default;
  return lp->branch_modes[colnr - 1];
}

// ---- multiple pricing ----

vbool VX_CALL set_multiprice(model_rec* lp, int multiblockdiv) {
  if (!lp) return VX_FALSE;
  VX_REFUSE_REENTRY(lp, "set_multiprice", VX_FALSE);
  // Compares the raw argument, so the same size keeps the current record, but 0 against a stored 1
  // goes on and drops it.
  if (multiblockdiv == lp->multiprice_size) return VX_TRUE;
  // Pricing keeps at most as many candidates as the model has variables;
  // a block beyond any model is a caller's mistake.
  if (multiblockdiv > vx::max_buffer_setting) {
    vx::report(lp, VERB_NOTICE, "set_multiprice: Invalid block size %d (at most %d)\n", multiblockdiv,
               vx::max_buffer_setting);
    return VX_FALSE;
  }
  lp->multiprice_size = multiblockdiv <= 0 ? 1 : multiblockdiv;
  // The record belongs to the old size. Once it is dropped, get_multiprice gives 0 until a new one
  // holds candidates.
  vx::free_multiprice(lp);
  return VX_TRUE;
}

int VX_CALL get_multiprice(model_rec* lp, vbool getabssize) {
  if (!lp || !lp->multiprice || lp->multiprice->used == 0) return 0;
  return getabssize ? lp->multiprice->effective_size : lp->multiprice_size;
}

// ---- partial pricing ----

vbool VX_CALL set_partialprice(model_rec* lp, int blockcount, const int* blockstart, vbool isrow) {
  // Collects the starts in 1..n, moves them to variable numbering and closes them with an end mark
  // one past the last member. With 3 rows and 5 columns, column starts 1 and 3 become 0, 1, 4, 6,
  // 9: entry 0 is filler, block 1 is the rows 1..3, block 2 is 4..5, block 3 is 6..8 and 9 is the
  // end mark. The old blocks are freed only when the new record is complete, so a failure leaves
  // the earlier setting in place.
  VX_GUARD(lp, "set_partialprice", VX_FALSE, {
    if (!lp) return VX_FALSE;
    vx::partial_blocks** slot = isrow ? &lp->partial_rows : &lp->partial_cols;
    const int n = isrow ? lp->n_rows : lp->n_columns;
    // Column blocks live in variable numbering behind one block of the rows.
    const int offset = isrow ? 0 : lp->n_rows;
    const int lead = isrow ? 0 : 1;

    if (blockcount == 1 || n == 0) {
      vx::free_partial_blocks(slot);
      return VX_TRUE;
    }
    // Given starts rise strictly within 1..n: more of them than members
    // cannot be right, and must not be read that far.
    if (blockcount > n && blockstart) {
      vx::report(lp, VERB_NOTICE, "set_partialprice: Invalid count %d\n", blockcount);
      return VX_FALSE;
    }
    if (blockcount > 1 && blockstart) {
      // Starts must rise strictly and stay within 1..n, or the blocks would
      // overlap or leave the range that pricing walks.
      for (int b = 0; b < blockcount; b++) {
        // The test for b == 0 must come before the look at the previous start, which the first
        // block lacks. With n = 5, starts 1, 3, 3 are refused at block 3.
        bool ok = blockstart[b] >= 1 && blockstart[b] <= n && (b == 0 || blockstart[b] > blockstart[b - 1]);
        if (!ok) {
          vx::report(lp, VERB_NOTICE, "set_partialprice: Invalid block start %d at block %d\n", blockstart[b],
                     b + 1);
          return VX_FALSE;
        }
      }
    }

    int count;
    int* caller_starts = static_cast<int*>(std::malloc(sizeof(int) * (static_cast<size_t>(n) + 1)));
    if (!caller_starts) {
      vx::report(lp, VERB_ERROR, "alloc of %d bytes failed\n", static_cast<int>(sizeof(int) * (n + 1)));
      return VX_FALSE;
    }
    if (blockcount > 1 && blockstart) {
      count = blockcount;
      for (int b = 0; b < count; b++) caller_starts[b] = blockstart[b];
    } else {
      // Reached when no starts are given or the count is below 1. In the second case the count is
      // chosen from n: 25 members give 3 blocks, 100 or more give 10.
      int want = blockcount > 1 ? blockcount : (n >= 100 ? 10 : n / 10 + 1);
      // Also keeps the sum in the next line within int when the caller passes a huge count without
      // starts.
      if (want > n) want = n;
      // Rounding up means there are never more blocks than wanted, though there may be fewer: 9
      // members in 6 blocks get size 2 and starts 1, 3, 5, 7, 9, which is five blocks.
      int size = (n + want - 1) / want;
      // Equal blocks; a trailing empty block is merged away by stopping at n.
      count = 0;
      for (int s = 1; s <= n; s += size) caller_starts[count++] = s;
    }

    int total = count + lead;
    auto* pb = static_cast<vx::partial_blocks*>(std::calloc(1, sizeof(vx::partial_blocks)));
    int* starts = static_cast<int*>(std::malloc(sizeof(int) * (static_cast<size_t>(total) + 2)));
    int* saved = static_cast<int*>(std::malloc(sizeof(int) * (static_cast<size_t>(total) + 2)));
    if (!pb || !starts || !saved) {
      vx::report(lp, VERB_ERROR, "alloc of %d bytes failed\n", static_cast<int>(sizeof(int) * (total + 2)));
      // Some of these may be null, which free accepts.
      std::free(pb);
      std::free(starts);
      std::free(saved);
      std::free(caller_starts);
      return VX_FALSE;
    }
    starts[0] = 0;
    if (lead) starts[1] = 1;
    for (int b = 0; b < count; b++) starts[lead + 1 + b] = caller_starts[b] + offset;
    starts[total + 1] = offset + n + 1;
    std::memcpy(saved, starts, sizeof(int) * (static_cast<size_t>(total) + 2));
    std::free(caller_starts);

    pb->block_count = total;
    pb->current_block = 1;
    pb->starts = starts;
    pb->saved_starts = saved;
    vx::free_partial_blocks(slot);
    *slot = pb;
    return VX_TRUE;
  });
}

// Reverses the numbering of set_partialprice: the leading row block is left out and the row count
// subtracted, so column starts come back in 1..n. A first call with a null blockstart tells how
// many entries the array needs.
void VX_CALL get_partialprice(model_rec* lp, int* blockcount, int* blockstart, vbool isrow) {
  if (!lp) return;
  const vx::partial_blocks* pb = isrow ? lp->partial_rows : lp->partial_cols;
  if (!pb) {
    // One block is the same as no blocks (set_partialprice(.., 1, ..) removes them).
    if (blockcount) *blockcount = 1;
    // Even without blocks one entry is written, so a non-null array must have room for it.
    if (blockstart) blockstart[0] = 1;
    return;
  }
  const int lead = isrow ? 0 : 1;
  const int offset = isrow ? 0 : lp->n_rows;
  const int count = pb->block_count - lead;
  if (blockcount) *blockcount = count;
  if (blockstart)
    for (int b = 0; b < count; b++) blockstart[b] = pb->starts[lead + 1 + b] - offset;
}

// ---- LP method (interior point) ----

vbool VX_CALL vx_set_lp_method(model_rec* lp, int method) {
  if (!lp) return VX_FALSE;
  VX_REFUSE_REENTRY(lp, "vx_set_lp_method", VX_FALSE);
  if (method != VX_LP_SIMPLEX && method != VX_LP_BARRIER && method != VX_LP_AUTO) {
    vx::report(lp, VERB_NOTICE, "vx_set_lp_method: Invalid method %d\n", method);
    return VX_FALSE;
  }
  lp->lp_method = method;
  return VX_TRUE;
}

int VX_CALL vx_get_lp_method(model_rec* lp) { return lp ? lp->lp_method : VX_LP_SIMPLEX; }

vbool VX_CALL vx_set_barrier_threads(model_rec* lp, int threads) {
  if (!lp) return VX_FALSE;
  VX_REFUSE_REENTRY(lp, "vx_set_barrier_threads", VX_FALSE);
  if (threads < 0) {
    vx::report(lp, VERB_NOTICE, "vx_set_barrier_threads: Invalid thread count %d\n", threads);
    return VX_FALSE;
  }
  // The stored form differs from the caller's: 1 is stored as 0, 0 as -1, and 4 stays 4. The
  // getter maps them back.
  lp->barrier_threads = threads == 1 ? 0 : threads == 0 ? -1 : threads;
  return VX_TRUE;
}

int VX_CALL vx_get_barrier_threads(model_rec* lp) {
  if (!lp) return 1;
  return lp->barrier_threads == 0 ? 1 : lp->barrier_threads < 0 ? 0 : lp->barrier_threads;
}

vbool VX_CALL vx_set_barrier_crossover(model_rec* lp, vbool crossover) {
  if (!lp) return VX_FALSE;
  VX_REFUSE_REENTRY(lp, "vx_set_barrier_crossover", VX_FALSE);
  // The flag is stored inverted, so a cleared field means that crossover is on.
  lp->barrier_no_crossover = crossover ? VX_FALSE : VX_TRUE;
  return VX_TRUE;
}

vbool VX_CALL vx_get_barrier_crossover(model_rec* lp) { return lp && lp->barrier_no_crossover ? VX_FALSE : VX_TRUE; }

vbool VX_CALL vx_get_barrier_residuals(model_rec* lp, double* primal, double* dual, double* gap) {
  if (!lp) return VX_FALSE;
  // Without a measured barrier point the outputs are left untouched, so the caller must check the
  // result before reading them.
  if (!lp->barrier_measured) {
    vx::report(lp, VERB_INFO, "vx_get_barrier_residuals: The last solve took no barrier point\n");
    return VX_FALSE;
  }
  if (primal) *primal = lp->barrier_primal_inf;
  if (dual) *dual = lp->barrier_dual_inf;
  if (gap) *gap = lp->barrier_gap;
  return VX_TRUE;
}
