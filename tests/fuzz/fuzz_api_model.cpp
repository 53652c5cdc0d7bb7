// Structure-aware libFuzzer harness: the input is a program of interface
// calls on one model, with indices that are often out of range and values
// that include infinities, NaN and extremes. Dense arrays are always sized
// for the model (the interface cannot check their length); indices, counts,
// types and modes are left to the fuzzer.
//
// Every solve runs under an abort callback that stops after a fixed number of
// polls and under a one-second time-out, so each input stays fast. When the
// model was built from well-scaled values only and a solve reports optimal,
// the point it hands back is checked: bounds, integrality and rows.
//
// The abort and message callbacks also try to change, re-solve or delete the
// model from inside the solve; each such call must be refused and leave the
// model as it was. The program ends with counts and sizes far beyond the
// model, which must be refused as well, and no NaN may have been stored.
// None of this reads the input, so a stored input means what it meant before.
//
//   build-fuzz/tests/fuzz/fuzz_api_model -max_total_time=1800 -close_fd_mask=3
//       -timeout=30 -rss_limit_mb=2048 corpus-api tests/fuzz/corpus_api
// VEXLIN_FUZZ_TRACE=1 prints the calls of a replayed input.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_input.hpp"
#include "vexlin.h"

namespace {

int polls = 0;
constexpr int kPollLimit = 4000;
int callbacks = 0;

struct shape {
  int rows, cols, nonzeros, lag_rows;
  bool operator==(const shape&) const = default;
};
shape shape_of(model_rec* m) { return {get_Nrows(m), get_Ncolumns(m), get_nonzeros(m), get_Lrows(m)}; }

// One of the calls a callback must not make, chosen by the callback count.
void reenter(model_rec* m) {
  const shape before = shape_of(m);
  double v[3] = {1, 2, 3};
  int idx[3] = {1, 2, 0};
  bool refused = true;
  switch (callbacks++ % 10) {
    case 0: refused = !add_constraintex(m, 2, v, idx, ROW_LE, 1); break;
    case 1: refused = !add_columnex(m, 1, v, idx + 2); break;
    case 2: refused = solve(m) == STATUS_RUNNING; break;
    case 3: delete_lp(m); break;  // must not free the record under the solve
    case 4: refused = !del_column(m, 1) || get_Ncolumns(m) == 0; break;
    case 5: refused = !del_constraint(m, 1) || get_Nrows(m) == 0; break;
    case 6: refused = !set_mat(m, 1, 1, 5) || get_Nrows(m) == 0 || get_Ncolumns(m) == 0; break;
    case 7: refused = !resize_lp(m, 0, 0); break;
    case 8: refused = !set_BFP(m, nullptr); break;
    case 9: default_basis(m); break;
  }
  if (!refused || !(shape_of(m) == before)) {
    std::fprintf(stderr, "a call from a callback was not refused (case %d)\n", (callbacks - 1) % 10);
    std::abort();
  }
}

int VX_CALL stop_after_limit(model_rec* m, void*) {
  if (polls % 97 == 0) reenter(m);
  return ++polls > kPollLimit ? 1 : 0;
}
void VX_CALL reenter_on_event(model_rec* m, void*, int) { reenter(m); }

// Calls whose counts or sizes no model can hold: refused, nothing changed.
void try_impossible_sizes(model_rec* m) {
  const shape before = shape_of(m);
  double v[2] = {1, 1};
  int idx[2] = {1, 1};
  const bool refused = !add_constraintex(m, 0x7fffffff, v, idx, ROW_LE, 1) &&
                       !add_columnex(m, 0x7fffffff, v, idx) && !resize_lp(m, 0x7fffffff, 0x7fffffff) &&
                       !set_obj_fnex(m, 0x7fffffff, v, idx) && !set_multiprice(m, 1 << 28);
  if (!refused || !(shape_of(m) == before)) {
    std::fprintf(stderr, "an impossible size was accepted\n");
    std::abort();
  }
}

// No setter may have stored a NaN.
void check_no_nan(model_rec* m) {
  for (int i = 0; i <= get_Nrows(m); ++i) {
    if (std::isnan(get_rh(m, i)) || (i > 0 && std::isnan(get_rh_range(m, i)))) std::abort();
    for (int j = 1; j <= get_Ncolumns(m) && !is_add_rowmode(m); ++j)
      if (!std::isfinite(get_mat(m, i, j))) {
        std::fprintf(stderr, "row %d column %d holds %g\n", i, j, get_mat(m, i, j));
        std::abort();
      }
  }
  for (int j = 1; j <= get_Ncolumns(m); ++j)
    if (std::isnan(get_lowbo(m, j)) || std::isnan(get_upbo(m, j))) std::abort();
}

FILE* null_stream() {
  static FILE* f = std::fopen("/dev/null", "w");
  return f;
}

struct Program {
  fuzz_input& in;
  model_rec* m;
  bool tame = true;  // only well-scaled values so far
  bool trace = std::getenv("VEXLIN_FUZZ_TRACE") != nullptr;  // print the program while replaying

  int rows() { return get_Nrows(m); }
  int cols() { return get_Ncolumns(m); }

  double value() {
    static const double nice[] = {0, 1, -1, 2, -2, 0.5, 3, -3, 10, -10, 100, 0.25, 7, -4};
    static const double wild[] = {1e30, -1e30, 1e15, -1e15, 1e-15, 1e-11, NAN, INFINITY, -INFINITY,
                                  1e300, -1e300, 5e-324, 1e29, -0.0};
    const uint8_t k = in.byte();
    if (k < 224) return nice[k % (sizeof nice / sizeof nice[0])];
    tame = false;
    if (k < 240) return wild[k % (sizeof wild / sizeof wild[0])];
    return in.take<double>();
  }
  // An index around the valid range 0..n: mostly valid, sometimes just
  // outside, sometimes far away.
  int index(int n) {
    const uint8_t k = in.byte();
    if (k < 200) return n >= 0 ? k % (n + 1) : 0;
    if (k < 230) return n + 1 + k % 3;
    if (k < 250) return -1 - k % 3;
    return in.take<int>();
  }
  int small_count(int n) {
    const uint8_t k = in.byte();
    if (k < 240) return k % (n + 2);
    return k < 248 ? -1 : 1000000;
  }
  std::vector<double> dense(int n) {
    std::vector<double> v(static_cast<size_t>(n) + 1);
    for (auto& x : v) x = value();
    return v;
  }
  // A sparse vector with a count that may lie about the arrays' length: the
  // arrays are padded to the count, so only the indices can be wrong.
  void sparse(int n, int& count, std::vector<double>& vals, std::vector<int>& idx) {
    count = small_count(n);
    const int len = count > 0 && count < 64 ? count : 0;
    vals.assign(static_cast<size_t>(len) + 1, 0.0);
    idx.assign(static_cast<size_t>(len) + 1, 0);
    for (int k = 0; k < len; ++k) {
      vals[k] = value();
      idx[k] = index(n);
    }
    if (count >= 64) count = len;  // the arrays really are that long
  }
  const char* name() {
    static const char* names[] = {"x", "R1", "C1", "", "a b", "very_long_name_that_goes_on_and_on_and_on_xx",
                                  "R2", "x", "1e5", "-"};
    return names[in.byte() % 10];
  }

  void check_point() {
    const int n = cols(), r = rows();
    std::vector<double> x(static_cast<size_t>(n) + 1, 0.0);
    if (!get_variables(m, x.data() + 1)) return;
    for (int j = 1; j <= n; ++j) {
      const double lo = get_lowbo(m, j), up = get_upbo(m, j), v = x[j];
      if (!std::isfinite(v)) {
        std::fprintf(stderr, "column %d = %g\n", j, v);
        std::abort();
      }
      const double tol = 1e-6 * (1 + std::fabs(v));
      if (is_semicont(m, j) && std::fabs(v) <= tol) continue;
      if (v < lo - tol || v > up + tol) {
        std::fprintf(stderr, "column %d = %g outside [%g, %g]\n", j, v, lo, up);
        std::abort();
      }
      if (is_int(m, j) && std::fabs(v - std::round(v)) > 1e-5) {
        std::fprintf(stderr, "integer column %d = %.12g\n", j, v);
        std::abort();
      }
    }
    for (int i = 1; i <= r; ++i) {
      double act = 0, scale = 1;
      for (int j = 1; j <= n; ++j) {
        const double a = get_mat(m, i, j);
        act += a * x[j];
        scale += std::fabs(a * x[j]);
      }
      const double rh = get_rh(m, i), range = get_rh_range(m, i), tol = 1e-6 * (scale + std::fabs(rh));
      const int type = get_constr_type(m, i);
      bool ok = true;
      if (type == ROW_LE) ok = act <= rh + tol && (range >= 1e30 || act >= rh - range - tol);
      if (type == ROW_GE) ok = act >= rh - tol && (range >= 1e30 || act <= rh + range + tol);
      if (type == ROW_EQ) ok = std::fabs(act - rh) <= tol;
      if (!ok) {
        std::fprintf(stderr, "row %d type %d: activity %.12g, rhs %g, range %g\n", i, type, act, rh, range);
        std::abort();
      }
    }
  }

  void do_solve() {
    polls = 0;
    const int status = solve(m);
    if (trace) std::fprintf(stderr, "solve -> %d (status %d)\n", status, get_status(m));
    if (status < STATUS_INVALID_INPUT || status > STATUS_BB_NO_FEASIBLE) {
      std::fprintf(stderr, "solve returned %d\n", status);
      std::abort();
    }
    // Read every result back whatever the status.
    const int r = rows(), n = cols();
    std::vector<double> a(static_cast<size_t>(r + n) + 2), b(a.size()), c(a.size()), d(a.size());
    (void)get_objective(m);
    (void)get_working_objective(m);
    get_variables(m, a.data());
    get_constraints(m, a.data());
    get_primal_solution(m, a.data());
    get_dual_solution(m, a.data());
    get_sensitivity_rhs(m, a.data(), b.data(), c.data());
    get_sensitivity_obj(m, a.data(), b.data());
    get_sensitivity_objex(m, a.data(), b.data(), c.data(), d.data());
    std::vector<double> lam(static_cast<size_t>(get_Lrows(m)) + 1);
    get_lambda(m, lam.data());
    double* p = nullptr;
    get_ptr_variables(m, &p);
    (void)get_var_primalresult(m, index(r + n));
    (void)get_var_dualresult(m, index(r + n));
    std::vector<int> basis(static_cast<size_t>(r + n) + 1);
    get_basis(m, basis.data(), in.flag());
    // (A model without matrix entries is not solved, yet solve returns 0.)
    if (tame && status == STATUS_OPTIMAL && get_status(m) == STATUS_OPTIMAL && get_Lrows(m) == 0) check_point();
  }

  void write_and_read_back() {
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    const int kind = in.byte() % 3;
    const bool ok = kind == 0 ? write_LP(m, out) : kind == 1 ? write_MPS(m, out) : write_freeMPS(m, out);
    std::fclose(out);
    if (ok && length > 0) {
      FILE* f = fmemopen(text, length, "r");
      model_rec* back = kind == 0 ? read_lp(f, 0, nullptr) : kind == 1 ? read_mps(f, 0) : read_freemps(f, 0);
      std::fclose(f);
      delete_lp(back);
    }
    std::free(text);
  }

  void step() {
    const int r = rows(), n = cols();
    int count = 0;
    std::vector<double> vals;
    std::vector<int> idx;
    const int op = in.in_range(0, 47);
    if (trace) std::fprintf(stderr, "step %d on %dx%d\n", op, r, n);
    switch (op) {
      case 0: sparse(n, count, vals, idx); add_constraintex(m, count, vals.data(), idx.data(), index(5), value()); break;
      case 1: { auto row = dense(n); add_constraint(m, row.data(), index(4), value()); break; }
      case 2: sparse(r, count, vals, idx); add_columnex(m, count, vals.data(), idx.data()); break;
      case 3: { auto col = dense(r); add_column(m, col.data()); break; }
      case 4: set_mat(m, index(r), index(n), value()); break;
      case 5: set_rh(m, index(r), value()); break;
      case 6: set_rh_range(m, index(r), value()); break;
      case 7: set_constr_type(m, index(r), index(5)); break;
      case 8: set_upbo(m, index(n), value()); break;
      case 9: set_lowbo(m, index(n), value()); break;
      case 10: { const int j = index(n); const double lo = value(); set_bounds(m, j, lo, value()); break; }
      case 11: set_free(m, index(n)); break;
      case 12: set_int(m, index(n), in.flag()); break;
      case 13: set_binary(m, index(n), in.flag()); break;
      case 14: set_semicont(m, index(n), in.flag()); break;
      case 15: set_obj(m, index(n), value()); break;
      case 16: sparse(n, count, vals, idx); set_obj_fnex(m, count, vals.data(), idx.data()); break;
      case 17: del_constraint(m, index(r)); break;
      case 18: del_column(m, index(n)); break;
      case 19: {
        const int k = small_count(n);
        std::vector<int> vars(static_cast<size_t>(k > 0 && k < 64 ? k : 0) + 1);
        std::vector<double> w(vars.size());
        for (size_t q = 0; q + 1 < vars.size(); ++q) { vars[q] = index(n); w[q] = value(); }
        add_SOS(m, name(), index(3), index(5), k > 0 && k < 64 ? k : 0, vars.data(),
                in.flag() ? w.data() : nullptr);
        break;
      }
      case 20: set_row_name(m, index(r), name()); break;
      case 21: set_col_name(m, index(n), name()); break;
      case 22: (void)get_nameindex(m, name(), in.flag()); break;
      case 23: set_sense(m, in.flag()); break;
      case 24: { auto row = dense(n); add_lag_con(m, row.data(), index(4), value()); break; }
      case 25: set_add_rowmode(m, in.flag()); break;
      case 26: resize_lp(m, in.in_range(-2, r + 4), in.in_range(-2, n + 4)); break;
      case 27: set_presolve(m, in.take<uint16_t>() & 0x1FF); break;
      case 28: set_scaling(m, in.take<uint16_t>() & 0x1FF); break;
      case 29: set_simplextype(m, index(11)); break;
      case 30: set_pivoting(m, in.take<uint16_t>() & 0x3FFF); break;
      case 31: set_bb_rule(m, in.take<uint16_t>() & 0x3FFF); break;
      case 32: set_bb_floorfirst(m, index(3)); break;
      case 33: set_improve(m, index(7)); break;
      case 34: set_anti_degen(m, in.byte()); break;
      case 35: set_bb_depthlimit(m, in.in_range(-60, 60)); break;
      case 36: {
        std::vector<int> basis(static_cast<size_t>(r + n) + 1);
        for (auto& b : basis) {
          const bool negative = in.flag();
          const int k = index(r + n);
          b = negative && k != INT_MIN ? -k : k;  // INT_MIN has no negative
        }
        set_basis(m, basis.data(), in.flag());
        break;
      }
      case 37: default_basis(m); break;
      case 38: reset_basis(m); break;
      case 39: { auto w = dense(n); set_var_weights(m, in.flag() ? w.data() + 1 : nullptr); break; }
      case 40: set_var_branch(m, index(n), index(4)); break;
      case 41: { auto x = dense(n); (void)is_feasible(m, x.data(), 1e-6); break; }
      case 42: { auto c = dense(r); (void)column_in_lp(m, c.data()); break; }
      case 43: unscale(m); break;
      case 44: {
        const int k = in.in_range(-1, 4);
        std::vector<int> starts(static_cast<size_t>(k > 0 ? k : 0) + 2);
        for (auto& s : starts) s = index(in.flag() ? r : n);
        set_partialprice(m, k, in.flag() ? starts.data() : nullptr, in.flag());
        break;
      }
      case 45: {
        auto row = dense(n);
        set_row(m, index(r), row.data());
        break;
      }
      case 46: {
        auto col = dense(r);
        set_column(m, index(n), col.data());
        break;
      }
      case 47: {
        switch (in.byte() % 6) {
          case 0: print_lp(m); break;
          case 1: print_solution(m, index(4)); break;
          case 2: print_duals(m); break;
          case 3: print_constraints(m, index(4)); break;
          case 4: write_and_read_back(); break;
          case 5: print_scales(m); break;
        }
        break;
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_input in(data, size);
  model_rec* m = make_lp(in.in_range(0, 6), in.in_range(0, 6));
  if (!m) std::abort();
  set_verbose(m, in.in_range(0, 5) == 5 ? 5 : 1);
  set_outputstream(m, null_stream());
  put_abortfunc(m, stop_after_limit, nullptr);
  put_msgfunc(m, reenter_on_event, nullptr, EVT_PRESOLVE_DONE | EVT_PHASE1_DONE | EVT_FIRST_INTEGER | EVT_BETTER_INTEGER);
  set_timeout(m, 1);
  Program p{in, m};
  int steps = 0, solves = 0;
  while (in.remaining_bytes() > 0 && steps++ < 200) {
    if (in.byte() < 16 && solves < 4) {
      ++solves;
      p.do_solve();
    } else {
      p.step();
    }
  }
  if (solves < 4) p.do_solve();
  try_impossible_sizes(m);
  check_no_nan(m);
  delete_lp(m);
  return 0;
}
