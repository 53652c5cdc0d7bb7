#include "diff/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "vexlin.h"

namespace diff {

const char* bound_kind_name(int k) {
  static const char* const names[] = {"[0,inf)",      "[l,u]>=0",     "[l,u]<=0", "[l<0,u>0]", "free",
                                      "(-inf,u>0]",   "(-inf,u<=0]",  "fixed",    "[l<0,inf)", "[l>0,inf)"};
  return k >= 0 && k < BK_COUNT ? names[k] : "?";
}

const char* class_name(int c) {
  static const char* const names[] = {"lp", "mip", "mipx", "lpl", "mipl", "mipxl"};
  return c >= 0 && c < MC_COUNT ? names[c] : "?";
}

bool model::has_integers() const {
  for (size_t j = 1; j < cols.size(); ++j)
    if (cols[j].integer) return true;
  return false;
}

bool model::has_semicont() const {
  for (size_t j = 1; j < cols.size(); ++j)
    if (cols[j].semicont) return true;
  return false;
}

void row_bounds(row& r) {
  const double b = r.rhs, w = std::fabs(r.range);
  r.lo = -kInf;
  r.hi = kInf;
  if (r.type == ROW_LE) {
    r.hi = b;
    if (r.has_range) r.lo = b - w;
  } else if (r.type == ROW_GE) {
    r.lo = b;
    if (r.has_range) r.hi = b + w;
  } else {
    r.lo = r.hi = b;
    if (r.has_range && r.range > 0) r.hi = b + r.range;
    if (r.has_range && r.range < 0) r.lo = b + r.range;
  }
}

namespace {

// A coefficient in one of a few styles: small integers, halves, or values
// spread over five decades (which gives scaling something to do). All are
// dyadic, so that a row built around a point holds it exactly: with
// decimal fractions an equality can be infeasible in exact arithmetic by
// 1e-7 and feasible to any floating-point solver.
double coefficient(rng& g, int style) {
  double v = 0;
  do {
    switch (style) {
      case 0: v = g.range(-9, 9); break;
      case 1: v = g.range(-18, 18) * 0.5; break;
      case 2: v = g.range(1, 15) * std::ldexp(1.0, g.range(-9, 8)) * (g.chance(50) ? -1 : 1); break;
      default: v = g.range(-3, 3); break;
    }
  } while (v == 0);
  return v;
}

void draw_bounds(rng& g, column& c, bool prefer_finite) {
  int k = g.below(BK_COUNT);
  if (prefer_finite && g.chance(60)) k = g.chance(50) ? BK_BOX : (g.chance(50) ? BK_MIXBOX : BK_NEGBOX);
  c.kind = k;
  const double a = g.range(0, 6), b = g.range(1, 8);
  switch (k) {
    case BK_NONNEG: c.lo = 0; c.up = kInf; break;
    case BK_BOX: c.lo = a; c.up = a + b; break;
    case BK_NEGBOX: c.up = -a; c.lo = -a - b; break;
    case BK_MIXBOX: c.lo = -b; c.up = g.range(1, 8); break;
    case BK_FREE: c.lo = -kInf; c.up = kInf; break;
    case BK_UPPER_POS: c.lo = -kInf; c.up = b; break;
    case BK_UPPER_NEG: c.lo = -kInf; c.up = -a; break;
    case BK_FIXED: c.lo = c.up = g.range(-5, 5); break;
    case BK_LOWER_NEG: c.lo = -b; c.up = kInf; break;
    default: c.lo = b; c.up = kInf; break;
  }
}

// A point inside the column's domain (integral for integer columns); the
// window of every set is respected when `allowed` says so.
double point_in(rng& g, const column& c, bool allowed) {
  if (!allowed) return 0;
  if (c.semicont && g.chance(40)) return 0;
  double lo = c.lo > -kInf ? c.lo : (c.up < kInf ? c.up - g.range(0, 6) : g.range(-6, 6));
  double up = c.up < kInf ? c.up : lo + g.range(0, 6);
  double v = lo + (up - lo) * g.range(0, 4) / 4.0;
  if (c.integer) v = std::floor(v);
  return std::min(std::max(v, lo), up);
}

void draw_row(rng& g, row& r, double activity, bool around_point, int style) {
  const int t = g.below(6);
  r.type = t % 3 == 0 ? ROW_LE : t % 3 == 1 ? ROW_GE : ROW_EQ;
  r.has_range = t >= 3 && g.chance(70);
  const double s1 = g.chance(30) ? 0 : g.range(0, 5), s2 = g.range(1, 6);
  double b = around_point ? activity : (style == 2 ? coefficient(g, 2) * 3 : g.range(-20, 20));
  if (around_point) {
    if (r.type == ROW_LE) b += s1;
    if (r.type == ROW_GE) b -= s1;
  }
  r.rhs = b;
  if (r.has_range) {
    const double w = s1 + s2;
    if (r.type == ROW_EQ) {
      // The sign of an equality's range picks the side it opens towards.
      const bool up = g.chance(50);
      r.range = up ? w : -w;
      if (around_point) r.rhs = up ? activity - s1 : activity + s1;
    } else {
      r.range = g.chance(50) ? w : -w;
    }
  }
  row_bounds(r);
}

// Semi-continuous columns and special ordered sets over the other columns:
// at most max_sc of the one, max_sets of the other with max_size members.
void add_sets(rng& g, model& md, int max_sc, int max_sets, int max_size) {
  const int n = md.n();
  // Semi-continuous columns: x = 0 or lo <= x <= up (an infinite up now and then).
  const int sc = g.range(0, std::min(max_sc, n));
  for (int q = 0; q < sc; ++q) {
    column& c = md.cols[g.range(1, n)];
    if (c.semicont) continue;
    c.semicont = true;
    c.binary = false;
    c.lo = g.chance(60) ? g.range(1, 4) : 0;
    c.up = g.chance(10) ? kInf : c.lo + g.range(1, 6);
    c.kind = c.up < kInf ? BK_BOX : (c.lo > 0 ? BK_LOWER_POS : BK_NONNEG);
    c.integer = g.chance(30);
  }
  // Sets over the other columns, each member within [0, u] (a positive
  // lower bound now and then, which forces the member non-zero).
  const int nsets = n >= 2 ? g.range(sc == 0 ? 1 : 0, max_sets) : 0;
  for (int s = 0; s < nsets; ++s) {
    sos_set set;
    set.type = g.range(1, 2);
    set.priority = g.range(1, 3);
    const int size = g.range(2, std::min(max_size, n));
    std::vector<int> pool;
    for (int j = 1; j <= n; ++j)
      if (!md.cols[j].semicont) pool.push_back(j);
    for (int q = 0; q < size && !pool.empty(); ++q) {
      const int at = g.below(static_cast<int>(pool.size()));
      set.members.push_back(pool[static_cast<size_t>(at)]);
      pool.erase(pool.begin() + at);
    }
    if (set.members.size() < 2) continue;
    double w = 0;
    for (size_t q = 0; q < set.members.size(); ++q) {
      w += g.range(1, 3);
      set.weights.push_back(w);
      column& c = md.cols[static_cast<size_t>(set.members[q])];
      c.binary = false;
      c.lo = g.chance(8) ? 1 : 0;
      c.up = g.range(1, 8);
      c.kind = BK_BOX;
    }
    md.sets.push_back(set);
  }
}

// The point the rows are built around: each set keeps a window of its
// members free to be non-zero (allowed), the others sit at zero.
std::vector<double> draw_point(rng& g, const model& md, std::vector<bool>& allowed) {
  const int n = md.n();
  allowed.assign(n + 1, true);
  for (const sos_set& set : md.sets) {
    const int size = static_cast<int>(set.members.size());
    const int first = g.below(size);
    for (int q = 0; q < size; ++q)
      if (q < first || q >= first + set.type) allowed[static_cast<size_t>(set.members[static_cast<size_t>(q)])] = false;
  }
  std::vector<double> x0(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) x0[j] = point_in(g, md.cols[j], allowed[j]);
  return x0;
}

// A member kept at zero by its set's window may need to be non-zero: the
// point is kept as the model's known point only where it holds.
void keep_point(model& md, const std::vector<double>& x0, const std::vector<bool>& allowed, bool around_point) {
  bool point_holds = around_point;
  for (int j = 1; j <= md.n(); ++j)
    if (!allowed[j] && md.cols[j].lo > 0) point_holds = false;
  if (point_holds) md.point = x0;
}

// Larger, sparser models (10-40 rows and columns, 10-40 % dense) with the
// shapes the reductions and cuts look for: singleton rows, rows parallel to
// an earlier one, and for MIPs rows over integer columns with positive
// terms. Integer columns are mostly binary or narrow boxes so that GLPK's
// search settles the model within its time limit. A stream of its own: the
// small classes' models stay as they were.
model generate_large(uint64_t seed, int mclass) {
  rng g((seed * 8 + static_cast<uint64_t>(mclass)) ^ 0x1a46e5d1ull);
  model md;
  md.seed = seed;
  md.mclass = mclass;
  const bool mip = mclass != MC_LPL;
  const int m = g.range(10, 40), n = g.range(10, 40);
  const int style = g.below(4);
  const int density = g.range(10, 40);
  const int int_share = mip ? g.range(15, 50) : 0;
  // Half the models have no column (-inf, u]: among forty columns one is
  // almost always drawn, and such columns are a class of their own.
  const bool lower_infinite = g.chance(50);
  md.maximise = g.chance(40);
  md.constant = g.chance(20) ? g.range(-9, 9) : 0;
  md.cols.resize(n + 1);
  md.obj.assign(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) {
    column& c = md.cols[j];
    c.integer = mip && g.chance(int_share);
    const int shape = g.below(10);
    if (c.integer && shape < 4) {
      c.binary = true;
      c.lo = 0;
      c.up = 1;
      c.kind = BK_BOX;
    } else if (c.integer && shape < 9) {
      c.lo = g.range(-3, 3);
      c.up = c.lo + g.range(1, 6);
      c.kind = c.lo >= 0 ? BK_BOX : c.up <= 0 ? BK_NEGBOX : BK_MIXBOX;
    } else {
      // Boxes more often than in the small classes: with forty columns an
      // infinite bound or two almost always leaves a ray.
      draw_bounds(g, c, c.integer || g.chance(60));
      while (!lower_infinite && (c.kind == BK_UPPER_POS || c.kind == BK_UPPER_NEG)) draw_bounds(g, c, false);
    }
    md.obj[j] = g.chance(15) ? 0 : coefficient(g, style);
  }
  // MIPXL: one semi-continuous column and one small set at most, so that
  // the enumeration of their choices stays a few searches.
  if (mclass == MC_MIPXL) add_sets(g, md, 1, 1, 3);
  const bool around_point = g.chance(85);
  std::vector<bool> allowed;
  const std::vector<double> x0 = draw_point(g, md, allowed);
  std::vector<bool> empty_col(n + 1, false);
  for (int j = 1; j <= n; ++j) empty_col[j] = g.chance(3);
  md.a.assign(m + 1, std::vector<double>(n + 1, 0.0));
  md.rows.resize(m + 1);
  for (int i = 1; i <= m; ++i) {
    std::vector<double>& a = md.a[i];
    const int shape = g.below(100);
    if (shape < 8) {
      a[g.range(1, n)] = coefficient(g, style);
    } else if (shape < 14 && i > 1) {
      static const double factors[] = {-2, -1, -0.5, 0.5, 2, 4};
      const double f = factors[g.below(6)];
      const std::vector<double>& other = md.a[g.range(1, i - 1)];
      for (int j = 1; j <= n; ++j) a[j] = other[j] * f;
    } else if (shape < 24 && mip) {
      for (int j = 1; j <= n; ++j)
        if (md.cols[j].integer && g.chance(2 * density)) a[j] = std::fabs(coefficient(g, style));
    } else if (shape >= 97) {
      // an empty row
    } else {
      for (int j = 1; j <= n; ++j)
        if (!empty_col[j] && g.chance(density)) a[j] = coefficient(g, style);
    }
    double act = 0;
    for (int j = 1; j <= n; ++j) act += a[j] * x0[j];
    draw_row(g, md.rows[i], act, around_point, style);
  }
  keep_point(md, x0, allowed, around_point);
  return md;
}

}  // namespace

model generate(uint64_t seed, int mclass) {
  if (is_large_class(mclass)) return generate_large(seed, mclass);
  rng g(seed * 4 + static_cast<uint64_t>(mclass));
  model md;
  md.seed = seed;
  md.mclass = mclass;
  const int m = g.range(1, 10), n = g.range(1, 10);
  const int style = g.below(4);
  const int density = g.range(20, 90);
  md.maximise = g.chance(40);
  md.constant = g.chance(20) ? g.range(-9, 9) : 0;
  md.cols.resize(n + 1);
  md.obj.assign(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) {
    column& c = md.cols[j];
    const bool integer = mclass != MC_LP && g.chance(55);
    draw_bounds(g, c, integer);
    if (integer) {
      c.integer = true;
      if (g.chance(15)) {
        c.binary = true;
        c.lo = 0;
        c.up = 1;
        c.kind = BK_BOX;
      }
    }
    md.obj[j] = g.chance(15) ? 0 : coefficient(g, style);
  }
  if (mclass == MC_MIPX) add_sets(g, md, 3, 2, 5);
  // A point that the rows are built around (most models), so that many are
  // feasible; the rest get right-hand sides drawn on their own.
  const bool around_point = g.chance(65);
  std::vector<bool> allowed;
  const std::vector<double> x0 = draw_point(g, md, allowed);
  std::vector<bool> empty_col(n + 1, false);
  for (int j = 1; j <= n; ++j) empty_col[j] = g.chance(8);
  md.a.assign(m + 1, std::vector<double>(n + 1, 0.0));
  md.rows.resize(m + 1);
  for (int i = 1; i <= m; ++i) {
    const bool empty_row = g.chance(8);
    double act = 0;
    for (int j = 1; j <= n; ++j) {
      if (empty_row || empty_col[j] || !g.chance(density)) continue;
      md.a[i][j] = coefficient(g, style);
      act += md.a[i][j] * x0[j];
    }
    draw_row(g, md.rows[i], act, around_point, style);
  }
  keep_point(md, x0, allowed, around_point);
  return md;
}

model_rec* build_vexlin(const model& md) {
  const int m = md.m(), n = md.n();
  model_rec* lp = make_lp(0, n);
  if (!lp) return nullptr;
  set_verbose(lp, VERB_SILENT);
  bool ok = true;
  std::vector<double> vals;
  std::vector<int> idx;
  for (int j = 1; j <= n; ++j)
    if (md.obj[j] != 0) {
      vals.push_back(md.obj[j]);
      idx.push_back(j);
    }
  // Null index arrays mean dense rows: empty rows pass a real (unused) one.
  double no_value = 0;
  int no_index = 1;
  if (!vals.empty()) ok = set_obj_fnex(lp, static_cast<int>(vals.size()), vals.data(), idx.data());
  if (md.constant != 0) ok = ok && set_rh(lp, 0, md.constant);
  for (int i = 1; i <= m && ok; ++i) {
    vals.clear();
    idx.clear();
    for (int j = 1; j <= n; ++j)
      if (md.a[i][j] != 0) {
        vals.push_back(md.a[i][j]);
        idx.push_back(j);
      }
    const row& r = md.rows[i];
    ok = vals.empty() ? add_constraintex(lp, 0, &no_value, &no_index, r.type, r.rhs)
                      : add_constraintex(lp, static_cast<int>(vals.size()), vals.data(), idx.data(), r.type, r.rhs);
    if (ok && r.has_range) ok = set_rh_range(lp, i, r.range);
  }
  for (int j = 1; j <= n && ok; ++j) {
    const column& c = md.cols[j];
    // Different ways to the same bounds: the setters must agree.
    if (c.lo <= -kInf && c.up >= kInf && (j % 2 == 0)) ok = set_free(lp, j);
    else if (j % 3 == 0) ok = set_lowbo(lp, j, c.lo) && set_upbo(lp, j, c.up);
    else ok = set_bounds(lp, j, c.lo, c.up);
    if (ok && c.binary) ok = set_binary(lp, j, 1);
    else if (ok && c.integer) ok = set_int(lp, j, 1);
    if (ok && c.semicont) ok = set_semicont(lp, j, 1);
  }
  for (const sos_set& s : md.sets) {
    if (!ok) break;
    ok = add_SOS(lp, "s", s.type, s.priority, static_cast<int>(s.members.size()), s.members.data(),
                 s.weights.data()) > 0;
  }
  if (ok && md.maximise) set_maxim(lp);
  if (!ok) {
    delete_lp(lp);
    return nullptr;
  }
  return lp;
}

namespace {

std::string num(double v) {
  if (v >= kInf) return "1e30";
  if (v <= -kInf) return "-1e30";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

}  // namespace

std::string free_mps_text(const model& md) {
  const int m = md.m(), n = md.n();
  std::ostringstream o;
  o << "NAME diff" << md.seed << "\nROWS\n N obj\n";
  for (int i = 1; i <= m; ++i) {
    const int t = md.rows[i].type;
    o << ' ' << (t == ROW_LE ? 'L' : t == ROW_GE ? 'G' : 'E') << " R" << i << '\n';
  }
  o << "COLUMNS\n";
  bool in_int = false;
  int marker = 0;
  for (int j = 1; j <= n; ++j) {
    const column& c = md.cols[j];
    if (c.integer != in_int) {
      o << " M" << marker++ << " 'MARKER' " << (c.integer ? "'INTORG'" : "'INTEND'") << '\n';
      in_int = c.integer;
    }
    if (md.obj[j] != 0) o << " C" << j << " obj " << num(md.obj[j]) << '\n';
    for (int i = 1; i <= m; ++i)
      if (md.a[i][j] != 0) o << " C" << j << " R" << i << ' ' << num(md.a[i][j]) << '\n';
  }
  if (in_int) o << " M" << marker << " 'MARKER' 'INTEND'\n";
  o << "RHS\n";
  if (md.constant != 0) o << " RHS obj " << num(md.constant) << '\n';
  for (int i = 1; i <= m; ++i)
    if (md.rows[i].rhs != 0) o << " RHS R" << i << ' ' << num(md.rows[i].rhs) << '\n';
  bool ranges = false;
  for (int i = 1; i <= m; ++i)
    if (md.rows[i].has_range) {
      if (!ranges) o << "RANGES\n";
      ranges = true;
      o << " RNG R" << i << ' ' << num(md.rows[i].range) << '\n';
    }
  o << "BOUNDS\n";
  for (int j = 1; j <= n; ++j) {
    const column& c = md.cols[j];
    const std::string name = " BND C" + std::to_string(j);
    if (c.semicont) {
      if (c.lo != 0) o << " LO" << name << ' ' << num(c.lo) << '\n';
      o << (c.integer ? " SI" : " SC") << name << ' ' << (c.up >= kInf ? "0" : num(c.up)) << '\n';
      continue;
    }
    if (c.binary) {
      o << " BV" << name << '\n';
      continue;
    }
    if (c.lo <= -kInf && c.up >= kInf) {
      o << " FR" << name << '\n';
      continue;
    }
    if (c.lo == c.up) {
      o << " FX" << name << ' ' << num(c.lo) << '\n';
      continue;
    }
    // The lower bound first: an upper bound below the default lower bound 0
    // would be refused.
    if (c.lo <= -kInf) o << " MI" << name << '\n';
    else if (c.lo != 0) o << " LO" << name << ' ' << num(c.lo) << '\n';
    if (c.up < kInf) o << " UP" << name << ' ' << num(c.up) << '\n';
    else o << " PL" << name << '\n';  // names the column even when it has no entries
  }
  if (!md.sets.empty()) {
    o << "SOS\n";
    int k = 0;
    for (const sos_set& s : md.sets) {
      o << " S" << s.type << " SOS s" << ++k << ' ' << s.priority << '\n';
      for (size_t q = 0; q < s.members.size(); ++q)
        o << " s" << k << " C" << s.members[q] << ' ' << num(s.weights[q]) << '\n';
    }
  }
  o << "ENDATA\n";
  return o.str();
}

std::string describe(const model& md) {
  std::ostringstream o;
  const int m = md.m(), n = md.n();
  o << (md.maximise ? "max:" : "min:");
  for (int j = 1; j <= n; ++j)
    if (md.obj[j] != 0) o << ' ' << (md.obj[j] < 0 ? "" : "+") << num(md.obj[j]) << " C" << j;
  if (md.constant != 0) o << ' ' << (md.constant < 0 ? "" : "+") << num(md.constant);
  o << ";\n";
  for (int i = 1; i <= m; ++i) {
    const row& r = md.rows[i];
    o << "R" << i << ": " << (r.lo > -kInf ? num(r.lo) + " <=" : "-inf <=");
    bool any = false;
    for (int j = 1; j <= n; ++j)
      if (md.a[i][j] != 0) {
        o << ' ' << (md.a[i][j] < 0 ? "" : "+") << num(md.a[i][j]) << " C" << j;
        any = true;
      }
    if (!any) o << " 0";
    o << " <= " << (r.hi < kInf ? num(r.hi) : "+inf") << ";  /* " << (r.type == ROW_LE ? "L" : r.type == ROW_GE ? "G" : "E")
      << " rhs " << num(r.rhs);
    if (r.has_range) o << " range " << num(r.range);
    o << " */\n";
  }
  for (int j = 1; j <= n; ++j) {
    const column& c = md.cols[j];
    o << "C" << j << " in [" << (c.lo > -kInf ? num(c.lo) : "-inf") << ", " << (c.up < kInf ? num(c.up) : "+inf") << "]";
    if (c.integer) o << " int";
    if (c.binary) o << " (binary)";
    if (c.semicont) o << " semicont";
    o << '\n';
  }
  for (const sos_set& s : md.sets) {
    o << "sos" << s.type << " priority " << s.priority << ':';
    for (size_t q = 0; q < s.members.size(); ++q) o << " C" << s.members[q] << ':' << num(s.weights[q]);
    o << '\n';
  }
  return o.str();
}

}  // namespace diff
