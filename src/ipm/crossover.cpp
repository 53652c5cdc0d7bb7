// Primal push (see crossover.hpp). The basis is factorized by KLU, which
// suits the sparse, nearly triangular bases of LPs; the steps between two
// factorizations are kept as a product of sparse eta columns.
#include "ipm/crossover.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <suitesparse/klu.h>

namespace vx::ipm {
namespace {

constexpr int kEtaLimit = 64;         // steps between two factorizations
constexpr double kPivotTol = 1e-9;    // smallest |alpha| a basic variable blocks with
constexpr double kFeasTol = 1e-9;     // relative room the ratio test lends

class basis {
 public:
  basis(const problem& lp, std::vector<int> head) : lp_(lp), head_(std::move(head)) {
    klu_defaults(&common_);
  }
  ~basis() { release(); }
  basis(const basis&) = delete;
  basis& operator=(const basis&) = delete;

  int head(int k) const { return head_[k]; }
  void replace(int k, int v) { head_[k] = v; }

  // Factorizes the basis of the current head; false when singular.
  bool factorize() {
    release();
    const int m = lp_.m;
    std::vector<int> p(m + 1, 0), i;
    std::vector<double> x;
    for (int k = 0; k < m; k++) {
      const int v = head_[k];
      if (v < lp_.m) {
        i.push_back(v);
        x.push_back(-1.0);
      } else {
        const int j = v - lp_.m;
        for (int t = lp_.start[j]; t < lp_.start[j + 1]; t++) {
          i.push_back(lp_.index[t]);
          x.push_back(lp_.value[t]);
        }
      }
      p[k + 1] = static_cast<int>(i.size());
    }
    symbolic_ = klu_analyze(m, p.data(), i.data(), &common_);
    if (!symbolic_) return false;
    numeric_ = klu_factor(p.data(), i.data(), x.data(), symbolic_, &common_);
    eta_start_.assign(1, 0);
    eta_pos_.clear();
    eta_pivot_.clear();
    eta_index_.clear();
    eta_value_.clear();
    return numeric_ && common_.status == KLU_OK;
  }

  // w = B^-1 w (dense over positions).
  void ftran(std::vector<double>& w) {
    klu_solve(symbolic_, numeric_, lp_.m, 1, w.data(), &common_);
    for (size_t e = 0; e < eta_pos_.size(); e++) {
      const int p = eta_pos_[e];
      const double xp = w[p] / eta_pivot_[e];
      for (int t = eta_start_[e]; t < eta_start_[e + 1]; t++) w[eta_index_[t]] -= eta_value_[t] * xp;
      w[p] = xp;
    }
  }

  // Records the entering column alpha (ftran'd) at position p; true when
  // it is time to factorize afresh.
  bool update(int p, const std::vector<double>& alpha) {
    eta_pos_.push_back(p);
    eta_pivot_.push_back(alpha[p]);
    for (int k = 0; k < lp_.m; k++)
      if (k != p && alpha[k] != 0) {
        eta_index_.push_back(k);
        eta_value_.push_back(alpha[k]);
      }
    eta_start_.push_back(static_cast<int>(eta_index_.size()));
    return static_cast<int>(eta_pos_.size()) >= kEtaLimit;
  }

 private:
  void release() {
    if (numeric_) klu_free_numeric(&numeric_, &common_);
    if (symbolic_) klu_free_symbolic(&symbolic_, &common_);
  }

  const problem& lp_;
  std::vector<int> head_;
  klu_common common_{};
  klu_symbolic* symbolic_ = nullptr;
  klu_numeric* numeric_ = nullptr;
  std::vector<int> eta_start_, eta_pos_, eta_index_;
  std::vector<double> eta_pivot_, eta_value_;
};

}  // namespace

bool primal_push(const problem& lp, push_state& st, push_stats& stats, const std::function<bool()>& stop) {
  const int m = lp.m, n = lp.n, total = m + n;
  std::vector<double> lo(total), hi(total);
  for (int i = 0; i < m; i++) lo[i] = lp.rlo[i], hi[i] = lp.rhi[i];
  for (int j = 0; j < n; j++) lo[m + j] = lp.lo[j], hi[m + j] = lp.hi[j];
  std::vector<double>& x = st.value;
  auto tol = [](double bound) { return kFeasTol * (1 + std::fabs(bound)); };

  std::vector<int> head, pos(total, -1);
  std::vector<int> superbasic;
  for (int v = 0; v < total; v++) {
    if (st.basic[v]) {
      pos[v] = static_cast<int>(head.size());
      head.push_back(v);
      // A basic variable a little outside its bounds may stay so: the
      // ratio test keeps it from going further.
      lo[v] = std::min(lo[v], x[v]);
      hi[v] = std::max(hi[v], x[v]);
      continue;
    }
    if (std::isfinite(lo[v]) && x[v] <= lo[v] + tol(lo[v])) x[v] = lo[v];
    else if (std::isfinite(hi[v]) && x[v] >= hi[v] - tol(hi[v])) x[v] = hi[v];
    else superbasic.push_back(v);
  }
  if (static_cast<int>(head.size()) != m) return false;
  stats.superbasic = static_cast<int>(superbasic.size());

  basis b(lp, head);
  if (!b.factorize()) return false;
  std::vector<double> w(m);
  std::vector<int> nz;
  int steps = 0;
  for (const int v : superbasic) {
    if (stop && (++steps % 64) == 0 && stop()) return false;
    std::fill(w.begin(), w.end(), 0.0);
    if (v < m) w[v] = -1.0;
    else
      for (int t = lp.start[v - m]; t < lp.start[v - m + 1]; t++) w[lp.index[t]] = lp.value[t];
    b.ftran(w);
    // The basic variables that move with v.
    nz.clear();
    for (int k = 0; k < m; k++)
      if (std::fabs(w[k]) > kPivotTol) nz.push_back(k);
    // The direction: against the reduced cost where it is clear, else to
    // the nearer bound (free variables upwards).
    const double hint = st.cost.empty() ? 0.0 : st.cost[v];
    const double dl = x[v] - lo[v], du = hi[v] - x[v];
    double s = dl <= du ? -1.0 : 1.0;
    if (std::fabs(hint) > 1e-7) s = hint > 0 ? -1.0 : 1.0;
    if (!std::isfinite(dl) && !std::isfinite(du) && std::fabs(hint) <= 1e-7) s = 1.0;
    const double own = s > 0 ? du : dl;  // may be infinite
    // Harris' two passes: the largest step with the room lent by the
    // tolerance, then the largest |alpha| among those that block within it.
    double bound = own;
    for (const int k : nz) {
      const int u = b.head(k);
      const double d = -s * w[k];
      if (d > 0 && std::isfinite(hi[u])) bound = std::min(bound, (hi[u] - x[u] + tol(hi[u])) / d);
      else if (d < 0 && std::isfinite(lo[u])) bound = std::min(bound, (x[u] - lo[u] + tol(lo[u])) / -d);
    }
    int leave = -1;
    double step = own, best = 0;
    if (!(own <= bound)) {
      for (const int k : nz) {
        const int u = b.head(k);
        const double d = -s * w[k];
        double t = HUGE_VAL;
        if (d > 0 && std::isfinite(hi[u])) t = (hi[u] - x[u]) / d;
        else if (d < 0 && std::isfinite(lo[u])) t = (x[u] - lo[u]) / -d;
        if (t <= bound && std::fabs(w[k]) > best) best = std::fabs(w[k]), leave = k, step = std::max(0.0, t);
      }
    }
    if (leave < 0 && !std::isfinite(own)) {
      stats.left++;  // a free direction nothing stops
      continue;
    }
    for (int k = 0; k < m; k++)
      if (w[k] != 0) x[b.head(k)] -= s * step * w[k];
    if (leave < 0) {
      x[v] = s > 0 ? hi[v] : lo[v];
      continue;
    }
    x[v] += s * step;
    const int u = b.head(leave);
    x[u] = -s * w[leave] > 0 ? hi[u] : lo[u];
    st.basic[u] = 0;
    st.basic[v] = 1;
    b.replace(leave, v);
    stats.pivots++;
    if (b.update(leave, w) && !b.factorize()) return false;
  }
  return true;
}

}  // namespace vx::ipm
