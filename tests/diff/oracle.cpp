#include "diff/oracle.hpp"

#include <glpk.h>
#include <gmpxx.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace diff {

namespace {
int g_disagreements = 0;
}

int oracle_disagreements() { return g_disagreements; }

const char* verdict_name(int v) {
  static const char* const names[] = {"OPTIMAL", "INFEASIBLE", "UNBOUNDED", "UNKNOWN"};
  return v >= 0 && v <= 3 ? names[v] : "?";
}

namespace {

// GLPK stops the process on an internal error unless a hook leaves by
// longjmp; its environment is then freed (with every problem in it) and
// the answer is unknown. Problems of a freed environment are not deleted.
jmp_buf g_glpk_error;
unsigned g_epoch = 0;

void on_glpk_error(void*) { longjmp(g_glpk_error, 1); }

class glp_ptr {
 public:
  explicit glp_ptr(glp_prob* p) : p_(p), epoch_(g_epoch) {}
  glp_ptr(glp_ptr&& o) noexcept : p_(o.p_), epoch_(o.epoch_) { o.p_ = nullptr; }
  glp_ptr(const glp_ptr&) = delete;
  glp_ptr& operator=(const glp_ptr&) = delete;
  ~glp_ptr() {
    if (p_ && epoch_ == g_epoch) glp_delete_prob(p_);
  }
  glp_prob* get() const { return p_; }

 private:
  glp_prob* p_;
  unsigned epoch_;
};

// Runs f under the error hook; false when GLPK failed inside.
template <class F>
bool guarded(F f) {
  if (setjmp(g_glpk_error)) {
    glp_error_hook(nullptr, nullptr);
    glp_free_env();
    ++g_epoch;
    return false;
  }
  glp_error_hook(on_glpk_error, nullptr);
  f();
  glp_error_hook(nullptr, nullptr);
  return true;
}

int bound_type(double lo, double up) {
  if (lo <= -kInf && up >= kInf) return GLP_FR;
  if (up >= kInf) return GLP_LO;
  if (lo <= -kInf) return GLP_UP;
  return lo == up ? GLP_FX : GLP_DB;
}

struct bounds {
  double lo, up;
};

// The model with the given column domains; integer columns stay integer
// unless `relax` is set.
glp_ptr build(const model& md, const std::vector<bounds>& dom, bool relax, bool zero_objective) {
  const int m = md.m(), n = md.n();
  glp_ptr p(glp_create_prob());
  glp_set_obj_dir(p.get(), md.maximise ? GLP_MAX : GLP_MIN);
  if (m > 0) glp_add_rows(p.get(), m);
  glp_add_cols(p.get(), n);
  std::vector<int> ia(1), ja(1);
  std::vector<double> ar(1);
  for (int i = 1; i <= m; ++i) {
    const row& r = md.rows[i];
    glp_set_row_name(p.get(), i, ("R" + std::to_string(i)).c_str());
    glp_set_row_bnds(p.get(), i, bound_type(r.lo, r.hi), r.lo > -kInf ? r.lo : 0, r.hi < kInf ? r.hi : 0);
    for (int j = 1; j <= n; ++j)
      if (md.a[i][j] != 0) {
        ia.push_back(i);
        ja.push_back(j);
        ar.push_back(md.a[i][j]);
      }
  }
  if (!zero_objective) glp_set_obj_coef(p.get(), 0, md.constant);
  for (int j = 1; j <= n; ++j) {
    const bounds& b = dom[static_cast<size_t>(j)];
    glp_set_col_name(p.get(), j, ("C" + std::to_string(j)).c_str());
    glp_set_col_bnds(p.get(), j, bound_type(b.lo, b.up), b.lo > -kInf ? b.lo : 0, b.up < kInf ? b.up : 0);
    if (!zero_objective) glp_set_obj_coef(p.get(), j, md.obj[j]);
    if (md.cols[j].integer && !relax) glp_set_col_kind(p.get(), j, GLP_IV);
  }
  if (ia.size() > 1) glp_load_matrix(p.get(), static_cast<int>(ia.size()) - 1, ia.data(), ja.data(), ar.data());
  return p;
}

// The largest bound violation of a point, relative to max(1, |bound|).
double max_violation(glp_prob* p, const std::vector<double>& x) {
  const int m = glp_get_num_rows(p), n = glp_get_num_cols(p);
  double worst = 0;
  auto check = [&](double v, int type, double lo, double up) {
    if (type == GLP_LO || type == GLP_DB || type == GLP_FX) worst = std::max(worst, (lo - v) / std::max(1.0, std::fabs(lo)));
    if (type == GLP_UP || type == GLP_DB || type == GLP_FX) worst = std::max(worst, (v - up) / std::max(1.0, std::fabs(up)));
  };
  std::vector<int> ind(static_cast<size_t>(n) + 1);
  std::vector<double> val(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= m; ++i) {
    const int len = glp_get_mat_row(p, i, ind.data(), val.data());
    double act = 0;
    for (int k = 1; k <= len; ++k) act += val[static_cast<size_t>(k)] * x[static_cast<size_t>(ind[static_cast<size_t>(k)])];
    check(act, glp_get_row_type(p, i), glp_get_row_lb(p, i), glp_get_row_ub(p, i));
  }
  for (int j = 1; j <= n; ++j)
    check(x[static_cast<size_t>(j)], glp_get_col_type(p, j), glp_get_col_lb(p, j), glp_get_col_ub(p, j));
  return worst;
}

std::vector<double> column_values(glp_prob* p) {
  std::vector<double> x(static_cast<size_t>(glp_get_num_cols(p)) + 1, 0.0);
  for (int j = 1; j <= glp_get_num_cols(p); ++j) x[static_cast<size_t>(j)] = glp_get_col_prim(p, j);
  return x;
}

// Exact check of GLPK's final basis in rational arithmetic (the doubles
// are dyadic rationals, taken as they are): the basic values from the
// nonbasic ones, their bounds, the duals and the signs of the reduced
// costs. True with the exact optimum in *objective when the basis is
// optimal for the model as given.
bool verify_basis(glp_prob* p, double* objective) {
  const int m = glp_get_num_rows(p), n = glp_get_num_cols(p), total = m + n;
  // Variables 1..m are the rows (r_i = a_i.x), m+1..m+n the columns.
  auto type = [&](int k) { return k <= m ? glp_get_row_type(p, k) : glp_get_col_type(p, k - m); };
  auto lb = [&](int k) { return k <= m ? glp_get_row_lb(p, k) : glp_get_col_lb(p, k - m); };
  auto ub = [&](int k) { return k <= m ? glp_get_row_ub(p, k) : glp_get_col_ub(p, k - m); };
  auto stat = [&](int k) { return k <= m ? glp_get_row_stat(p, k) : glp_get_col_stat(p, k - m); };
  // Column k of [I, -A] as a dense vector over the rows.
  std::vector<std::vector<mpq_class>> col(static_cast<size_t>(total) + 1, std::vector<mpq_class>(static_cast<size_t>(m) + 1));
  std::vector<int> ind(static_cast<size_t>(m) + 1);
  std::vector<double> val(static_cast<size_t>(m) + 1);
  for (int i = 1; i <= m; ++i) col[static_cast<size_t>(i)][static_cast<size_t>(i)] = 1;
  for (int j = 1; j <= n; ++j) {
    const int len = glp_get_mat_col(p, j, ind.data(), val.data());
    for (int k = 1; k <= len; ++k) col[static_cast<size_t>(m + j)][static_cast<size_t>(ind[static_cast<size_t>(k)])] = -mpq_class(val[static_cast<size_t>(k)]);
  }
  std::vector<int> basic;
  std::vector<mpq_class> x(static_cast<size_t>(total) + 1);
  for (int k = 1; k <= total; ++k) {
    switch (stat(k)) {
      case GLP_BS: basic.push_back(k); break;
      case GLP_NL: case GLP_NS: x[static_cast<size_t>(k)] = lb(k); break;
      case GLP_NU: x[static_cast<size_t>(k)] = ub(k); break;
      default: x[static_cast<size_t>(k)] = 0; break;
    }
  }
  if (static_cast<int>(basic.size()) != m) return false;
  // Gaussian elimination on B x_B = -N x_N and B' y = c_B together.
  const size_t um = static_cast<size_t>(m);
  std::vector<std::vector<mpq_class>> b(um, std::vector<mpq_class>(um)), bt(um, std::vector<mpq_class>(um));
  std::vector<mpq_class> rhs(um), cb(um);
  auto cost = [&](int k) { return k <= m ? mpq_class(0) : mpq_class(glp_get_obj_coef(p, k - m)); };
  for (size_t i = 0; i < um; ++i)
    for (size_t q = 0; q < um; ++q) {
      b[i][q] = col[static_cast<size_t>(basic[q])][i + 1];
      bt[q][i] = b[i][q];
    }
  for (int k = 1; k <= total; ++k)
    if (stat(k) != GLP_BS && x[static_cast<size_t>(k)] != 0)
      for (size_t i = 0; i < um; ++i) rhs[i] -= col[static_cast<size_t>(k)][i + 1] * x[static_cast<size_t>(k)];
  for (size_t q = 0; q < um; ++q) cb[q] = cost(basic[q]);
  auto solve = [&](std::vector<std::vector<mpq_class>> a, std::vector<mpq_class> r, std::vector<mpq_class>* out) {
    for (size_t c = 0; c < um; ++c) {
      size_t piv = c;
      while (piv < um && a[piv][c] == 0) ++piv;
      if (piv == um) return false;  // singular
      std::swap(a[piv], a[c]);
      std::swap(r[piv], r[c]);
      for (size_t i = 0; i < um; ++i) {
        if (i == c || a[i][c] == 0) continue;
        const mpq_class f = a[i][c] / a[c][c];
        for (size_t q = c; q < um; ++q) a[i][q] -= f * a[c][q];
        r[i] -= f * r[c];
      }
    }
    out->resize(um);
    for (size_t i = 0; i < um; ++i) (*out)[i] = r[i] / a[i][i];
    return true;
  };
  std::vector<mpq_class> xb, y;
  if (!solve(b, rhs, &xb) || !solve(bt, cb, &y)) return false;
  for (size_t q = 0; q < um; ++q) {
    const int k = basic[q], t = type(k);
    x[static_cast<size_t>(k)] = xb[q];
    if ((t == GLP_LO || t == GLP_DB || t == GLP_FX) && xb[q] < mpq_class(lb(k))) return false;
    if ((t == GLP_UP || t == GLP_DB || t == GLP_FX) && xb[q] > mpq_class(ub(k))) return false;
  }
  const int sense = glp_get_obj_dir(p) == GLP_MAX ? -1 : 1;
  for (int k = 1; k <= total; ++k) {
    const int s = stat(k);
    if (s == GLP_BS || s == GLP_NS) continue;
    mpq_class d = cost(k);
    for (size_t i = 0; i < um; ++i) d -= col[static_cast<size_t>(k)][i + 1] * y[i];
    d *= sense;
    if ((s == GLP_NL && d < 0) || (s == GLP_NU && d > 0) || (s == GLP_NF && d != 0)) return false;
  }
  mpq_class z = glp_get_obj_coef(p, 0);
  for (int j = 1; j <= n; ++j) z += mpq_class(glp_get_obj_coef(p, j)) * x[static_cast<size_t>(m + j)];
  *objective = z.get_d();
  return true;
}

// One simplex run of GLPK on p from the standard basis.
int simplex_status(glp_prob* p, bool exact, double* objective) {
  glp_smcp parm;
  glp_init_smcp(&parm);
  parm.msg_lev = GLP_MSG_OFF;
  // GLPK's floating-point simplex has cycled for ever on a ten-row model
  // (lp seed 33320): past the limit the oracle has no answer.
  parm.tm_lim = 20000;
  int ret = -1;
  if (!guarded([&] {
        glp_std_basis(p);
        ret = exact ? glp_exact(p, &parm) : glp_simplex(p, &parm);
      }) ||
      ret != 0)
    return V_UNKNOWN;
  *objective = glp_get_obj_val(p);
  switch (glp_get_status(p)) {
    case GLP_OPT: return V_OPTIMAL;
    case GLP_NOFEAS: return V_INFEASIBLE;
    case GLP_UNBND: return V_UNBOUNDED;
    default: return V_UNKNOWN;
  }
}

// The exact simplex, held against the floating-point one: GLPK's exact
// simplex has called feasible models infeasible (its phase 1 ending with a
// sum of infeasibilities of 3e-7), as its rational data are only close to
// the doubles given. Where they differ, a basis that checks out exactly
// settles it, an exact optimum whose point holds within 1e-12 wins over a
// floating-point infeasible; otherwise there is no answer. The floating-point
// basis is left in p for the search.
oracle_answer exact_lp(glp_prob* p) {
  oracle_answer a;
  double ze = 0, zf = 0;
  const int e = simplex_status(p, true, &ze);
  const std::vector<double> xe = column_values(p);
  // The exact simplex's own basis, checked on the doubles as given: where it
  // holds, it settles the answer (its point, with large values, can show
  // more round-off in doubles than a worse point of the floating-point run).
  double exact = 0;
  const bool e_verified = e == V_OPTIMAL && verify_basis(p, &exact);
  const int f = simplex_status(p, false, &zf);
  if (e_verified) {
    if (f != V_OPTIMAL) ++g_disagreements;
    a.verdict = V_OPTIMAL;
    a.objective = exact;
    return a;
  }
  if (f == V_OPTIMAL && verify_basis(p, &exact)) {
    // The floating-point optimal basis checks out exactly: that settles it.
    if (e != V_OPTIMAL) ++g_disagreements;
    a.verdict = V_OPTIMAL;
    a.objective = exact;
    return a;
  }
  if (e == f) {
    a.verdict = e;
    a.objective = ze;
    if (e == V_UNKNOWN) a.note = "GLPK's simplex failed";
    if (e == V_OPTIMAL && std::fabs(ze - zf) > 1e-9 * std::max(1.0, std::fabs(ze))) {
      // The exact simplex takes its data as rationals close to the doubles,
      // not equal to them (a right-hand side of 1567.9765625 moved its
      // optimum by 2e-6 relative): the point that holds the rows better wins.
      const double ve = max_violation(p, xe), vf = max_violation(p, column_values(p));
      if (vf < ve) a.objective = zf;
      if (std::max(ve, vf) < 1e-12) {
        a.verdict = V_UNKNOWN;
        a.note = "exact and floating-point optima differ";
      }
    }
    return a;
  }
  ++g_disagreements;
  if (e == V_INFEASIBLE && f == V_OPTIMAL) {
    // The floating-point basis did not check out exactly: its point breaks
    // a row by round-off, and a point that is only nearly feasible can lie
    // far past the optimum (lp 125125: a row held to 2.6e-11 gave 3020.5
    // where the exact optimum is 2964.5), so it settles nothing.
    a.note = "exact simplex INFEASIBLE, floating-point OPTIMAL at a point that does not check out";
    return a;
  }
  if (e == V_OPTIMAL && f == V_INFEASIBLE && max_violation(p, xe) <= 1e-12) {
    a.verdict = V_OPTIMAL;
    a.objective = ze;
  } else {
    a.note = std::string("exact simplex ") + verdict_name(e) + ", floating-point " + verdict_name(f);
  }
  return a;
}

// GLPK's search from the exact optimum of the relaxation (its own presolver
// is left out: it has failed on some of these models). -1: the relaxation
// is unbounded.
int intopt(glp_prob* p, double* objective, std::vector<double>* x, bool preprocess = true) {
  const oracle_answer relax = exact_lp(p);
  if (relax.verdict == V_INFEASIBLE) return V_INFEASIBLE;
  if (relax.verdict == V_UNBOUNDED) return -1;
  if (relax.verdict != V_OPTIMAL) return V_UNKNOWN;
  glp_iocp parm;
  glp_init_iocp(&parm);
  parm.msg_lev = GLP_MSG_OFF;
  parm.presolve = GLP_OFF;
  parm.mip_gap = 0;
  // Its default integrality tolerance (1e-5) takes a few millionths of a
  // unit for 0, which wide coefficients turn into a better objective than
  // any integer point has; the library's own is 1e-7.
  parm.tol_int = 1e-9;
  parm.tm_lim = 5000;  // a feasibility search over unbounded integers can go on for ever
  if (!preprocess) parm.pp_tech = GLP_PP_NONE;
  int ret = -1;
  if (!guarded([&] { ret = glp_intopt(p, &parm); }) || ret != 0) return V_UNKNOWN;
  const int st = glp_mip_status(p);
  if (st == GLP_NOFEAS) return V_INFEASIBLE;
  if (st != GLP_OPT) return V_UNKNOWN;
  *objective = glp_mip_obj_val(p);
  if (x) {
    x->assign(static_cast<size_t>(glp_get_num_cols(p)) + 1, 0.0);
    for (int j = 1; j <= glp_get_num_cols(p); ++j) (*x)[static_cast<size_t>(j)] = glp_mip_col_val(p, j);
  }
  return V_OPTIMAL;
}

// The exact optimum of the model with its integer columns fixed at their
// values in x (GLPK's point): V_OPTIMAL with *objective, or V_BROKEN when
// GLPK took a value within its integrality tolerance for an integer that,
// rounded, breaks the rows.
constexpr int V_BROKEN = -2;

int exact_at(const model& md, const std::vector<bounds>& dom, const std::vector<double>& x, double* objective,
             bool zero_objective = false) {
  std::vector<bounds> fixed = dom;
  for (int j = 1; j <= md.n(); ++j)
    if (md.cols[j].integer) {
      const double r = std::round(x[static_cast<size_t>(j)]);
      fixed[static_cast<size_t>(j)] = {r, r};
    }
  glp_ptr e = build(md, fixed, true, zero_objective);
  const oracle_answer ex = exact_lp(e.get());
  if (ex.verdict != V_OPTIMAL) return V_BROKEN;
  *objective = ex.objective;
  return V_OPTIMAL;
}

oracle_answer solve_domain(const model& md, const std::vector<bounds>& dom) {
  if (!md.has_integers()) {
    glp_ptr p = build(md, dom, false, false);
    return exact_lp(p.get());
  }
  oracle_answer a;
  {
    glp_ptr r = build(md, dom, true, false);
    a.relaxation = exact_lp(r.get()).verdict;
  }
  glp_ptr p = build(md, dom, false, false);
  std::vector<double> x;
  double z = 0;
  int v = intopt(p.get(), &z, &x);
  if (v == -1) {
    // The relaxation is unbounded or infeasible: a feasible point of the
    // MIP (rational data) makes the MIP unbounded, none makes it infeasible.
    // The point GLPK finds holds only to its relative tolerance: it counts
    // when the rows hold exactly at its integers (mip 402532: a row of size
    // 18051 missed by 2e-5, in a model without integer points).
    int f = V_UNKNOWN;
    for (bool preprocess : {true, false}) {
      glp_ptr q = build(md, dom, false, true);
      double dummy = 0;
      std::vector<double> xf;
      f = intopt(q.get(), &dummy, &xf, preprocess);
      if (f == V_OPTIMAL && exact_at(md, dom, xf, &dummy, true) != V_OPTIMAL) f = V_BROKEN;
      if (f != V_BROKEN) break;
    }
    a.verdict = f == V_OPTIMAL ? V_UNBOUNDED : f == V_INFEASIBLE ? V_INFEASIBLE : V_UNKNOWN;
    if (a.verdict == V_UNKNOWN)
      a.note = f == V_BROKEN ? "GLPK's integer point breaks the rows once rounded" : "feasibility search failed";
    return a;
  }
  // GLPK's root preprocessing has cut off the optimum (mip 337650: integer
  // columns (-inf, u] beside entries in the thousands, its search -96143
  // where 13158 is feasible): the search goes again without it, and the
  // better of the two points, each checked exactly, is the answer.
  glp_ptr p2 = build(md, dom, false, false);
  std::vector<double> x2;
  double z2 = 0;
  const int v2 = intopt(p2.get(), &z2, &x2, false);
  double e1 = 0, e2 = 0;
  const int r1 = v == V_OPTIMAL ? exact_at(md, dom, x, &e1) : v;
  const int r2 = v2 == V_OPTIMAL ? exact_at(md, dom, x2, &e2) : v2;
  // A search whose point breaks the rows is no reference (its pruning hung
  // on that point); the other one, sound, is (mipx 3892: without the root
  // preprocessing GLPK kept a point a hair off a row that no point at its
  // integers meets).
  if ((r1 == V_BROKEN || r2 == V_BROKEN) && r1 != V_OPTIMAL && r2 != V_OPTIMAL) {
    a.verdict = V_UNKNOWN;
    a.note = "GLPK's integer point breaks the rows once rounded";
    return a;
  }
  if (r1 == V_OPTIMAL || r2 == V_OPTIMAL) {
    const bool first = r2 != V_OPTIMAL || (r1 == V_OPTIMAL && (md.maximise ? e1 >= e2 : e1 <= e2));
    a.verdict = V_OPTIMAL;
    a.objective = first ? e1 : e2;
    return a;
  }
  if (r1 == V_INFEASIBLE && r2 == V_INFEASIBLE) {
    a.verdict = V_INFEASIBLE;
    return a;
  }
  a.verdict = V_UNKNOWN;
  a.note = "glp_intopt failed";
  return a;
}

}  // namespace

oracle_answer oracle_solve_all(const model& md);

// A model built around a point is feasible whatever GLPK says.
oracle_answer oracle_solve(const model& md) {
  oracle_answer a = oracle_solve_all(md);
  if (a.verdict == V_INFEASIBLE && !md.point.empty()) {
    a.verdict = V_UNKNOWN;
    a.note = "GLPK called a model infeasible that holds the point it was built around";
  }
  return a;
}

bool oracle_loosened_optimum(const model& md, double tol, double* objective) {
  if (md.has_integers() || md.has_semicont() || !md.sets.empty()) return false;
  glp_term_out(GLP_OFF);
  auto looser = [tol](double& lo, double& up) {
    if (lo > -kInf) lo -= tol * (1 + std::fabs(lo));
    if (up < kInf) up += tol * (1 + std::fabs(up));
  };
  model wide = md;
  for (int i = 1; i <= wide.m(); ++i) looser(wide.rows[i].lo, wide.rows[i].hi);
  std::vector<bounds> dom(static_cast<size_t>(md.n()) + 1);
  for (int j = 1; j <= md.n(); ++j) {
    dom[static_cast<size_t>(j)] = {md.cols[j].lo, md.cols[j].up};
    looser(dom[static_cast<size_t>(j)].lo, dom[static_cast<size_t>(j)].up);
  }
  glp_ptr p = build(wide, dom, false, false);
  const oracle_answer a = exact_lp(p.get());
  if (a.verdict != V_OPTIMAL) return false;
  *objective = a.objective;
  return true;
}

oracle_answer oracle_solve_all(const model& md) {
  glp_term_out(GLP_OFF);
  const int n = md.n();
  std::vector<bounds> dom(static_cast<size_t>(n) + 1);
  for (int j = 1; j <= n; ++j) dom[static_cast<size_t>(j)] = {md.cols[j].lo, md.cols[j].up};
  if (!md.has_semicont() && md.sets.empty()) return solve_domain(md, dom);

  // Every semi-continuous column off or on, every set in each of its
  // windows of consecutive members.
  std::vector<int> sc;
  for (int j = 1; j <= n; ++j)
    if (md.cols[j].semicont) sc.push_back(j);
  std::vector<int> windows;
  for (const sos_set& s : md.sets) windows.push_back(std::max(1, static_cast<int>(s.members.size()) - s.type + 1));
  const long sc_choices = 1L << sc.size();
  long total = sc_choices;
  for (int w : windows) total *= w;
  oracle_answer best;
  best.verdict = V_INFEASIBLE;
  {
    // The relaxation: integers continuous, semi-continuous columns down to 0, no sets.
    std::vector<bounds> relaxed = dom;
    for (int j : sc) relaxed[static_cast<size_t>(j)].lo = std::min(0.0, relaxed[static_cast<size_t>(j)].lo);
    glp_ptr r = build(md, relaxed, true, false);
    best.relaxation = exact_lp(r.get()).verdict;
  }
  bool unknown = false;
  for (long code = 0; code < total; ++code) {
    std::vector<bounds> d = dom;
    long rest = code / sc_choices;
    for (size_t q = 0; q < sc.size(); ++q)
      if (!((code >> q) & 1)) d[static_cast<size_t>(sc[q])] = {0, 0};
    bool possible = true;
    for (size_t s = 0; s < md.sets.size(); ++s) {
      const int start = static_cast<int>(rest % windows[s]);
      rest /= windows[s];
      const sos_set& set = md.sets[s];
      for (int q = 0; q < static_cast<int>(set.members.size()); ++q) {
        if (q >= start && q < start + set.type) continue;
        bounds& b = d[static_cast<size_t>(set.members[static_cast<size_t>(q)])];
        if (b.lo > 0 || b.up < 0) possible = false;  // a member that cannot be zero
        b = {0, 0};
      }
    }
    if (!possible) continue;
    oracle_answer a = solve_domain(md, d);
    if (a.verdict == V_UNKNOWN) {
      unknown = true;
      best.note = a.note;
    } else if (a.verdict == V_UNBOUNDED) {
      best.verdict = V_UNBOUNDED;
      return best;
    } else if (a.verdict == V_OPTIMAL) {
      if (best.verdict != V_OPTIMAL || (md.maximise ? a.objective > best.objective : a.objective < best.objective))
        best.objective = a.objective;
      best.verdict = V_OPTIMAL;
    }
  }
  if (unknown) best.verdict = V_UNKNOWN;
  return best;
}

std::string oracle_lp_text(const model& md) {
  std::vector<bounds> dom(static_cast<size_t>(md.n()) + 1);
  for (int j = 1; j <= md.n(); ++j) dom[static_cast<size_t>(j)] = {md.cols[j].lo, md.cols[j].up};
  glp_ptr p = build(md, dom, false, false);
  char path[] = "/tmp/vexlin_diff_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  close(fd);
  glp_term_out(GLP_OFF);
  std::string text;
  if (glp_write_lp(p.get(), nullptr, path) == 0) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  std::remove(path);
  return text;
}

}  // namespace diff
