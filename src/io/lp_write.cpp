// LP-format writer. It sees the model through the public getters (the matrix
// only for the extent of its columns, the set store for special ordered
// sets), so everything is written in the caller's units and signs.
//
// The text must read back as the same model, which asks for more than
// printing each element:
// - a row with fewer than two terms and no label would read back as a bound,
//   so such rows get their (generated) name as label;
// - "+inf..." and "-inf..." scan as infinity, so a sign before such a name is
//   followed by a blank;
// - names the format cannot hold (not an identifier, or a section keyword)
//   are written as generated names, with a warning;
// - the reader numbers columns in order of first appearance, so the
//   objective lists (with coefficient 0 where needed) the leading columns
//   that would otherwise appear out of order or not at all;
// - a range is written with the row's own right-hand side first, so that
//   the row keeps its type;
// - SOS weights and priorities are left out only where the reader gives the
//   same value back.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "frame/guard.hpp"
#include "frame/model.hpp"
#include "frame/report.hpp"
#include "io/lp_scan.hpp"
#include "io/lp_write.hpp"
#include "mip/sos.hpp"
#include "model/matrix.hpp"
#include "vexlin.h"

namespace vx::lp {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_char(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || (c != '\0' && std::strchr("_[]{}/.&#$%~'^@", c));
}

std::string lower(const std::string& s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return out;
}

// The shortest text that reads back as the same double: fewer digits would
// change ranges on large right-hand sides (1e12 with a range of 83).
std::string num(double v, bool plus = false) {
  if (v == 0) v = 0;  // no "-0"
  // "inf" and "nan" would read back as names.
  if (std::isinf(v)) v = v > 0 ? 1e30 : -1e30;
  if (std::isnan(v)) v = 0;
  char buffer[64];
  char* at = buffer;
  if (plus && v >= 0) *at++ = '+';
  auto [end, ec] = std::to_chars(at, buffer + sizeof buffer, v);
  return std::string(buffer, ec == std::errc() ? end : at);
}

// Messages show at most 60 characters of a name: the report buffer is short
// and the generated name must be seen.
const char* ellipsis(const std::string& name) { return name.size() > 60 ? "..." : ""; }

std::string generated(char kind, int index) { return std::string(1, kind) + std::to_string(index); }

}  // namespace

bool is_lp_identifier(const std::string& s) {
  if (s.empty() || !is_letter(s[0])) return false;
  std::size_t p = 1;
  while (p < s.size() && is_name_char(s[p])) ++p;
  if (p == s.size()) return true;
  // One "<...>" tail at the very end.
  if (s[p] != '<' || s.back() != '>' || s.size() - p < 3) return false;
  for (std::size_t q = p + 1; q + 1 < s.size(); ++q)
    if (!is_name_char(s[q])) return false;
  return true;
}

bool is_writable_name(const std::string& s, bool as_label) {
  if (!is_lp_identifier(s)) return false;
  // The scanner refuses tokens of its limit's length, and a set label is the
  // name with two colons.
  if (s.size() + 2 >= scanner::kTokenLimit) return false;
  const std::string l = lower(s);
  // Before ":" only the objective keywords are taken otherwise; at a line
  // start (bound lines) the section keywords are too.
  static const char* const objective[] = {"min", "minimise", "minimize", "max", "maximise", "maximize"};
  for (const char* k : objective)
    if (l == k) return false;
  if (as_label) return true;
  static const char* const sections[] = {"int", "integer", "sec", "semi", "semis", "sets"};
  for (const char* k : sections)
    if (l == k) return false;
  if (l.compare(0, 3, "sos") == 0 && l.find_first_not_of("12", 3) == std::string::npos) return false;
  return true;
}

namespace {

// Text is handed to the stream in pieces of about this size.
constexpr std::size_t kChunk = 1 << 20;
// Below this the reader holds the first coefficient of a constraint as 0.
constexpr double kLeadZero = 1e-10;

class lp_writer {
 public:
  explicit lp_writer(model_rec* m) : m_(m) {}
  bool write(FILE* out);
  // Whether write() failed on the stream (not on a precondition).
  bool write_failed() const { return io_error_; }

 private:
  struct term {
    int column;  // position among the written columns
    double value;
  };

  void name_columns();
  void name_rows();
  int objective_prefix() const;
  void put_terms(std::span<const term> terms);
  // The terms of row i (0 = objective), in column order.
  std::span<const term> row(int i) const {
    return {terms_.data() + row_start_[i], terms_.data() + row_start_[i + 1]};
  }
  // Hands the text gathered so far to the stream, so that only a bounded
  // piece of a large model's text is held at a time.
  bool flush(FILE* out);
  void put_value(double v);
  std::string bound_line(int k) const;
  void put_sos();

  model_rec* m_;
  bool io_error_ = false;
  std::string text_;
  double inf_ = 1e30;
  int rows_ = 0;
  std::vector<int> columns_;          // written columns (model numbers), in order
  std::vector<std::string> cname_;    // per written column
  std::vector<std::string> label_;    // per row, empty = no label
  std::vector<int> row_start_;        // row i's terms are terms_[row_start_[i], row_start_[i+1])
  std::vector<term> terms_;
  std::vector<bool> had_coef_;
};

void lp_writer::name_columns() {
  const int n = (int)columns_.size();
  std::vector<std::string> names(n);
  std::unordered_set<std::string> stored;
  for (int k = 0; k < n; ++k) {
    const char* s = get_col_name(m_, columns_[k]);
    names[k] = s ? s : "";
    if (names[k] != generated('C', columns_[k])) stored.insert(names[k]);
  }
  cname_.assign(n, "");
  std::unordered_set<std::string> used;
  std::vector<int> replace;
  for (int k = 0; k < n; ++k) {
    const bool is_stored = names[k] != generated('C', columns_[k]);
    const bool keep = is_stored ? is_writable_name(names[k], false) : !stored.count(names[k]);
    if (keep) {
      cname_[k] = names[k];
      used.insert(names[k]);
    } else {
      replace.push_back(k);
    }
  }
  for (int k : replace) {
    std::string base = generated('C', columns_[k]), candidate = base;
    for (int i = 1; used.count(candidate); ++i) candidate = base + "_" + std::to_string(i);
    used.insert(candidate);
    cname_[k] = candidate;
    report(m_, 2, "LP_writefile: column %d name '%.60s%s' cannot be written in LP format; written as '%s'\n",
           columns_[k], names[k].c_str(), ellipsis(names[k]), candidate.c_str());
  }
}

void lp_writer::name_rows() {
  std::vector<std::string> names(rows_ + 1);
  std::vector<bool> is_stored(rows_ + 1, false);
  std::unordered_set<std::string> stored;
  for (int i = 1; i <= rows_; ++i) {
    const char* s = get_row_name(m_, i);
    names[i] = s ? s : "";
    is_stored[i] = names[i] != generated('R', i);
    if (is_stored[i]) stored.insert(names[i]);
  }
  label_.assign(rows_ + 1, "");
  std::unordered_set<std::string> used;
  std::vector<int> replace;
  for (int i = 1; i <= rows_; ++i) {
    // Without a label a row of fewer than two terms reads back as a bound.
    const bool needs_label = is_stored[i] || row(i).size() < 2;
    if (!needs_label) continue;
    const bool keep = is_stored[i] ? is_writable_name(names[i], true) : !stored.count(names[i]);
    if (keep) {
      label_[i] = names[i];
      used.insert(names[i]);
    } else {
      replace.push_back(i);
    }
  }
  for (int i : replace) {
    std::string base = generated('R', i), candidate = base;
    for (int k = 1; used.count(candidate) || stored.count(candidate); ++k)
      candidate = base + "_" + std::to_string(k);
    used.insert(candidate);
    label_[i] = candidate;
    report(m_, 2, "LP_writefile: row %d name '%.60s%s' cannot be written in LP format; written as '%s'\n", i,
           names[i].c_str(), ellipsis(names[i]), candidate.c_str());
  }
}

// How many leading columns the objective must list so that reading numbers
// every column as here: the columns after them must first appear, in order,
// in the rows or bound lines.
int lp_writer::objective_prefix() const {
  const int n = (int)columns_.size();
  const long never = -1;
  std::vector<long> first(n, never);
  long counter = 0;
  for (int i = 1; i <= rows_; ++i)
    for (const term& t : row(i))
      if (first[t.column] == never) first[t.column] = counter++;
  for (int k = 0; k < n; ++k)
    if (first[k] == never && !bound_line(k).empty()) first[k] = counter++;
  int prefix = 0;
  for (int k = n - 1; k >= 0; --k) {
    if (first[k] == never || (k + 1 < n && first[k] >= first[k + 1])) {
      prefix = k + 1;
      break;
    }
  }
  for (const term& t : row(0)) prefix = std::max(prefix, t.column + 1);
  return prefix;
}

void lp_writer::put_terms(std::span<const term> terms) {
  bool first = true;
  for (const term& t : terms) {
    if (!first) text_ += ' ';
    first = false;
    const std::string& name = cname_[t.column];
    // "+inf..." would scan as infinity.
    const bool gap = lower(name).compare(0, 3, "inf") == 0;
    if (t.value == -1)
      text_ += gap ? "- " : "-";
    else if (t.value == 1)
      text_ += gap ? "+ " : "+";
    else
      text_ += num(t.value, true) + " ";
    text_ += name;
  }
}

void lp_writer::put_value(double v) {
  if (std::fabs(v + inf_) < 1)
    text_ += "-Inf";
  else if (std::fabs(v - inf_) < 1)
    text_ += "+Inf";
  else
    text_ += num(v);
}

std::string lp_writer::bound_line(int k) const {
  const int j = columns_[k];
  const double l = get_lowbo(m_, j), u = get_upbo(m_, j);
  const std::string& name = cname_.empty() ? std::string() : cname_[k];
  if (l == u) return name + " = " + num(u) + ";";
  if (l != 0 && u < inf_) return (l <= -inf_ ? std::string("-Inf") : num(l)) + " <= " + name + " <= " + num(u) + ";";
  if (l != 0) {
    if (l <= -inf_) return name + " >= -Inf;";
    if (l >= inf_) return name + " >= +Inf;";
    return name + " >= " + num(l) + ";";
  }
  if (u < inf_) return name + " <= " + num(u) + ";";
  return "";
}

void lp_writer::put_sos() {
  sos_group* group = m_->sos_groups;
  if (!group || group->count == 0) return;
  std::vector<int> position(m_->n_columns + 1, -1);
  for (int k = 0; k < (int)columns_.size(); ++k) position[columns_[k]] = k;
  text_ += "\n/* SOS definitions */\n";
  for (int s = 0; s < group->count; ++s) {
    const sos_set* set = group->sets[s];
    const int number = s + 1;  // the reader's running number of the set
    std::string name = set->name ? set->name : "";
    if (!set->name || !*set->name) {
      name = "SOS";
    } else if (!is_writable_name(name, true)) {
      std::string replacement = "SOS" + std::to_string(number);
      report(m_, 2, "LP_writefile: SOS name '%.60s%s' cannot be written in LP format; written as '%s'\n",
             name.c_str(), ellipsis(name), replacement.c_str());
      name = replacement;
    }
    std::string members;
    int written = 0;
    const int n = set->members ? set->members[0] : 0;
    for (int i = 1; i <= n; ++i) {
      const int c = std::abs(set->members[i]);
      if (c < 1 || c > m_->n_columns || position[c] < 0) continue;
      ++written;
      if (written > 1) members += ",";
      members += cname_[position[c]];
      // The reader gives an unweighted member its position in the set.
      if (set->weights[i] != written) members += ":" + num(set->weights[i]);
    }
    text_ += "SOS\n";
    // "name:" must be followed by a member; an empty set is named "name::".
    text_ += name + (written ? ": " : ":: ") + members;
    text_ += " <= " + std::to_string(set->type);
    if (set->priority != number) text_ += ":" + std::to_string(set->priority);
    text_ += ";\n";
  }
}

bool lp_writer::flush(FILE* out) {
  const bool ok = std::fwrite(text_.data(), 1, text_.size(), out) == text_.size();
  text_.clear();
  if (!ok) io_error_ = true;
  return ok;
}

bool lp_writer::write(FILE* out) {
  if (is_add_rowmode(m_)) {
    report(m_, 3, "LP_writefile: Cannot write to LP file while in row entry mode.\n");
    return false;
  }
  inf_ = get_infinite(m_);
  rows_ = get_Nrows(m_);
  const int n_columns = get_Ncolumns(m_);
  // Negative halves of split free columns exist only inside a solve.
  std::vector<int> position(n_columns + 1, -1);
  for (int j = 1; j <= n_columns; ++j) {
    if (m_->free_split_map && m_->free_split_map[j] < 0) continue;
    position[j] = (int)columns_.size();
    columns_.push_back(j);
  }

  had_coef_.assign(rows_ + 1, false);
  // The stored elements column by column (so each row's terms come in column
  // order), in the caller's signs and units, into one row-wise array: linear
  // in the non-zeros, where a dense row per row would be quadratic on large
  // models. The first pass counts, the second fills.
  const sparse_matrix* matrix = m_->matrix;
  row_start_.assign(rows_ + 2, 0);
  auto each_element = [&](auto&& take) {
    for (int j = 1; j <= n_columns; ++j) {
      for (int k = matrix->column_ends[j - 1]; k < matrix->column_ends[j]; ++k) {
        const int i = matrix->elem_row[k];
        if (i < 0 || i > rows_) continue;  // an element of a row being deleted
        const double v = get_mat_byindex(m_, k, VX_FALSE, VX_TRUE);
        // NaN is written as 0 (num()), which the reader drops: such a column is
        // declared like one without coefficients, or it would not read back.
        if (v == 0 || std::isnan(v)) continue;
        had_coef_[i] = true;
        if (position[j] >= 0) take(i, term{position[j], v});
      }
    }
  };
  each_element([&](int i, const term&) { ++row_start_[i + 1]; });
  for (int i = 0; i <= rows_; ++i) row_start_[i + 1] += row_start_[i];
  terms_.resize(row_start_[rows_ + 1]);
  std::vector<int> fill(row_start_.begin(), row_start_.end() - 1);
  each_element([&](int i, const term& t) { terms_[fill[i]++] = t; });
  name_columns();
  name_rows();

  // Model name and objective.
  std::string model_name = get_lp_name(m_) ? get_lp_name(m_) : "";
  for (std::size_t p; (p = model_name.find("*/")) != std::string::npos;) model_name.replace(p, 2, "* /");
  if (!model_name.empty()) text_ += "/* " + model_name + " */\n";
  text_ += model_name.empty() ? "/* Objective function */\n" : "\n/* Objective function */\n";
  text_ += is_maxim(m_) ? "max: " : "min: ";
  {
    const int prefix = objective_prefix();
    std::vector<term> objective;
    std::size_t next = 0;
    for (int k = 0; k < prefix; ++k) {
      if (next < row(0).size() && row(0)[next].column == k)
        objective.push_back(row(0)[next++]);
      else
        objective.push_back({k, 0.0});  // declares the column in its place
    }
    put_terms(objective);
    const double constant = get_rh(m_, 0);
    if (constant != 0) text_ += " " + num(constant, true);
    text_ += ";\n";
  }

  // Constraints.
  if (rows_ > 0) text_ += "\n/* Constraints */\n";
  for (int i = 1; i <= rows_; ++i) {
    if (text_.size() >= kChunk && !flush(out)) return false;
    const double b = get_rh(m_, i), r = get_rh_range(m_, i);
    const bool ge = (get_constr_type(m_, i) & 3) == ROW_GE;
    const bool ranged = r != 0 && r < inf_;
    const std::string& label = label_[i];
    if (!label.empty()) text_ += label + ": ";
    if (columns_.empty()) {
      // No variable to write: a labelled constant row, and its range as a
      // second statement on the same label.
      text_ += "0 ";
      text_ += r == 0 ? "=" : ge ? ">=" : "<=";
      text_ += " ";
      put_value(b);
      text_ += ";\n";
      if (ranged) {
        text_ += label + ": ";
        text_ += ge ? "<= " : ">= ";
        put_value(ge ? b + r : b - r);
        text_ += ";\n";
      }
      continue;
    }
    if (ranged) {
      // The row's own side first, so that it reads back with its type.
      if (std::fabs(b) >= inf_)
        text_ += b < 0 ? "-Inf" : "+Inf";
      else
        text_ += num(b, true);
      text_ += ge ? " <= " : " >= ";
    }
    if (row(i).empty()) {
      text_ += "0 " + cname_[0];
    } else {
      // The reader takes a statement's first coefficient below 1e-10 as 0
      // and drops it (column included). Such a row starts with a 0 term of
      // another column, which that rule drops instead.
      const std::span<const term> terms = row(i);
      if (std::fabs(terms[0].value) < kLeadZero) {
        int other = terms.size() > 1 ? terms[1].column : (terms[0].column == 0 ? 1 : 0);
        if (other < (int)columns_.size()) text_ += "0 " + cname_[other] + " ";
      }
      put_terms(terms);
    }
    if (ranged) {
      text_ += ge ? " <= " : " >= ";
      put_value(ge ? b + r : b - r);
    } else {
      text_ += r == 0 ? " = " : ge ? " >= " : " <= ";
      put_value(b);
    }
    text_ += ";\n";
  }

  // Bounds and declarations.
  bool header = false;
  for (int k = 0; k < (int)columns_.size(); ++k) {
    if (text_.size() >= kChunk && !flush(out)) return false;
    std::string line = bound_line(k);
    if (line.empty()) continue;
    if (!header) text_ += "\n/* Variable bounds */\n";
    header = true;
    text_ += line + "\n";
  }
  auto declarations = [&](const char* caption, const char* keyword, vbool (*test)(model_rec*, int)) {
    bool first = true;
    for (int k = 0; k < (int)columns_.size(); ++k) {
      if (!test(m_, columns_[k])) continue;
      if (first) text_ += std::string("\n/* ") + caption + " */\n" + keyword + " " + cname_[k];
      else text_ += "," + cname_[k];
      first = false;
    }
    if (!first) text_ += ";\n";
  };
  declarations("Integer definitions", "int", is_int);
  declarations("Semi-continuous variables", "sec", is_semicont);
  put_sos();

  if (!flush(out)) return false;
  if (std::fflush(out) != 0 || std::ferror(out)) io_error_ = true;
  return !io_error_;
}

}  // namespace

bool write_model(model_rec* model, FILE* out, const char* caller) {
  if (!model || !out) return false;
  lp_writer writer(model);
  if (writer.write(out)) return true;
  if (writer.write_failed()) report(model, 1, "%s: write error\n", caller);
  return false;
}

bool LP_writefile(model_rec* model, const char* filename, const char* caller) {
  if (!model) return false;
  if (!filename) return write_model(model, model->output_stream ? model->output_stream : stdout, caller);
  FILE* f = std::fopen(filename, "w");
  if (!f) return false;
  bool ok = write_model(model, f, caller);
  if (std::fclose(f) != 0) {
    // What the close had still to write was lost.
    if (ok) report(model, 1, "%s: write error\n", caller);
    ok = false;
  }
  return ok;
}

}  // namespace vx::lp

vbool VX_CALL write_lp(model_rec* lp, const char* filename) {
  VX_GUARD(lp, "write_lp", VX_FALSE, {
    if (!lp || !filename) return VX_FALSE;
    return vx::lp::LP_writefile(lp, filename, "write_lp") ? VX_TRUE : VX_FALSE;
  });
}

// The caller's stream is written to directly: the model's report stream stays
// as it was (a stream the model opened itself is not closed by this call).
vbool VX_CALL write_LP(model_rec* lp, FILE* output) {
  VX_GUARD(lp, "write_LP", VX_FALSE, {
    if (!lp) return VX_FALSE;
    return vx::lp::write_model(lp, output ? output : stdout, "write_LP") ? VX_TRUE : VX_FALSE;
  });
}
