// The LP pass: a work copy of the matrix with row and column lists that
// grow and shrink, a queue of rows and columns to look at again, and the
// reductions, each pushing one postsolve step. Work is proportional to the
// entries touched: a reduction only queues what it changed, and the lookup
// of an entry in two long lists goes through a hash of the pairs met before.
#include "prep/lp_presolve.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "frame/report.hpp"
#include "model/matrix.hpp"
#include "prep/prep.hpp"
#include "prep/prep_internal.hpp"

namespace vx {

namespace {

// A coefficient that cancels to below this share of the values that made
// it is taken as zero.
constexpr double kCancel = 1e-11;
// A pivot of a substitution must not be much smaller than the rest of its
// row: the multipliers would amplify errors.
constexpr double kPivotShare = 0.1;
// Rows longer than this are not scanned for an implied-free bound.
constexpr int kScanLimit = 5000;
// Rows and columns are scanned for forcing, redundant and dominated ones
// only up to this length: a long list met again on every change of it
// would make the pass quadratic.
constexpr int kShortList = 200;

class lp_pass {
 public:
  lp_pass(model_rec* m, lp_stack* st)
      : m_(m), st_(st), R_(m->n_rows), C_(m->n_columns), inf_(m->infinity_value), eps_(m->eps_primal),
        mode_(m->presolve_mode) {}
  int run();

 private:
  model_rec* m_;
  lp_stack* st_;
  const int R_, C_;
  const double inf_, eps_;
  const int mode_;

  std::vector<int> er_, ec_;
  std::vector<double> ev_;
  std::vector<std::vector<int>> rel_, cel_;
  std::vector<int> rcnt_, ccnt_;
  std::vector<double> rlo_, rhi_, cl_, cu_, cost_, contrib_;
  // Largest magnitude a row's bounds have held or taken in from removed
  // columns: the round-off left in its bounds is of that order.
  std::vector<double> rmag_;
  std::vector<char> ron_, con_, rin_, cin_;
  std::vector<int> rq_, cq_;
  std::unordered_map<long long, int> where_;
  // The rows as the pass found them, for the activities of removed rows.
  std::vector<int> start0_, col0_;
  std::vector<double> val0_;
  double shift_ = 0;  // objective constant gathered (stored, minimised form)
  int status_ = STATUS_RUNNING;
  long long work_ = 0;
  int n_fixed_ = 0, n_single_ = 0, n_double_ = 0, n_free_ = 0, n_rows_ = 0, n_forcing_ = 0, n_dominated_ = 0;
  bool inconclusive_ = false;  // an infeasibility found on substituted bounds

  bool inf(double v) const { return std::fabs(v) >= inf_; }
  bool eq(int i) const { return !inf(rlo_[i]) && rlo_[i] == rhi_[i]; }
  static long long key(int i, int j) { return ((long long)i << 32) | (unsigned)j; }

  void push_row(int i) {
    if (ron_[i] && !rin_[i]) rin_[i] = 1, rq_.push_back(i);
  }
  void push_col(int j) {
    if (con_[j] && !cin_[j]) cin_[j] = 1, cq_.push_back(j);
  }
  // Alive entries of a list, dropping the dead ones once they are the most.
  template <class F>
  void each(std::vector<int>& list, int alive, F f) {
    if ((int)list.size() > 2 * alive + 8) {
      size_t k = 0;
      for (int e : list)
        if (er_[(size_t)e] >= 0) list[k++] = e;
      list.resize(k);
    }
    for (size_t t = 0; t < list.size(); ++t) {
      int e = list[t];
      if (er_[(size_t)e] >= 0) f(e);
    }
  }
  std::vector<int> alive_of(std::vector<int>& list, int alive) {
    std::vector<int> out;
    out.reserve((size_t)alive);
    each(list, alive, [&](int e) { out.push_back(e); });
    return out;
  }
  void kill(int e) {
    int i = er_[(size_t)e], j = ec_[(size_t)e];
    er_[(size_t)e] = -1;
    ev_[(size_t)e] = 0;
    rcnt_[(size_t)i]--;
    ccnt_[(size_t)j]--;
    push_row(i);
    push_col(j);
  }
  int find(int i, int j);
  void add_to(int i, int j, double delta);
  void shift_row(int i, double d) {
    if (d == 0) return;
    if (!inf(rlo_[i])) {
      rlo_[i] -= d;
      if (std::fabs(rlo_[i]) < eps_ * 1e-3) rlo_[i] = 0;
    }
    if (!inf(rhi_[i])) {
      rhi_[i] -= d;
      if (std::fabs(rhi_[i]) < eps_ * 1e-3) rhi_[i] = 0;
    }
    contrib_[(size_t)i] += d;
    rmag_[(size_t)i] = std::max(rmag_[(size_t)i], std::fabs(d));
  }
  void drop_row(int i) {
    ron_[(size_t)i] = 0;
    for (int e : alive_of(rel_[(size_t)i], rcnt_[(size_t)i])) kill(e);
    n_rows_++;
  }
  int pool(const std::vector<std::pair<int, double>>& v) {
    int first = (int)st_->pool_idx.size();
    for (auto& p : v) {
      st_->pool_idx.push_back(p.first);
      st_->pool_val.push_back(p.second);
    }
    return first;
  }
  bool infeasible(const char* what, int index) {
    report(m_, 4, "presolve: %s infeasibility found at %d\n", what, index);
    status_ = STATUS_INFEASIBLE;
    // Bounds carried through substitutions hold the round-off of their
    // pivots, amplified along a chain of them (a feasible model came out
    // 2.5e-6 short on a column after three doubletons): the simplex judges.
    if (n_double_ + n_free_ > 0) inconclusive_ = true;
    return false;
  }

  void build();
  void row_step(int i);
  void col_step(int j);
  void fix(int j, double v);
  void singleton(int i);
  void doubleton(int i);
  void free_singleton(int j);
  bool activity_step(int i);
  bool dominated(int j);
  bool write_back();
};

int lp_pass::find(int i, int j) {
  auto& rl = rel_[(size_t)i];
  auto& cl = cel_[(size_t)j];
  const bool both_long = rl.size() > 64 && cl.size() > 64;
  if (both_long) {
    auto it = where_.find(key(i, j));
    if (it != where_.end() && er_[(size_t)it->second] == i && ec_[(size_t)it->second] == j) return it->second;
  }
  int found = -1;
  const auto& shorter = rl.size() <= cl.size() ? rl : cl;
  work_ += (long long)shorter.size();
  for (int e : shorter)
    if (er_[(size_t)e] == i && ec_[(size_t)e] == j) {
      found = e;
      break;
    }
  if (both_long && found >= 0) where_[key(i, j)] = found;
  return found;
}

void lp_pass::add_to(int i, int j, double delta) {
  int e = find(i, j);
  if (e >= 0) {
    double old = ev_[(size_t)e], v = old + delta;
    if (std::fabs(v) <= kCancel * std::max(std::fabs(old), std::fabs(delta)))
      kill(e);
    else
      ev_[(size_t)e] = v;
    return;
  }
  if (delta == 0) return;
  e = (int)er_.size();
  er_.push_back(i);
  ec_.push_back(j);
  ev_.push_back(delta);
  rel_[(size_t)i].push_back(e);
  cel_[(size_t)j].push_back(e);
  rcnt_[(size_t)i]++;
  ccnt_[(size_t)j]++;
  if (rel_[(size_t)i].size() > 64 && cel_[(size_t)j].size() > 64) where_[key(i, j)] = e;
  push_row(i);
  push_col(j);
}

void lp_pass::build() {
  mat_view mv(m_);
  const size_t nz = (size_t)mv.nonzeros();
  er_.reserve(nz);
  ec_.reserve(nz);
  ev_.reserve(nz);
  rel_.assign((size_t)R_ + 1, {});
  cel_.assign((size_t)C_ + 1, {});
  rcnt_.assign((size_t)R_ + 1, 0);
  ccnt_.assign((size_t)C_ + 1, 0);
  cost_.assign((size_t)C_ + 1, 0);
  start0_.assign((size_t)R_ + 2, 0);
  for (int j = 1; j <= C_; ++j)
    for (int k = mv.begin(j); k < mv.end(j); ++k) {
      int i = mv.row(k);
      if (i == 0) cost_[(size_t)j] = mv.value(k);
      if (i <= 0 || mv.value(k) == 0) continue;
      er_.push_back(i);
      ec_.push_back(j);
      ev_.push_back(mv.value(k));
      rcnt_[(size_t)i]++;
      ccnt_[(size_t)j]++;
    }
  for (int i = 1; i <= R_; ++i) {
    rel_[(size_t)i].reserve((size_t)rcnt_[(size_t)i]);
    start0_[(size_t)i + 1] = start0_[(size_t)i] + rcnt_[(size_t)i];
  }
  for (int j = 1; j <= C_; ++j) cel_[(size_t)j].reserve((size_t)ccnt_[(size_t)j]);
  col0_.resize(er_.size());
  val0_.resize(er_.size());
  std::vector<int> fill(start0_.begin(), start0_.end() - 1);
  for (size_t e = 0; e < er_.size(); ++e) {
    rel_[(size_t)er_[e]].push_back((int)e);
    cel_[(size_t)ec_[e]].push_back((int)e);
    int at = fill[(size_t)er_[e]]++;
    col0_[(size_t)at] = ec_[e];
    val0_[(size_t)at] = ev_[e];
  }
  rlo_.assign((size_t)R_ + 1, 0);
  rhi_.assign((size_t)R_ + 1, 0);
  for (int i = 1; i <= R_; ++i) {
    double hi = m_->orig_rhs[i], r = m_->orig_upbo[i];
    rhi_[(size_t)i] = inf(hi) ? (hi > 0 ? inf_ : -inf_) : hi;
    rlo_[(size_t)i] = (inf(r) || inf(hi)) ? -inf_ : hi - r;
  }
  rmag_.assign((size_t)R_ + 1, 0);
  for (int i = 1; i <= R_; ++i)
    rmag_[(size_t)i] = std::max(inf(rlo_[(size_t)i]) ? 0 : std::fabs(rlo_[(size_t)i]),
                                inf(rhi_[(size_t)i]) ? 0 : std::fabs(rhi_[(size_t)i]));
  cl_.assign((size_t)C_ + 1, 0);
  cu_.assign((size_t)C_ + 1, 0);
  for (int j = 1; j <= C_; ++j) {
    cl_[(size_t)j] = m_->orig_lowbo[R_ + j];
    cu_[(size_t)j] = m_->orig_upbo[R_ + j];
  }
  contrib_.assign((size_t)R_ + 1, 0);
  ron_.assign((size_t)R_ + 1, 1);
  con_.assign((size_t)C_ + 1, 1);
  rin_.assign((size_t)R_ + 1, 0);
  cin_.assign((size_t)C_ + 1, 0);
  ron_[0] = 0;
  con_[0] = 0;
  for (int j = C_; j >= 1; --j) push_col(j);
  for (int i = R_; i >= 1; --i) push_row(i);
}

void lp_pass::fix(int j, double v) {
  lp_step s{};
  s.kind = lp_step::FIX;
  s.col = j;
  s.rhs = v;
  s.cost = cost_[(size_t)j];
  std::vector<std::pair<int, double>> ent;
  for (int e : alive_of(cel_[(size_t)j], ccnt_[(size_t)j])) ent.emplace_back(er_[(size_t)e], ev_[(size_t)e]);
  s.first = pool(ent);
  s.count = (int)ent.size();
  st_->steps.push_back(s);
  shift_ += cost_[(size_t)j] * v;
  cost_[(size_t)j] = 0;
  for (auto& p : ent) shift_row(p.first, p.second * v);
  for (int e : alive_of(cel_[(size_t)j], ccnt_[(size_t)j])) kill(e);
  con_[(size_t)j] = 0;
  cl_[(size_t)j] = cu_[(size_t)j] = v;
  n_fixed_++;
}

void lp_pass::col_step(int j) {
  const double l = cl_[(size_t)j], u = cu_[(size_t)j], c = cost_[(size_t)j];
  if (l > u + eps_ * (1 + std::fabs(l))) {
    infeasible("Column bound", j);
    return;
  }
  if (ccnt_[(size_t)j] == 0) {
    double v = c > 0 ? l : c < 0 ? u : std::min(std::max(0.0, l), u);
    if (inf(v)) return;  // unbounded or free without cost: the solver settles it
    fix(j, v);
    return;
  }
  if (u - l <= m_->eps_machine) {
    fix(j, l);
    return;
  }
  if ((mode_ & PRE_LP_DOMINATED) && ccnt_[(size_t)j] <= kShortList && dominated(j)) return;
  if (ccnt_[(size_t)j] == 1 && (mode_ & PRE_LP_FREECOL)) free_singleton(j);
}

// Lowering x_j can break no row when each of its rows is unbounded below
// where a > 0 and above where a < 0; with c_j >= 0 the column then goes to
// its lower bound (and the other way round). The reduced cost this leaves
// has the sign the bound needs, whatever the rows' prices.
bool lp_pass::dominated(int j) {
  const double c = cost_[(size_t)j], l = cl_[(size_t)j], u = cu_[(size_t)j];
  bool down = c >= 0 && !inf(l), up = c <= 0 && !inf(u);
  if (!down && !up) return false;
  each(cel_[(size_t)j], ccnt_[(size_t)j], [&](int e) {
    const int i = er_[(size_t)e];
    const bool pos = ev_[(size_t)e] > 0;
    if (!(pos ? inf(rlo_[(size_t)i]) : inf(rhi_[(size_t)i]))) down = false;
    if (!(pos ? inf(rhi_[(size_t)i]) : inf(rlo_[(size_t)i]))) up = false;
  });
  work_ += ccnt_[(size_t)j];
  if (!down && !up) return false;
  fix(j, down ? l : u);
  n_fixed_--;
  n_dominated_++;
  return true;
}

// The row's activity range over its columns' bounds: a row it keeps inside
// its bounds goes; one it meets only at an end (forcing) fixes every
// column at the bound that gives that end.
bool lp_pass::activity_step(int i) {
  auto row = alive_of(rel_[(size_t)i], rcnt_[(size_t)i]);
  work_ += (long long)row.size();
  double mn = 0, mx = 0;
  bool mn_inf = false, mx_inf = false;
  for (int e : row) {
    const int j = ec_[(size_t)e];
    const double a = ev_[(size_t)e], lo_end = a > 0 ? cl_[(size_t)j] : cu_[(size_t)j],
                 hi_end = a > 0 ? cu_[(size_t)j] : cl_[(size_t)j];
    if (inf(lo_end)) mn_inf = true; else mn += a * lo_end;
    if (inf(hi_end)) mx_inf = true; else mx += a * hi_end;
  }
  const double lo = rlo_[(size_t)i], hi = rhi_[(size_t)i];
  const double mag = rmag_[(size_t)i];
  const double tlo = eps_ * (1 + std::max(mag, inf(lo) ? 0 : std::fabs(lo))),
               thi = eps_ * (1 + std::max(mag, inf(hi) ? 0 : std::fabs(hi)));
  if ((!mn_inf && !inf(hi) && mn > hi + thi) || (!mx_inf && !inf(lo) && mx < lo - tlo)) {
    infeasible("Row activity", i);
    return true;
  }
  if ((inf(lo) || (!mn_inf && mn >= lo - tlo)) && (inf(hi) || (!mx_inf && mx <= hi + thi))) {
    lp_step s{};
    s.kind = lp_step::DROP_ROW;
    s.row = i;
    st_->steps.push_back(s);
    drop_row(i);
    return true;
  }
  const bool at_hi = !mn_inf && !inf(hi) && mn >= hi - thi;
  const bool at_lo = !at_hi && !mx_inf && !inf(lo) && mx <= lo + tlo;
  if (!at_hi && !at_lo) return false;
  lp_step s{};
  s.kind = lp_step::FORCING;
  s.row = i;
  s.rhs = at_hi ? 1 : -1;
  std::vector<std::pair<int, double>> ent;
  for (int e : row) ent.emplace_back(ec_[(size_t)e], ev_[(size_t)e]);
  s.first = pool(ent);
  s.count = (int)ent.size();
  st_->steps.push_back(s);
  drop_row(i);
  for (auto& p : ent) {
    const bool low = (p.second > 0) == at_hi;
    fix(p.first, low ? cl_[(size_t)p.first] : cu_[(size_t)p.first]);
  }
  n_rows_--;
  n_forcing_++;
  return true;
}

void lp_pass::singleton(int i) {
  int e = alive_of(rel_[(size_t)i], rcnt_[(size_t)i]).front();
  const int j = ec_[(size_t)e];
  const double a = ev_[(size_t)e], lo = rlo_[(size_t)i], hi = rhi_[(size_t)i];
  double rl = inf(lo) ? -inf_ : lo / a, ru = inf(hi) ? inf_ : hi / a;
  if (a < 0) {
    rl = inf(hi) ? -inf_ : hi / a;
    ru = inf(lo) ? inf_ : lo / a;
  }
  const double l = cl_[(size_t)j], u = cu_[(size_t)j];
  const double tol = eps_ * (1 + (inf(rl) ? 0 : std::fabs(rl)) + (inf(ru) ? 0 : std::fabs(ru)));
  lp_step s{};
  s.kind = lp_step::SINGLETON;
  s.row = i;
  s.col = j;
  s.a = a;
  s.low_from_row = rl > l + tol;
  s.up_from_row = ru < u - tol;
  double nl = s.low_from_row ? rl : l, nu = s.up_from_row ? ru : u;
  if (nl > nu + tol && !infeasible("Singleton row", i)) return;
  if (nl > nu) nl = nu = s.low_from_row ? nl : nu;
  s.lo = nl;
  s.up = nu;
  st_->steps.push_back(s);
  cl_[(size_t)j] = nl;
  cu_[(size_t)j] = nu;
  drop_row(i);
  n_rows_--;
  n_single_++;
}

// Equality a x_k + b x_j = rhs: x_k = (rhs - b x_j) / a goes into x_k's
// other rows and the objective; its bounds become bounds on x_j.
void lp_pass::doubleton(int i) {
  auto ents = alive_of(rel_[(size_t)i], rcnt_[(size_t)i]);
  int ek = ents[0], ej = ents[1];
  // Substitute the column with fewer entries, unless its pivot is small.
  if (ccnt_[(size_t)ec_[(size_t)ek]] > ccnt_[(size_t)ec_[(size_t)ej]]) std::swap(ek, ej);
  if (std::fabs(ev_[(size_t)ek]) < kPivotShare * std::fabs(ev_[(size_t)ej])) std::swap(ek, ej);
  const int k = ec_[(size_t)ek], j = ec_[(size_t)ej];
  const double a = ev_[(size_t)ek], b = ev_[(size_t)ej], rhs = rhi_[(size_t)i];
  // x_j = rhs/b + q x_k over x_k's range.
  const double q = -a / b, base = rhs / b, lk = cl_[(size_t)k], uk = cu_[(size_t)k];
  double tl, tu;
  if (q < 0) {
    tl = inf(uk) ? -inf_ : base + q * uk;
    tu = inf(lk) ? inf_ : base + q * lk;
  } else {
    tl = inf(lk) ? -inf_ : base + q * lk;
    tu = inf(uk) ? inf_ : base + q * uk;
  }
  const double l = cl_[(size_t)j], u = cu_[(size_t)j];
  const double tol = eps_ * (1 + std::fabs(inf(tl) ? 0 : tl) + std::fabs(inf(tu) ? 0 : tu));
  lp_step s{};
  s.kind = lp_step::SUBST;
  s.row = i;
  s.col = k;
  s.other = j;
  s.a = a;
  s.a_other = b;
  s.rhs = rhs;
  s.cost = cost_[(size_t)k];
  s.low_from_row = tl > l + tol;
  s.up_from_row = tu < u - tol;
  double nl = s.low_from_row ? tl : l, nu = s.up_from_row ? tu : u;
  if (nl > nu + tol && !infeasible("Doubleton row", i)) return;
  if (nl > nu) nl = nu = s.low_from_row ? nl : nu;
  s.lo = nl;
  s.up = nu;
  s.first = pool({{j, b}});
  s.count = 1;
  std::vector<std::pair<int, double>> colk;
  for (int e : alive_of(cel_[(size_t)k], ccnt_[(size_t)k]))
    if (er_[(size_t)e] != i) colk.emplace_back(er_[(size_t)e], ev_[(size_t)e]);
  s.first2 = pool(colk);
  s.count2 = (int)colk.size();
  st_->steps.push_back(s);

  const double ck = cost_[(size_t)k];
  if (ck != 0) {
    cost_[(size_t)j] -= ck * b / a;
    if (std::fabs(cost_[(size_t)j]) <= kCancel * std::fabs(ck * b / a)) cost_[(size_t)j] = 0;
    shift_ += ck * rhs / a;
  }
  cost_[(size_t)k] = 0;
  for (auto& p : colk) {
    add_to(p.first, j, -p.second * b / a);
    shift_row(p.first, p.second * rhs / a);
  }
  for (int e : alive_of(cel_[(size_t)k], ccnt_[(size_t)k])) kill(e);
  con_[(size_t)k] = 0;
  drop_row(i);
  n_rows_--;
  cl_[(size_t)j] = nl;
  cu_[(size_t)j] = nu;
  push_col(j);
  n_double_++;
}

// Column j has one entry, in row r. When j is free, or the rest of the row
// keeps it inside its bounds anyway, an equality row solves for it (the row
// goes, the objective takes c_j/a times the row) and an inequality row
// without cost for j can always be met (the row goes).
void lp_pass::free_singleton(int j) {
  int e = alive_of(cel_[(size_t)j], ccnt_[(size_t)j]).front();
  const int r = er_[(size_t)e];
  const double a = ev_[(size_t)e], c = cost_[(size_t)j];
  const bool equality = eq(r);
  const bool is_free = inf(cl_[(size_t)j]) && inf(cu_[(size_t)j]);
  // An inequality row is left with its own bounds to meet: only a truly
  // free column without cost can take up any activity of the rest. A long
  // row is not scanned for every bounded column it holds.
  if (!equality && (c != 0 || !is_free)) return;
  if (!is_free && rcnt_[(size_t)r] > kScanLimit) return;
  auto row = alive_of(rel_[(size_t)r], rcnt_[(size_t)r]);
  double amax = 0;
  for (int t : row) amax = std::max(amax, std::fabs(ev_[(size_t)t]));
  if (std::fabs(a) < kPivotShare * amax) return;
  const double l = cl_[(size_t)j], u = cu_[(size_t)j];
  if (!is_free) {
    // Activity range of the rest of the row.
    double mn = 0, mx = 0;
    bool mn_inf = false, mx_inf = false;
    for (int t : row) {
      int p = ec_[(size_t)t];
      if (p == j) continue;
      double v = ev_[(size_t)t], lp = cl_[(size_t)p], up = cu_[(size_t)p];
      double lo_end = v > 0 ? lp : up, hi_end = v > 0 ? up : lp;
      if (inf(lo_end)) mn_inf = true; else mn += v * lo_end;
      if (inf(hi_end)) mx_inf = true; else mx += v * hi_end;
    }
    work_ += (long long)row.size();
    // a x_j in [lo - mx, hi - mn].
    const double lo = rlo_[(size_t)r], hi = rhi_[(size_t)r];
    double axl = (inf(lo) || mx_inf) ? -inf_ : lo - mx, axu = (inf(hi) || mn_inf) ? inf_ : hi - mn;
    double il = a > 0 ? (inf(axl) ? -inf_ : axl / a) : (inf(axu) ? -inf_ : axu / a);
    double iu = a > 0 ? (inf(axu) ? inf_ : axu / a) : (inf(axl) ? inf_ : axl / a);
    const double tol = eps_ * (1 + std::fabs(l) * !inf(l) + std::fabs(u) * !inf(u));
    if (!(inf(l) || (!inf(il) && il >= l - tol))) return;
    if (!(inf(u) || (!inf(iu) && iu <= u + tol))) return;
  }
  lp_step s{};
  s.kind = equality ? lp_step::SUBST : lp_step::FREE_INEQ;
  s.row = r;
  s.col = j;
  s.a = a;
  s.rhs = rhi_[(size_t)r];
  s.lo = rlo_[(size_t)r];
  s.up = rhi_[(size_t)r];
  s.cost = c;
  std::vector<std::pair<int, double>> rest;
  for (int t : row)
    if (ec_[(size_t)t] != j) rest.emplace_back(ec_[(size_t)t], ev_[(size_t)t]);
  s.first = pool(rest);
  s.count = (int)rest.size();
  st_->steps.push_back(s);
  if (c != 0) {
    for (auto& p : rest) {
      double& cp = cost_[(size_t)p.first];
      double d = c * p.second / a;
      cp -= d;
      if (std::fabs(cp) <= kCancel * std::fabs(d)) cp = 0;
    }
    shift_ += c * s.rhs / a;
  }
  cost_[(size_t)j] = 0;
  drop_row(r);
  n_rows_--;
  con_[(size_t)j] = 0;
  for (auto& p : rest) push_col(p.first);
  n_free_++;
}

void lp_pass::row_step(int i) {
  const int n = rcnt_[(size_t)i];
  const double lo = rlo_[(size_t)i], hi = rhi_[(size_t)i];
  if (n == 0) {
    // Bounds that removed columns moved by large amounts keep their
    // round-off: a row its only point meets exactly may come out a hair off.
    const double tol = eps_ * (1 + rmag_[(size_t)i]);
    if ((!inf(lo) && lo > tol) || (!inf(hi) && hi < -tol)) {
      infeasible("Empty row", i);
      return;
    }
    lp_step s{};
    s.kind = lp_step::DROP_ROW;
    s.row = i;
    st_->steps.push_back(s);
    ron_[(size_t)i] = 0;
    n_rows_++;
    return;
  }
  if (n == 1) {
    singleton(i);
    return;
  }
  if ((mode_ & PRE_LP_FORCING) && n <= kShortList && activity_step(i)) return;
  if (n == 2 && eq(i) && (mode_ & PRE_LP_DOUBLETON)) doubleton(i);
}

int lp_pass::run() {
  build();
  long long polls = 0;
  while ((!rq_.empty() || !cq_.empty()) && status_ == STATUS_RUNNING) {
    if ((++polls & 4095) == 0 && prep_stopped(m_)) break;
    if (!cq_.empty()) {
      int j = cq_.back();
      cq_.pop_back();
      cin_[(size_t)j] = 0;
      if (con_[(size_t)j]) col_step(j);
      continue;
    }
    int i = rq_.back();
    rq_.pop_back();
    rin_[(size_t)i] = 0;
    if (ron_[(size_t)i]) row_step(i);
  }
  if (status_ == STATUS_INFEASIBLE && inconclusive_) {
    // The pass is dropped whole: the model is still as it came.
    report(m_, 4, "presolve: LP pass left out, the simplex settles the infeasibility\n");
    st_->steps.clear();
    return STATUS_RUNNING;
  }
  if (status_ != STATUS_RUNNING) return status_;
  if (!st_->steps.empty()) {
    int rows = 0, cols = 0;
    for (int i = 1; i <= R_; ++i) rows += !ron_[(size_t)i];
    for (int j = 1; j <= C_; ++j) cols += !con_[(size_t)j];
    report(m_, 4, "presolve: LP pass removed %d rows and %d columns\n", rows, cols);
    report(m_, 5,
           "            %8d singleton rows, %d doubleton equations, %d free column singletons, %d forcing rows,"
           " %d dominated columns, %d other rows, %d other columns\n",
           n_single_, n_double_, n_free_, n_forcing_, n_dominated_, n_rows_, n_fixed_);
  }
  if (st_->steps.empty()) return STATUS_RUNNING;
  return write_back() ? STATUS_RUNNING : STATUS_NUMERIC_FAILURE;
}

// Compacts a per-variable array (0..sum) by the new numbering (-1 = gone).
template <class T>
void compact(T* a, const std::vector<int>& to) {
  if (!a) return;
  for (size_t v = 0; v < to.size(); ++v)
    if (to[v] >= 0) a[to[v]] = a[v];
}

bool lp_pass::write_back() {
  orig_index_map* map = m_->index_map;
  const int orows = map->original_rows;
  // ---- the postsolve record ----
  st_->rows0 = R_;
  st_->cols0 = C_;
  st_->row_orig.assign((size_t)R_ + 1, 0);
  st_->col_orig.assign((size_t)C_ + 1, 0);
  st_->row_sign.assign((size_t)R_ + 1, 1);
  for (int i = 1; i <= R_; ++i) {
    st_->row_orig[(size_t)i] = map->to_original[i];
    st_->row_sign[(size_t)i] = is_chsign(m_, i) ? -1 : 1;
  }
  for (int j = 1; j <= C_; ++j) st_->col_orig[(size_t)j] = map->to_original[R_ + j];
  st_->obj_sign = is_chsign(m_, 0) ? -1 : 1;
  st_->row_gone.assign((size_t)R_ + 1, 0);
  st_->col_gone.assign((size_t)C_ + 1, 0);
  st_->gone_start.push_back(0);
  for (int i = 1; i <= R_; ++i) {
    if (ron_[(size_t)i]) continue;
    st_->row_gone[(size_t)i] = 1;
    st_->gone_rows.push_back(i);
    for (int t = start0_[(size_t)i]; t < start0_[(size_t)i + 1]; ++t) {
      st_->gone_col.push_back(col0_[(size_t)t]);
      st_->gone_val.push_back(val0_[(size_t)t]);
    }
    st_->gone_start.push_back((int)st_->gone_col.size());
    int o = st_->row_orig[(size_t)i];
    st_->gone_contrib.push_back(o >= 1 && o <= orows ? map->removed_contribution[o] : 0.0);
  }
  for (int j = 1; j <= C_; ++j) st_->col_gone[(size_t)j] = !con_[(size_t)j];
  start0_ = {};
  col0_ = {};
  val0_ = {};

  // ---- new numbering ----
  std::vector<int> rnew((size_t)R_ + 1, -1), cnew((size_t)C_ + 1, -1);
  int nr = 0, nc = 0;
  rnew[0] = 0;
  for (int i = 1; i <= R_; ++i)
    if (ron_[(size_t)i]) rnew[(size_t)i] = ++nr;
  for (int j = 1; j <= C_; ++j)
    if (con_[(size_t)j]) cnew[(size_t)j] = ++nc;

  // ---- the matrix ----
  sparse_matrix* mat = m_->matrix;
  long long total = 0;
  for (int j = 1; j <= C_; ++j)
    if (con_[(size_t)j]) total += ccnt_[(size_t)j] + (cost_[(size_t)j] != 0);
  const int nz_now = mat->column_ends[mat->columns];
  if (total > mat->elem_capacity && !mat_grow_elements(mat, (int)(total - nz_now))) return false;
  int at = 0;
  mat->column_ends[0] = 0;
  std::vector<std::pair<int, double>> col;
  for (int j = 1; j <= C_; ++j) {
    if (!con_[(size_t)j]) continue;
    col.clear();
    if (cost_[(size_t)j] != 0) col.emplace_back(0, cost_[(size_t)j]);
    each(cel_[(size_t)j], ccnt_[(size_t)j], [&](int e) { col.emplace_back(rnew[(size_t)er_[(size_t)e]], ev_[(size_t)e]); });
    std::sort(col.begin(), col.end());
    const int cj = cnew[(size_t)j];
    for (auto& p : col) {
      mat->elem_row[at] = p.first;
      mat->elem_col[at] = cj;
      mat->value[at] = p.second;
      ++at;
    }
    mat->column_ends[cj] = at;
  }
  mat->rows = nr;
  mat->columns = nc;
  mat->has_marked = 0;
  mat_invalidate(mat);

  // ---- bounds and right-hand sides (in the old numbering first) ----
  for (int i = 1; i <= R_; ++i) {
    if (!ron_[(size_t)i]) continue;
    const double lo = rlo_[(size_t)i], hi = rhi_[(size_t)i];
    m_->orig_rhs[i] = hi;
    if ((m_->row_type[i] & 3) == ROW_EQ) m_->orig_upbo[i] = 0;
    else m_->orig_upbo[i] = (inf(lo) || inf(hi)) ? inf_ : hi - lo;
    m_->upbo[i] = m_->orig_upbo[i];
    int o = map->to_original[i];
    if (o >= 1 && o <= orows) map->removed_contribution[o] += contrib_[(size_t)i];
  }
  for (int j = 1; j <= C_; ++j) {
    m_->orig_lowbo[R_ + j] = m_->lowbo[R_ + j] = cl_[(size_t)j];
    m_->orig_upbo[R_ + j] = m_->upbo[R_ + j] = cu_[(size_t)j];
  }
  // Internal objective = c.x - orig_rhs[0].
  m_->orig_rhs[0] -= shift_;
  if (std::fabs(m_->orig_rhs[0]) < 1e-11) m_->orig_rhs[0] = 0;

  // ---- full_values of the columns removed here are filled by the postsolve ----
  // ---- compact every array over rows, columns and variables ----
  const int sum = R_ + C_;
  std::vector<int> vnew((size_t)sum + 1, -1);
  for (int i = 0; i <= R_; ++i) vnew[(size_t)i] = rnew[(size_t)i];
  for (int j = 1; j <= C_; ++j) vnew[(size_t)R_ + j] = cnew[(size_t)j] < 0 ? -1 : nr + cnew[(size_t)j];
  // The old numbering of the maps is read below: sizes change only here.
  // ---- index maps ----
  for (int i = 1; i <= R_; ++i) {
    int o = map->to_original[i];
    if (o >= 1 && o <= orows) map->to_current[o] = ron_[(size_t)i] ? rnew[(size_t)i] : 0;
  }
  for (int j = 1; j <= C_; ++j) {
    int o = map->to_original[R_ + j];
    if (o >= 1) map->to_current[orows + o] = con_[(size_t)j] ? cnew[(size_t)j] : 0;
  }
  compact(map->to_original, vnew);
  map->to_original[0] = 0;
  compact_arrays(m_, rnew, cnew);
  m_->presolved_flag = 1;
  m_->keep_index_maps = 1;
  m_->basis_is_valid = 0;
  if (m_->basis_heading) m_->basis_heading[0] = 2;
  return true;
}

}  // namespace

bool lp_presolve_wanted(const model_rec* m) {
  if (!(m->presolve_mode & PRE_LP) || !m->matrix || m->matrix->row_mode) return false;
  return m->int_count == 0 && m->sc_count == 0 && !m->sos_groups && !m->lag_matrix && m->n_rows > 0 &&
         m->n_columns > 0;
}

int lp_presolve(model_rec* m) {
  presolve_state* ps = prep_state(m);
  if (!ps || !lp_presolve_wanted(m)) return STATUS_RUNNING;
  if (!m->presolved_flag && !index_map_identity(m)) return STATUS_RUNNING;
  orig_index_map* map = m->index_map;
  if (!m->full_values) {
    const size_t n = (size_t)map->original_rows + map->original_columns + 1;
    m->full_values = static_cast<double*>(std::calloc(n, sizeof(double)));
    if (!m->full_values) return STATUS_RUNNING;
  }
  if (ps->removed_row_slot.size() < (size_t)map->original_rows + 1)
    ps->removed_row_slot.resize((size_t)map->original_rows + 1, 0);
  if (m->matrix->has_marked) mat_drop_zeros(m->matrix);
  auto st = std::make_shared<lp_stack>();
  int status;
  {
    lp_pass pass(m, st.get());
    status = pass.run();
  }
  if (status == STATUS_RUNNING && !st->steps.empty()) ps->lp = st;
  return status;
}

}  // namespace vx
