// The settings matrix: simplex type, scaling, presolve, pricing,
// factorization package, crash basis, the way the model reaches the
// library, and for models with integer columns the search options. A
// setting is drawn from a seed, printed as a short text and parsed back.
#pragma once

#include <cstdint>
#include <string>

struct model_rec;

namespace diff {

enum route { R_API, R_LP_FILE, R_FREE_MPS, R_OWN_MPS, R_COUNT };  // R_OWN_MPS: free MPS written by the test

struct setting {
  int simplex = 6;   // SPX_*
  int scaling = 0;   // 0, 4, 196
  int presolve = 0;  // 0, rows+columns, all reductions
  int pricing = 2;   // PRICE_RULE_*
  bool sparse_lu = false;
  int crash = 0;
  int route = R_API;
  bool sensitivity = false;  // PRE_WANT_SENSITIVITY with the duals
  int lp_method = 0;         // VX_LP_* (the barrier takes LPs without presolve reductions)
  int max_pivot = 0;         // set_maxpivot when > 0: frequent refactorizations (large classes)
  // Search (models with integer, semi-continuous or set columns only).
  int bb_rule = 0;
  int bb_floor = 1;
  int cuts = 0;  // PRE_PROBE / PRE_CUTS (and their separators), PRE_NODE_PROPAGATE bits
  bool heur = false;  // PRE_HEURISTICS
  int depth = -50;
};

// A setting drawn from the matrix; mip adds the search options, large the
// refactorization limit.
setting draw_setting(uint64_t seed, bool mip, bool large = false);

// "spx=6 scale=196 pre=3 piv=2 bfp=lu crash=2 route=lp ..."; parse() takes
// the same text back (false on a word it does not know).
std::string to_text(const setting& s, bool mip);
bool parse(const std::string& text, setting* s);

// Applies everything but the route; false when the package cannot be loaded.
bool apply(model_rec* lp, const setting& s, bool mip, const std::string& plugin_dir);

const char* route_name(int r);

}  // namespace diff
