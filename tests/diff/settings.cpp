#include "diff/settings.hpp"

#include <cstdlib>
#include <sstream>

#include "diff/model.hpp"
#include "vexlin.h"

namespace diff {

namespace {

const int kSimplex[] = {SPX_PP, SPX_DP, SPX_PD, SPX_DD};
// None, geometric, and the command-line default (geometric, final max pass,
// integer columns too).
const int kScaling[] = {0, SCL_TYPE_GEOMETRIC, SCL_TYPE_GEOMETRIC + SCL_FINAL_MAX_PASS + SCL_INTEGER_COLUMNS};
const int kPresolve[] = {0, PRE_ROWS | PRE_COLUMNS,
                         PRE_ROWS | PRE_COLUMNS | PRE_DUPLICATE_ROWS | PRE_SOS_CONVERT | PRE_IN_PHASES};
// LPs draw the LP reductions too (MIP draws stay as they were).
const int kPresolveLp[] = {0, PRE_ROWS | PRE_COLUMNS,
                           PRE_ROWS | PRE_COLUMNS | PRE_DUPLICATE_ROWS | PRE_SOS_CONVERT | PRE_IN_PHASES, PRE_LP,
                           PRE_LP_DOUBLETON | PRE_LP_FREECOL, PRE_ROWS | PRE_COLUMNS | PRE_LP};
const int kPricing[] = {PRICE_RULE_DEVEX, PRICE_RULE_STEEPEST, PRICE_RULE_LARGEST};
const int kRules[] = {BB_SELECT_FIRST,
                      BB_SELECT_GAP,
                      BB_SELECT_RANGE,
                      BB_SELECT_FRACTION,
                      BB_SELECT_PSEUDOCOST,
                      BB_SELECT_PSEUDOCOST_B,
                      BB_SELECT_PSEUDOCOST_C,
                      BB_SELECT_FIRST + BB_SELECT_REVERSED,
                      BB_SELECT_FRACTION + BB_WEIGHT_OBJECTIVE,
                      BB_SELECT_PSEUDOCOST + BB_RANDOMIZE,
                      BB_SELECT_RANGE + BB_PREFER_FREQUENT,
                      BB_SELECT_GAP + BB_DIRECTION_REVERSED + BB_AUTO_PRIORITY};
const int kFloor[] = {DIR_CEILING_FIRST, DIR_FLOOR_FIRST, DIR_AUTOMATIC};
const int kCuts[] = {0, PRE_PROBE, PRE_CUTS, PRE_PROBE | PRE_CUTS};
const int kDepth[] = {-50, 0, -2, 30};

template <class T, size_t N>
T pick(rng& g, const T (&a)[N]) {
  return a[g.below(static_cast<int>(N))];
}

}  // namespace

const char* route_name(int r) {
  static const char* const names[] = {"api", "lp", "mps", "ownmps"};
  return r >= 0 && r < R_COUNT ? names[r] : "?";
}

setting draw_setting(uint64_t seed, bool mip, bool large) {
  rng g(seed ^ 0x5eed5eedull);
  setting s;
  s.simplex = pick(g, kSimplex);
  s.scaling = pick(g, kScaling);
  s.presolve = mip ? pick(g, kPresolve) : pick(g, kPresolveLp);
  s.pricing = pick(g, kPricing);
  s.sparse_lu = g.chance(50);
  s.crash = g.chance(50) ? CRASH_BUILD : CRASH_OFF;
  // Most cases go through the API; the files check that the readers and
  // writers carry the same model.
  const int r = g.below(10);
  s.route = r < 6 ? R_API : r == 6 ? R_LP_FILE : r == 7 ? R_FREE_MPS : R_OWN_MPS;
  s.sensitivity = g.chance(30);
  // Drawn from its own stream so that the other choices of a seed stay as they were.
  rng h(seed ^ 0xba221e5ull);
  if (!mip && h.chance(25)) s.lp_method = VX_LP_BARRIER;
  // Larger models run long enough between refactorizations for a low
  // limit to matter; from a stream of its own.
  rng mp(seed ^ 0x3a9b1ull);
  if (large && mp.chance(40)) s.max_pivot = mp.chance(50) ? 3 + mp.below(5) : 10 + mp.below(30);
  // The reductions for integer columns, from a stream of their own as well.
  rng q(seed ^ 0x31b9f1ull);
  if (mip && q.chance(50)) s.presolve |= q.chance(50) ? PRE_MIP_BOUNDS | PRE_MIP_COEFS : q.chance(50) ? PRE_MIP_BOUNDS : PRE_MIP_COEFS;
  if (mip) {
    s.bb_rule = pick(g, kRules);
    s.bb_floor = pick(g, kFloor);
    s.cuts = pick(g, kCuts);
    s.depth = pick(g, kDepth);
    // Its own stream too, for the same reason.
    rng heur(seed ^ 0x4e0e15ull);
    s.heur = heur.chance(50);
    if (heur.chance(25))
      s.bb_rule = (heur.chance(50) ? BB_SELECT_PSEUDOCOST_C : BB_SELECT_PSEUDOCOST) | BB_RELIABILITY;
    // Clique and implied bound cuts ride on half the draws with cuts each,
    // from their own stream.
    rng c(seed ^ 0xc11c0e5ull);
    if ((s.cuts & PRE_CUTS) && c.chance(50)) s.cuts |= PRE_CUTS_CLIQUE;
    if ((s.cuts & PRE_CUTS) && c.chance(50)) s.cuts |= PRE_CUTS_IMPLIED;
    // Flow covers likewise, from a stream of their own.
    rng fc(seed ^ 0xf10c0ull);
    if ((s.cuts & PRE_CUTS) && fc.chance(50)) s.cuts |= PRE_CUTS_FLOW;
    // Propagation at the nodes on half the draws, from its own stream.
    rng np(seed ^ 0x9d0de5ull);
    if (np.chance(50)) s.cuts |= PRE_NODE_PROPAGATE;
    // Best-first node selection on a third of the draws, from its own stream.
    rng n(seed ^ 0xb35ff1ull);
    if (n.chance(33)) s.bb_rule |= n.chance(50) ? BB_NODE_BEST_BOUND : BB_NODE_BEST_ESTIMATE;
  }
  return s;
}

std::string to_text(const setting& s, bool mip) {
  std::ostringstream o;
  o << "spx=" << s.simplex << " scale=" << s.scaling << " pre=" << s.presolve << " piv=" << s.pricing
    << " bfp=" << (s.sparse_lu ? "lu" : "builtin") << " crash=" << s.crash << " route=" << route_name(s.route)
    << " sens=" << (s.sensitivity ? 1 : 0);
  if (s.lp_method) o << " lpm=" << s.lp_method;
  if (s.max_pivot) o << " maxpiv=" << s.max_pivot;
  if (mip) o << " bb=" << s.bb_rule << " floor=" << s.bb_floor << " cuts=" << s.cuts << " depth=" << s.depth;
  if (mip && s.heur) o << " heur=1";
  return o.str();
}

bool parse(const std::string& text, setting* s) {
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = word.substr(0, eq), val = word.substr(eq + 1);
    const int v = std::atoi(val.c_str());
    if (key == "spx") s->simplex = v;
    else if (key == "scale") s->scaling = v;
    else if (key == "pre") s->presolve = v;
    else if (key == "piv") s->pricing = v;
    else if (key == "bfp") s->sparse_lu = val == "lu";
    else if (key == "crash") s->crash = v;
    else if (key == "sens") s->sensitivity = v != 0;
    else if (key == "lpm") s->lp_method = v;
    else if (key == "maxpiv") s->max_pivot = v;
    else if (key == "bb") s->bb_rule = v;
    else if (key == "floor") s->bb_floor = v;
    else if (key == "cuts") s->cuts = v;
    else if (key == "depth") s->depth = v;
    else if (key == "heur") s->heur = v != 0;
    else if (key == "route") {
      int r = 0;
      while (r < R_COUNT && val != route_name(r)) ++r;
      if (r == R_COUNT) return false;
      s->route = r;
    } else {
      return false;
    }
  }
  return true;
}

bool apply(model_rec* lp, const setting& s, bool mip, const std::string& plugin_dir) {
  if (s.sparse_lu && !set_BFP(lp, (plugin_dir + "/libbfp_sparseLU.so").c_str())) return false;
  set_simplextype(lp, s.simplex);
  set_scaling(lp, s.scaling);
  set_pivoting(lp, s.pricing | PRICE_STALL_FALLBACK);
  set_basiscrash(lp, s.crash);
  vx_set_lp_method(lp, s.lp_method);
  if (s.max_pivot > 0) set_maxpivot(lp, s.max_pivot);
  int pre = s.presolve;
  if (s.sensitivity) pre |= PRE_WANT_DUALS | PRE_WANT_SENSITIVITY;
  if (mip) {
    pre |= s.cuts;
    if (s.heur) pre |= PRE_HEURISTICS;
    set_bb_rule(lp, s.bb_rule);
    set_bb_floorfirst(lp, s.bb_floor);
    set_bb_depthlimit(lp, s.depth);
  }
  set_presolve(lp, pre);
  return true;
}

}  // namespace diff
