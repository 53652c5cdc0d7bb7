// Small random models for differential testing: one plain description that
// the library (through its API or a file) and the reference solver both
// take, so that both answer the same mathematical question.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct model_rec;

namespace diff {

constexpr double kInf = 1e30;

// How a column's bounds were drawn; kept for grouping mismatches.
enum bound_kind {
  BK_NONNEG,      // [0, inf)
  BK_BOX,         // [l, u], 0 <= l < u
  BK_NEGBOX,      // [l, u], l < u <= 0
  BK_MIXBOX,      // [l, u], l < 0 < u
  BK_FREE,        // (-inf, inf)
  BK_UPPER_POS,   // (-inf, u], u > 0
  BK_UPPER_NEG,   // (-inf, u], u <= 0
  BK_FIXED,       // [v, v]
  BK_LOWER_NEG,   // [l, inf), l < 0
  BK_LOWER_POS,   // [l, inf), l > 0
  BK_COUNT
};
const char* bound_kind_name(int k);

// MIPX: with semi-continuous columns or sets. LPL, MIPL and MIPXL: larger
// and sparser models (10-40 rows and columns); MIPXL with one
// semi-continuous column and one set of two or three members at most, whose
// choices the reference enumerates.
enum model_class { MC_LP, MC_MIP, MC_MIPX, MC_LPL, MC_MIPL, MC_MIPXL, MC_COUNT };
const char* class_name(int c);
inline bool is_mip_class(int c) { return c != MC_LP && c != MC_LPL; }
inline bool is_large_class(int c) { return c == MC_LPL || c == MC_MIPL || c == MC_MIPXL; }

struct column {
  double lo = 0, up = kInf;
  int kind = BK_NONNEG;
  bool integer = false;
  bool binary = false;    // set through set_binary
  bool semicont = false;  // x = 0 or lo <= x <= up
};

// A row lo <= a.x <= hi, kept also as the type, right-hand side and range
// the caller states, so that files can write the range in either sign.
struct row {
  int type = 1;            // ROW_LE, ROW_GE, ROW_EQ
  double rhs = 0;
  bool has_range = false;  // range as the signed MPS R value
  double range = 0;
  double lo = -kInf, hi = kInf;
};

struct sos_set {
  int type = 1;
  int priority = 1;
  std::vector<int> members;  // 1-based columns
  std::vector<double> weights;
};

struct model {
  uint64_t seed = 0;
  int mclass = MC_LP;
  bool maximise = false;
  double constant = 0;
  std::vector<double> obj;             // 1..n
  std::vector<std::vector<double>> a;  // a[i][j], i 1..m, j 1..n (index 0 unused)
  std::vector<row> rows;               // 1..m
  std::vector<column> cols;            // 1..n
  std::vector<sos_set> sets;
  // The point the rows were built around, when they were: feasible exactly.
  std::vector<double> point;

  int m() const { return static_cast<int>(rows.size()) - 1; }
  int n() const { return static_cast<int>(cols.size()) - 1; }
  bool has_integers() const;
  bool has_semicont() const;
};

// Recomputes lo/hi of a row from type, rhs and range.
void row_bounds(row& r);

// The model of a seed; the class is fixed by the caller.
model generate(uint64_t seed, int mclass);

// The model through the API (bounds, types, sets); null on a refusal.
model_rec* build_vexlin(const model& md);

// The model in free MPS written here (not by the library): negative
// ranges on E rows, MI/PL/FR/FX/BV/LI/UI/SC/SI bounds.
std::string free_mps_text(const model& md);

// A human-readable listing of the model (bounds, rows, sets).
std::string describe(const model& md);

// Small deterministic generator; the same on every platform.
struct rng {
  uint64_t s;
  explicit rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  int range(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }
};

}  // namespace diff
