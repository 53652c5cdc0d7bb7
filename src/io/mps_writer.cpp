// The MPS writer: the model as an equivalent minimisation in the fixed or
// the free variant, values through the public getters (sign-restored and
// unscaled), every number in exactly 12 characters.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdarg>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "frame/guard.hpp"
#include "frame/model.hpp"
#include "frame/report.hpp"
#include "io/mps_io.hpp"
#include "mip/sos.hpp"
#include "model/matrix.hpp"

namespace vx {

namespace {

// Whether the variant can carry a name so that it reads back as the same
// name: a name field that begins with "$" is a comment; fixed columns hold
// 8 characters and lose trailing blanks; free format splits at blanks and
// takes a number where a name is expected.
bool name_fits(const std::string& name, int format) {
  if (name.empty() || name[0] == '$') return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  if (format == MPS_FIXED) return name.size() <= 8 && name.back() != ' ';
  if (name.find(' ') != std::string::npos) return false;
  double v;
  if (mps_parse_number(name, v)) return false;
  return name != "'MARKER'";
}

class mps_writer {
 public:
  mps_writer(model_rec* model, int format, FILE* out, const char* caller)
      : lp_(model), format_(format), out_(out), caller_(caller) {}
  bool write();

 private:
  void emit(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::string number(double x);
  void plan_names(std::vector<std::string>& names, int first, int last, char prefix, const char* kind);
  std::string mps_name(const std::string& name) const;
  const char* row_name(int i) const { return names_rows_[static_cast<size_t>(i)].c_str(); }
  const char* col_name(int j) const { return names_cols_[static_cast<size_t>(j)].c_str(); }
  void bounds_of(int j, bool empty, std::vector<std::string>& lines);

  model_rec* lp_;
  int format_;
  FILE* out_;
  const char* caller_;
  bool ok_ = true;
  int lost_digits_ = 0;  // fixed-format values that do not read back exactly
  int renames_ = 0;
  std::vector<std::string> names_rows_, names_cols_, names_sets_;
};

void mps_writer::emit(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (std::vfprintf(out_, format, args) < 0) ok_ = false;
  va_end(args);
}

// Free format: the shortest text that reads back as the same double. Fixed
// format: the 12 characters that keep the columns in line, counting the
// values that lose digits there.
std::string mps_writer::number(double x) {
  if (format_ == MPS_FIXED) {
    std::string s = format_mps_number(x);
    double back = 0;
    const size_t first = s.find_first_not_of(' ');
    if (std::isfinite(x) && (!mps_parse_number(std::string_view(s).substr(first), back) || back != x)) ++lost_digits_;
    return s;
  }
  if (std::isinf(x)) x = x > 0 ? 1e30 : -1e30;  // "inf" is no number to other readers
  if (std::isnan(x) || x == 0) x = 0;           // also no "-0"
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  return ec == std::errc() ? std::string(buffer, end) : format_mps_number(x);
}

std::string mps_writer::mps_name(const std::string& name) const {
  if (name.size() >= 8) return name;
  return name + std::string(8 - name.size(), ' ');
}

// Keeps every name the variant can hold and that is not taken yet; the rest
// get generated names, unique among the names written.
void mps_writer::plan_names(std::vector<std::string>& names, int first, int last, char prefix, const char* kind) {
  std::unordered_set<std::string> used;
  std::vector<int> pending;
  for (int i = first; i <= last; ++i) {
    const std::string& s = names[static_cast<size_t>(i)];
    if (name_fits(s, format_) && used.insert(s).second) continue;
    pending.push_back(i);
  }
  unsigned long counter = 0;
  for (int i : pending) {
    std::string& s = names[static_cast<size_t>(i)];
    std::string candidate = prefix + std::to_string(i);
    for (int k = 1; !name_fits(candidate, format_) || used.count(candidate); ++k) {
      candidate = prefix + std::to_string(i) + "_" + std::to_string(k);
      if (format_ == MPS_FIXED && candidate.size() > 8) {
        candidate = "_" + std::to_string(counter++);
      }
    }
    used.insert(candidate);
    if (renames_ < 5)
      report(lp_, 2, "MPS_writefile: %s name '%.60s%s' cannot be written in %s MPS; written as %s\n", kind, s.c_str(),
             s.size() > 60 ? "..." : "", format_ == MPS_FIXED ? "fixed" : "free", candidate.c_str());
    else if (renames_ == 5)
      report(lp_, 2, "Further messages of this kind will be suppressed\n");
    ++renames_;
    s = std::move(candidate);
  }
}

void mps_writer::bounds_of(int j, bool empty, std::vector<std::string>& lines) {
  const double inf = get_infinite(lp_);
  const double l = get_lowbo(lp_, j), u = get_upbo(lp_, j);
  const bool sc = is_semicont(lp_, j) != 0;
  const bool integer = is_int(lp_, j) != 0;
  const std::string name = col_name(j);
  auto line = [&](const char* code, const double* value) {
    std::string s = std::string(" ") + code + " BND       " + name;
    if (value) s += "  " + number(*value);
    lines.push_back(std::move(s));
  };
  bool carries_int = false;
  auto lower = [&]() {
    if (l == 0) return;
    if (l <= -inf)
      line("MI", nullptr);
    else
      line("LO", &l);
  };
  if (sc) {
    // The lower bound first; then SC (SI) with the upper bound, 0 standing
    // for an infinite one, so a finite 0 is set again by UP.
    lower();
    const double v = u < inf ? u : 0;
    line(integer ? "SI" : "SC", &v);
    carries_int = integer;
    if (u == 0) line("UP", &u);
  } else if (l != 0 && u < inf && l == u) {
    line("FX", &l);
  } else if (is_binary(lp_, j)) {
    line("BV", nullptr);
    carries_int = true;
  } else if (is_free(lp_, j)) {
    line("FR", nullptr);
  } else {
    // LO/MI before UP: a negative UP on a column at lower bound 0 would
    // otherwise read back with the lower bound at minus infinity.
    lower();
    if (u < inf) line("UP", &u);
  }
  bool plus_infinity = false;
  if (empty) {
    // A column without coefficients exists in the file only through its
    // bound lines, and only UI/LI/BV/SI give it its integer type there.
    if (integer && !carries_int) {
      const double v = u < inf ? u : inf;
      line("UI", &v);
    } else if (lines.empty()) {
      line("PL", nullptr);
      plus_infinity = true;
    }
  }
  // Many readers give an integer column without an upper bound the upper
  // bound 1; an explicit PL keeps it unbounded there too.
  if (integer && !sc && u >= inf && !plus_infinity && !is_free(lp_, j)) line("PL", nullptr);
}

bool mps_writer::write() {
  const int rows = get_Nrows(lp_), cols = get_Ncolumns(lp_);
  const double inf = get_infinite(lp_);
  const bool maxim = is_maxim(lp_) != 0;
  const bool fixed = format_ == MPS_FIXED;

  // Helper columns that carry the negative half of a split free variable
  // are the solver's own and are not written.
  std::vector<char> skip(static_cast<size_t>(cols) + 1, 0);
  if (lp_->free_split_map)
    for (int j = 1; j <= cols; ++j) skip[static_cast<size_t>(j)] = lp_->free_split_map[j] < 0;

  names_rows_.resize(static_cast<size_t>(rows) + 1);
  for (int i = 0; i <= rows; ++i) names_rows_[static_cast<size_t>(i)] = get_row_name(lp_, i);
  names_cols_.resize(static_cast<size_t>(cols) + 1);
  for (int j = 1; j <= cols; ++j) names_cols_[static_cast<size_t>(j)] = skip[static_cast<size_t>(j)] ? "" : get_col_name(lp_, j);
  plan_names(names_rows_, 0, rows, 'R', "row");
  {
    // Skipped columns take no part in the uniqueness of the written names.
    std::vector<std::string> kept;
    std::vector<int> where;
    kept.push_back("");
    where.push_back(0);
    for (int j = 1; j <= cols; ++j)
      if (!skip[static_cast<size_t>(j)]) {
        kept.push_back(names_cols_[static_cast<size_t>(j)]);
        where.push_back(j);
      }
    plan_names(kept, 1, static_cast<int>(kept.size()) - 1, 'C', "column");
    for (size_t k = 1; k < kept.size(); ++k) names_cols_[static_cast<size_t>(where[k])] = kept[k];
  }

  const sos_group* group = lp_->sos_groups;
  const int set_count = group ? group->count : 0;
  names_sets_.resize(static_cast<size_t>(set_count) + 1);
  int sos_columns = 0;
  {
    std::vector<char> member(static_cast<size_t>(cols) + 1, 0);
    for (int k = 0; k < set_count; ++k) {
      const sos_set* set = group->sets[k];
      names_sets_[static_cast<size_t>(k) + 1] = set->name ? set->name : "";
      const int n = set->members ? set->members[0] : 0;
      for (int m = 1; m <= n; ++m) {
        int c = std::abs(set->members[m]);
        if (c >= 1 && c <= cols && !member[static_cast<size_t>(c)]) {
          member[static_cast<size_t>(c)] = 1;
          ++sos_columns;
        }
      }
    }
    plan_names(names_sets_, 1, set_count, 'S', "set");
  }
  // From here on names are held in their written (padded) form.
  for (std::string& n : names_rows_) n = mps_name(n);
  for (std::string& n : names_cols_) n = mps_name(n);
  for (std::string& n : names_sets_) n = mps_name(n);

  int equalities = 0, integers = 0, semiconts = 0, written_cols = 0;
  for (int i = 1; i <= rows; ++i)
    if (is_constr_type(lp_, i, ROW_EQ)) ++equalities;
  for (int j = 1; j <= cols; ++j) {
    if (skip[static_cast<size_t>(j)]) continue;
    ++written_cols;
    if (is_int(lp_, j)) ++integers;
    if (is_semicont(lp_, j)) ++semiconts;
  }

  emit("* MPS file created by vexlin v%d.%d!\n", 5, 1);
  emit("* Model constraints = %d (of which %d equalities)\n", rows, equalities);
  emit("*       variables   = %d (of which %d integer-valued and %d semi-continuous)\n", written_cols, integers,
       semiconts);
  if (set_count > 0) emit("*       SOS         = %d (involving %d variables)\n", set_count, sos_columns);
  emit("*\n");
  {
    // The reader takes the first word after NAME: a name with a blank or a
    // line break (which would start a section of its own) is not written.
    std::string model_name = get_lp_name(lp_);
    if (fixed) model_name.resize(std::min<size_t>(model_name.size(), 8));
    while (!model_name.empty() && model_name.back() == ' ') model_name.pop_back();
    bool fits = true;
    for (unsigned char c : model_name)
      if (c <= 0x20 || c == 0x7f) fits = false;
    if (!fits) {
      report(lp_, 2, "%s: model name '%s' cannot be written in %s MPS; written without a name\n", caller_,
             get_lp_name(lp_), fixed ? "fixed" : "free");
      model_name.clear();
    }
    emit("NAME          %s\n", mps_name(model_name).c_str());
  }

  emit("ROWS\n");
  for (int i = 0; i <= rows; ++i) {
    const char* code = i == 0                                 ? " N  "
                       : get_rh_range(lp_, i) == 0            ? " E  "
                       : is_constr_type(lp_, i, ROW_GE) != 0  ? " G  "
                                                              : " L  ";
    emit("%s%s\n", code, row_name(i));
  }

  emit("COLUMNS\n");
  std::vector<char> empty(static_cast<size_t>(cols) + 1, 1);
  const sparse_matrix* matrix = lp_->matrix;
  int marker = 0;
  for (int j = 1; j <= cols && ok_; ++j) {
    if (skip[static_cast<size_t>(j)]) continue;
    const bool integer = is_int(lp_, j) != 0;
    if ((integer && marker % 2 == 0) || (!integer && marker % 2 == 1)) {
      emit("    MARK%04d  'MARKER'                 '%s'\n", marker, integer ? "INTORG" : "INTEND");
      ++marker;
    }
    // The stored elements in matrix order, sign-restored and unscaled.
    const char* name = col_name(j);
    int on_line = 0;
    for (int k = matrix->column_ends[j - 1]; k < matrix->column_ends[j]; ++k) {
      const int i = matrix->elem_row[k];
      if (i < 0 || i > rows) continue;  // an element of a row being deleted
      double v = get_mat_byindex(lp_, k, VX_FALSE, VX_TRUE);
      if (v == 0) continue;
      if (i == 0 && maxim) v = -v;
      if (on_line == 0) {
        emit("    %s  %s  %s", name, row_name(i), number(v).c_str());
        on_line = 1;
      } else {
        emit("   %s  %s\n", row_name(i), number(v).c_str());
        on_line = 0;
      }
      empty[static_cast<size_t>(j)] = 0;
    }
    if (on_line) emit("\n");
  }
  if (marker % 2 == 1) {
    emit("    MARK%04d  'MARKER'                 'INTEND'\n", marker);
    ++marker;
  }

  auto pairs = [&](const char* label, const std::vector<std::pair<int, double>>& items) {
    for (size_t k = 0; k < items.size(); ++k) {
      const char* row = row_name(items[k].first);
      const std::string value = number(items[k].second);
      if (k % 2 == 0)
        emit("    %-8s  %s  %s", label, row, value.c_str());
      else
        emit("   %s  %s\n", row, value.c_str());
    }
    if (items.size() % 2 == 1) emit("\n");
  };

  emit("RHS\n");
  {
    std::vector<std::pair<int, double>> items;
    for (int i = 0; i <= rows; ++i) {
      double v = get_rh(lp_, i);
      if (v == 0) continue;
      if (i == 0 && maxim) v = -v;
      items.emplace_back(i, v);
    }
    pairs("RHS", items);
  }

  {
    std::vector<std::pair<int, double>> items;
    for (int i = 1; i <= rows; ++i) {
      double r = get_rh_range(lp_, i);
      if (r > 0 && r < inf) items.emplace_back(i, r);
    }
    if (!items.empty()) {
      emit("RANGES\n");
      pairs("RGS", items);
    }
  }

  {
    bool header = false;
    bool moved_empty = false, seen_empty = false;
    std::vector<std::string> lines;
    for (int j = 1; j <= cols && ok_; ++j) {
      if (skip[static_cast<size_t>(j)]) continue;
      const bool is_empty = empty[static_cast<size_t>(j)] != 0;
      if (is_empty) seen_empty = true;
      else if (seen_empty) moved_empty = true;
      lines.clear();
      bounds_of(j, is_empty, lines);
      if (!lines.empty() && !header) {
        emit("BOUNDS\n");
        header = true;
      }
      for (const std::string& s : lines) emit("%s\n", s.c_str());
    }
    if (moved_empty)
      report(lp_, 2, "MPS_writefile: columns without coefficients are defined in BOUNDS and read back after the "
                     "others\n");
  }

  if (set_count > 0) {
    emit("SOS\n");
    for (int k = 0; k < set_count; ++k) {
      const sos_set* set = group->sets[k];
      emit(" S%1d SOS       %s  %s\n", set->type, names_sets_[static_cast<size_t>(k) + 1].c_str(),
           number(set->priority).c_str());
      const int n = set->members ? set->members[0] : 0;
      for (int m = 1; m <= n; ++m) {
        int c = std::abs(set->members[m]);
        if (c < 1 || c > cols) continue;
        emit("    SOS       %s  %s\n", col_name(c),
             number(set->weights[m]).c_str());
      }
    }
  }

  emit("ENDATA\n");
  if (lost_digits_ > 0)
    report(lp_, 2, "%s: %d values lose digits in the 12-character fields of fixed MPS (free MPS keeps them)\n",
           caller_, lost_digits_);
  if (std::fflush(out_) != 0 || std::ferror(out_)) ok_ = false;
  return ok_;
}

}  // namespace

bool MPS_writefile(model_rec* model, int format, const char* filename, FILE* stream, const char* caller) {
  if (!model) return false;
  if (is_add_rowmode(model)) {
    report(model, 3, "MPS_writefile: Cannot write to MPS file while in row entry mode.\n");
    return false;
  }
  if (format != MPS_FIXED && format != MPS_FREE) {
    report(model, 3, "MPS_writefile: unrecognized MPS file type.\n");
    return false;
  }
  FILE* out = stream ? stream : stdout;
  if (filename) {
    out = std::fopen(filename, "w");
    if (!out) return false;
  }
  bool ok;
  try {
    mps_writer writer(model, format, out, caller);
    ok = writer.write();
  } catch (...) {
    if (filename) std::fclose(out);
    throw;
  }
  if (filename && std::fclose(out) != 0) ok = false;
  if (!ok) report(model, 1, "%s: write error\n", caller);
  return ok;
}

}  // namespace vx

// The stream forms write straight to the caller's stream and leave the
// model's report stream as it was, so that no report lands in the file.
extern "C" {

VX_API vbool VX_CALL write_mps(model_rec* lp, const char* filename) {
  VX_GUARD(lp, "write_mps", VX_FALSE, {
    if (!filename) return static_cast<vbool>(VX_FALSE);
    return static_cast<vbool>(vx::MPS_writefile(lp, vx::MPS_FIXED, filename, nullptr, "write_mps"));
  });
}

VX_API vbool VX_CALL write_freemps(model_rec* lp, const char* filename) {
  VX_GUARD(lp, "write_freemps", VX_FALSE, {
    if (!filename) return static_cast<vbool>(VX_FALSE);
    return static_cast<vbool>(vx::MPS_writefile(lp, vx::MPS_FREE, filename, nullptr, "write_freemps"));
  });
}

VX_API vbool VX_CALL write_MPS(model_rec* lp, FILE* output) {
  VX_GUARD(lp, "write_MPS", VX_FALSE,
           { return static_cast<vbool>(vx::MPS_writefile(lp, vx::MPS_FIXED, nullptr, output, "write_MPS")); });
}

VX_API vbool VX_CALL write_freeMPS(model_rec* lp, FILE* output) {
  VX_GUARD(lp, "write_freeMPS", VX_FALSE,
           { return static_cast<vbool>(vx::MPS_writefile(lp, vx::MPS_FREE, nullptr, output, "write_freeMPS")); });
}

}  // extern "C"
