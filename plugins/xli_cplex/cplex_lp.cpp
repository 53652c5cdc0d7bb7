// Language-interface package for the CPLEX-style LP text format, as read and
// written by GLPK (glpsol --lp / --wlp) and other solvers:
//
//   \ comment to the end of the line
//   Minimize | Maximize            (also min, max, minimise, maximum, ...)
//    obj: 3 x + 2 y
//   Subject To                     (also such that, st, s.t.)
//    c1: x + y >= 2
//    c2: -4 <= x - y <= 5          (read; written as below)
//   Bounds
//    x <= 4    -2 <= y <= 3    z free    -Inf <= w <= 1    v = 2
//   Generals | Binaries | Semi-continuous
//    x ...
//   SOS
//    s1: S1:: x:1 y:2
//   End
//
// Section keywords count only as the first word of a line. Two conventions
// keep a written file readable by GLPK, which knows neither ranged rows nor
// objective constants, while reading back the same model:
//  - a ranged row is written as an equality with a range column named
//    "~r_<row>" bounded by [0, width]: "expr - ~r_i = low" for a
//    greater-or-equal row, "expr + ~r_i = high" for a less-or-equal row;
//  - a non-zero objective constant c is the term "c ~obj_const" of a column
//    fixed at 1 that appears in no row.
// The reader folds such columns back into ranges and the constant (it also
// folds GLPK's own "~r_" columns and its "constant term" comment). A model
// name that begins in a way the format refuses (digit, '.', '~', keyword) is
// written with a '_' in front, which the reader strips again; names with
// characters outside the format are written as "_r<i>" / "_c<j>". Special ordered sets and Lagrangean rows cannot be
// read back through the library's getters, so writing such a model fails
// with a message. The options text and the results flag are ignored.
//
// The package links nothing of the library: every call goes through the
// api table at the head of the model.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vexlin_plugin.h"

#define XLI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const vx_api_table& api(model_rec* lp) { return VX_HEAD(lp)->api; }

// ---- scanner ----------------------------------------------------------------

enum class tk { end, number, name, plus, minus, le, ge, eq, colon, dcolon, other };

struct token {
  tk kind;
  double value;
  std::string text;
  int line;
  bool line_start;  // first token of its line
};

bool name_char(unsigned char c) {
  return std::isalnum(c) || (c != 0 && std::strchr("!\"#$%&()/,.;?@_`'{}|~", c) != nullptr);
}

// Splits the text into tokens; false with a message on a character the
// format does not know. GLPK's "\* constant term = v *\" comment adds v to
// *constant; a "Problem: name" comment before any token names the model.
bool scan(const std::string& s, std::vector<token>& out, double* constant, std::string* problem, std::string* error,
          int* error_line) {
  size_t p = 0;
  int line = 1;
  bool line_start = true;
  auto push = [&](tk kind, std::string text, double value = 0) {
    out.push_back(token{kind, value, std::move(text), line, line_start});
    line_start = false;
  };
  while (p < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[p]);
    if (c == '\n') {
      line++;
      line_start = true;
      p++;
    } else if (std::isspace(c)) {
      p++;
    } else if (c == '\\') {
      size_t e = s.find('\n', p);
      if (e == std::string::npos) e = s.size();
      std::string comment = s.substr(p + 1, e - p - 1);
      double v;
      char name[256];
      if (std::sscanf(comment.c_str(), "* constant term = %lf", &v) == 1) *constant += v;
      if (out.empty() && std::sscanf(comment.c_str(), "* Problem: %255s *", name) == 1 &&
          std::strcmp(name, "Unnamed") != 0 && std::strcmp(name, "*\\") != 0)
        *problem = name;
      p = e;
    } else if (std::isdigit(c) || (c == '.' && p + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[p + 1])))) {
      size_t b = p;
      while (p < s.size() && (std::isdigit(static_cast<unsigned char>(s[p])) || s[p] == '.')) p++;
      if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        size_t q = p + 1;
        if (q < s.size() && (s[q] == '+' || s[q] == '-')) q++;
        if (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) {
          p = q;
          while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) p++;
        }
      }
      std::string text = s.substr(b, p - b);
      char* end = nullptr;
      double v = std::strtod(text.c_str(), &end);
      if (end == nullptr || *end != '\0') {
        *error = "bad number '" + text + "'";
        *error_line = line;
        return false;
      }
      // A literal beyond the double range would be stored as inf, which the
      // writer cannot put back as a number: refuse it here.
      if (!std::isfinite(v)) {
        *error = "number out of range '" + text + "'";
        *error_line = line;
        return false;
      }
      push(tk::number, text, v);
    } else if (name_char(c) && c != '.') {
      size_t b = p;
      while (p < s.size() && name_char(static_cast<unsigned char>(s[p]))) p++;
      push(tk::name, s.substr(b, p - b));
    } else if (c == '+') {
      push(tk::plus, "+"), p++;
    } else if (c == '-') {
      push(tk::minus, "-"), p++;
    } else if (c == ':') {
      if (p + 1 < s.size() && s[p + 1] == ':') {
        push(tk::dcolon, "::"), p += 2;
      } else {
        push(tk::colon, ":"), p++;
      }
    } else if (c == '<' || c == '>' || c == '=') {
      // <=, =<, <, >=, =>, >, =
      tk kind = tk::eq;
      size_t n = 1;
      char d = p + 1 < s.size() ? s[p + 1] : '\0';
      if (c == '<') {
        kind = tk::le;
        if (d == '=') n = 2;
      } else if (c == '>') {
        kind = tk::ge;
        if (d == '=') n = 2;
      } else if (d == '<') {
        kind = tk::le, n = 2;
      } else if (d == '>') {
        kind = tk::ge, n = 2;
      }
      push(kind, s.substr(p, n));
      p += n;
    } else {
      *error = std::string("unexpected character '") + static_cast<char>(c) + "'";
      *error_line = line;
      return false;
    }
  }
  out.push_back(token{tk::end, 0, "", line, true});
  return true;
}

std::string lower(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// ---- parsed model -----------------------------------------------------------

struct column_rec {
  std::string name;
  double lower = 0, upper = HUGE_VAL;
  bool is_int = false, is_sc = false;
  double obj = 0;
};

struct row_rec {
  std::string name;  // empty: the library's default name
  std::vector<std::pair<int, double>> terms;
  int type = 0;  // 1 <=, 2 >=, 3 =
  double rhs = 0;
  double range = -1;  // width when ranged
};

struct sos_rec {
  std::string name;
  int type = 1;
  std::vector<int> members;
  std::vector<double> weights;
};

enum class section { none, objective, constraints, bounds, generals, binaries, semis, sos, end };

class parser {
 public:
  parser(std::vector<token>& t, double infinity) : toks_(t), inf_(infinity) {}

  bool maximise = false;
  std::string objective_name;
  double constant = 0;
  std::vector<column_rec> columns;
  std::vector<row_rec> rows;
  std::vector<sos_rec> sets;
  std::string error;
  int error_line = 0;

  bool run() {
    int used = 0;
    section sec = keyword(pos_, &used);
    if (sec != section::objective) return fail("the file must begin with Minimize or Maximize");
    while (sec != section::end) {
      pos_ += used;
      bool ok = true;
      switch (sec) {
        case section::objective: ok = objective(); break;
        case section::constraints: ok = constraints(); break;
        case section::bounds: ok = bounds(); break;
        case section::generals:
        case section::binaries:
        case section::semis: ok = name_list(sec); break;
        case section::sos: ok = sos(); break;
        default: break;
      }
      if (!ok) return false;
      if (at().kind == tk::end) break;
      sec = keyword(pos_, &used);
      if (sec == section::none) return fail("unexpected '" + at().text + "'");
      if (sec == section::objective) return fail("a second objective section");
    }
    return true;
  }

 private:
  std::vector<token>& toks_;
  size_t pos_ = 0;
  double inf_;
  std::unordered_map<std::string, int> index_;

  const token& at(size_t k = 0) const {
    size_t i = pos_ + k;
    return i < toks_.size() ? toks_[i] : toks_.back();
  }
  bool fail(const std::string& text, int line = 0) {
    error = text;
    error_line = line > 0 ? line : at().line;
    return false;
  }

  // The section a keyword at token i opens (used = tokens it spans), or none.
  section keyword(size_t i, int* used) const {
    *used = 1;
    if (i >= toks_.size() || toks_[i].kind != tk::name || !toks_[i].line_start) return section::none;
    const std::string w = lower(toks_[i].text);
    auto next = [&](size_t k) -> const token& { return toks_[std::min(i + k, toks_.size() - 1)]; };
    if (w == "minimize" || w == "minimise" || w == "minimum" || w == "min") {
      maximise_next_ = false;
      return section::objective;
    }
    if (w == "maximize" || w == "maximise" || w == "maximum" || w == "max") {
      maximise_next_ = true;
      return section::objective;
    }
    // Anything else followed by a colon is a row label.
    if (next(1).kind == tk::colon) return section::none;
    if ((w == "subject" && lower(next(1).text) == "to") || (w == "such" && lower(next(1).text) == "that")) {
      *used = 2;
      return section::constraints;
    }
    if (w == "st" || w == "s.t.") return section::constraints;
    if (w == "bounds" || w == "bound") return section::bounds;
    if (w == "general" || w == "generals" || w == "gen" || w == "integer" || w == "integers")
      return section::generals;
    if (w == "binary" || w == "binaries" || w == "bin") return section::binaries;
    if (w == "semi" && next(1).kind == tk::minus && lower(next(2).text) == "continuous") {
      *used = 3;
      return section::semis;
    }
    if (w == "semi" || w == "semis" || w == "semi-continuous" || w == "semicontinuous") return section::semis;
    if (w == "sos") return section::sos;
    if (w == "end") return section::end;
    return section::none;
  }
  mutable bool maximise_next_ = false;

  bool at_keyword() const {
    int used;
    return keyword(pos_, &used) != section::none;
  }

  int column(const std::string& name) {
    auto it = index_.find(name);
    if (it != index_.end()) return it->second;
    int j = static_cast<int>(columns.size());
    columns.push_back(column_rec{});
    columns.back().name = name;
    columns.back().upper = inf_;
    index_.emplace(name, j);
    return j;
  }

  static bool is_infinity_word(const token& t) {
    if (t.kind != tk::name) return false;
    std::string w = lower(t.text);
    return w == "inf" || w == "infinity";
  }

  // A linear expression: terms into `terms`, constants into *constant. Stops
  // at a relation, a keyword at the start of a line, a row label or the end.
  bool expression(std::vector<std::pair<int, double>>& terms, double* constant) {
    bool any = false;
    while (true) {
      const token& t = at();
      if (t.kind == tk::end || t.kind == tk::le || t.kind == tk::ge || t.kind == tk::eq) break;
      if (at_keyword()) break;
      if (t.kind == tk::name && at(1).kind == tk::colon && any) break;  // next row's label
      double sign = 1;
      bool had_sign = false;
      while (at().kind == tk::plus || at().kind == tk::minus) {
        if (at().kind == tk::minus) sign = -sign;
        had_sign = true;
        pos_++;
      }
      if (any && !had_sign) return fail("missing '+' or '-' before '" + at().text + "'");
      double coef = 1;
      bool had_number = false;
      if (at().kind == tk::number) {
        coef = at().value;
        had_number = true;
        pos_++;
      }
      if (at().kind == tk::name && !at_keyword() && !is_infinity_word(at()) && at(1).kind != tk::colon) {
        terms.emplace_back(column(at().text), sign * coef);
        pos_++;
      } else if (had_number) {
        *constant += sign * coef;
      } else {
        return fail(at().kind == tk::end ? "unexpected end of file" : "missing variable name before '" + at().text + "'");
      }
      any = true;
    }
    return true;
  }

  // [sign] number | [sign] inf
  bool signed_value(double* v) {
    double sign = 1;
    while (at().kind == tk::plus || at().kind == tk::minus) {
      if (at().kind == tk::minus) sign = -sign;
      pos_++;
    }
    if (at().kind == tk::number) {
      *v = sign * at().value;
    } else if (is_infinity_word(at())) {
      *v = sign * inf_;
    } else {
      return fail("a number is expected, not '" + at().text + "'");
    }
    pos_++;
    return true;
  }

  bool starts_value() const {
    size_t k = 0;
    while (at(k).kind == tk::plus || at(k).kind == tk::minus) k++;
    return at(k).kind == tk::number || is_infinity_word(at(k));
  }

  bool objective() {
    maximise = maximise_next_;
    if (at().kind == tk::colon) pos_++;  // "max: ..." without a label
    if (at().kind == tk::name && at(1).kind == tk::colon && !at_keyword()) {
      objective_name = at().text;
      pos_ += 2;
    }
    std::vector<std::pair<int, double>> terms;
    if (!expression(terms, &constant)) return false;
    for (auto& [j, v] : terms) columns[j].obj += v;
    return true;
  }

  bool constraints() {
    while (at().kind != tk::end && !at_keyword()) {
      row_rec row;
      const int row_line = at().line;
      if (at().kind == tk::name && at(1).kind == tk::colon) {
        row.name = at().text;
        pos_ += 2;
      }
      // Optional left side "value relation" of a ranged row.
      double left = 0;
      tk left_rel = tk::end;
      if (starts_value()) {
        size_t save = pos_;
        double v;
        if (signed_value(&v) && (at().kind == tk::le || at().kind == tk::ge || at().kind == tk::eq)) {
          left = v;
          left_rel = at().kind;
          pos_++;
        } else {
          pos_ = save;
        }
      }
      double lhs_constant = 0;
      if (!expression(row.terms, &lhs_constant)) return false;
      tk rel = at().kind;
      if (rel != tk::le && rel != tk::ge && rel != tk::eq) {
        if (left_rel != tk::end && (row.terms.size() > 0)) {
          // "value <= expr" alone: the relation seen from the expression.
          rel = left_rel == tk::le ? tk::ge : left_rel == tk::ge ? tk::le : tk::eq;
          row.type = rel == tk::le ? 1 : rel == tk::ge ? 2 : 3;
          row.rhs = left - lhs_constant;
          rows.push_back(std::move(row));
          continue;
        }
        return fail("a relation (<=, >=, =) is expected");
      }
      pos_++;
      double right;
      if (!signed_value(&right)) return false;
      right -= lhs_constant;
      if (left_rel == tk::end) {
        row.type = rel == tk::le ? 1 : rel == tk::ge ? 2 : 3;
        row.rhs = right;
      } else {
        left -= lhs_constant;
        if (left_rel != rel || rel == tk::eq)
          return fail("a ranged row needs two relations of the same direction", row_line);
        double low = rel == tk::le ? left : right, high = rel == tk::le ? right : left;
        if (low > high) return fail("the range of the row is empty", row_line);
        // Stored as ">= low" with the range width, or an equality.
        row.type = low == high ? 3 : 2;
        row.rhs = low;
        if (low != high) row.range = high - low;
      }
      rows.push_back(std::move(row));
    }
    return true;
  }

  void apply(int j, tk rel, double v, bool value_on_left) {
    if (rel == tk::eq) {
      columns[j].lower = columns[j].upper = v;
      return;
    }
    bool is_upper = (rel == tk::le) != value_on_left;  // x <= v  or  v >= x
    if (is_upper) {
      columns[j].upper = v;
    } else {
      columns[j].lower = v;
    }
  }

  bool bounds() {
    while (at().kind != tk::end && !at_keyword()) {
      if (starts_value()) {
        double v1;
        if (!signed_value(&v1)) return false;
        tk r1 = at().kind;
        if (r1 != tk::le && r1 != tk::ge && r1 != tk::eq) return fail("a relation is expected in a bound");
        pos_++;
        if (at().kind != tk::name) return fail("a variable name is expected in a bound");
        int j = column(at().text);
        pos_++;
        apply(j, r1, v1, true);
        tk r2 = at().kind;
        if (r2 == tk::le || r2 == tk::ge || r2 == tk::eq) {
          pos_++;
          double v2;
          if (!signed_value(&v2)) return false;
          apply(j, r2, v2, false);
        }
        continue;
      }
      if (at().kind != tk::name) return fail("a bound is expected, not '" + at().text + "'");
      int j = column(at().text);
      pos_++;
      if (at().kind == tk::name && lower(at().text) == "free") {
        columns[j].lower = -inf_;
        columns[j].upper = inf_;
        pos_++;
        continue;
      }
      tk r = at().kind;
      if (r != tk::le && r != tk::ge && r != tk::eq) return fail("a relation or 'free' is expected in a bound");
      pos_++;
      double v;
      if (!signed_value(&v)) return false;
      apply(j, r, v, false);
    }
    return true;
  }

  bool name_list(section sec) {
    while (at().kind != tk::end && !at_keyword()) {
      if (at().kind != tk::name) return fail("a variable name is expected, not '" + at().text + "'");
      column_rec& c = columns[column(at().text)];
      pos_++;
      if (sec == section::semis) {
        c.is_sc = true;
      } else {
        c.is_int = true;
        if (sec == section::binaries) {
          c.lower = 0;
          c.upper = 1;
        }
      }
    }
    return true;
  }

  bool sos() {
    while (at().kind != tk::end && !at_keyword()) {
      sos_rec set;
      if (at().kind == tk::name && at(1).kind == tk::colon) {
        set.name = at().text;
        pos_ += 2;
      }
      if (at().kind != tk::name || at(1).kind != tk::dcolon) return fail("S1:: or S2:: is expected");
      std::string type = lower(at().text);
      if (type != "s1" && type != "s2") return fail("S1:: or S2:: is expected");
      set.type = type == "s1" ? 1 : 2;
      pos_ += 2;
      while (at().kind == tk::name && at(1).kind == tk::colon && at(2).kind == tk::number) {
        set.members.push_back(column(at().text));
        set.weights.push_back(at(2).value);
        pos_ += 3;
      }
      if (set.members.empty()) return fail("a set without members");
      if (set.name.empty()) set.name = "SOS" + std::to_string(sets.size() + 1);
      sets.push_back(std::move(set));
    }
    return true;
  }
};

// GLPK's and our own range columns back into row ranges, our constant
// column into the objective constant. Returns the kept column numbers.
std::vector<int> fold_conventions(parser& m) {
  const size_t n = m.columns.size();
  std::vector<int> entries(n, 0), row_of(n, -1);
  std::vector<double> coef_of(n, 0);
  for (size_t i = 0; i < m.rows.size(); i++) {
    for (auto& [j, v] : m.rows[i].terms) {
      entries[j]++;
      row_of[j] = static_cast<int>(i);
      coef_of[j] = v;
    }
  }
  std::vector<bool> drop(n, false);
  for (size_t j = 0; j < n; j++) {
    column_rec& c = m.columns[j];
    if (c.is_int || c.is_sc) continue;
    if (c.name == "~obj_const" && entries[j] == 0 && c.lower == c.upper) {
      m.constant += c.obj * c.lower;
      drop[j] = true;
    } else if (c.name.compare(0, 3, "~r_") == 0 && c.obj == 0 && entries[j] == 1 && c.lower == 0 &&
               std::isfinite(c.upper) && c.upper > 0 && std::fabs(coef_of[j]) == 1) {
      row_rec& r = m.rows[row_of[j]];
      if (r.type != 3 || r.range >= 0) continue;
      // expr - s = rhs: expr in [rhs, rhs + w]; expr + s = rhs: [rhs - w, rhs].
      r.type = coef_of[j] < 0 ? 2 : 1;
      r.range = c.upper;
      drop[j] = true;
    }
  }
  std::vector<int> kept;
  std::vector<int> renumber(n, -1);
  for (size_t j = 0; j < n; j++)
    if (!drop[j]) {
      renumber[j] = static_cast<int>(kept.size());
      kept.push_back(static_cast<int>(j));
    }
  for (row_rec& r : m.rows) {
    std::vector<std::pair<int, double>> t;
    for (auto& [j, v] : r.terms)
      if (!drop[j]) t.emplace_back(j, v);
    r.terms.swap(t);
  }
  for (sos_rec& s : m.sets)
    for (int& j : s.members) j = renumber[j];
  // Terms keep the old numbers; the builder maps them through `kept`.
  return kept;
}

std::string decode_name(const std::string& name);

bool build(model_rec* lp, parser& m) {
  const vx_api_table& a = api(lp);
  std::vector<int> kept = fold_conventions(m);
  std::vector<int> new_index(m.columns.size(), 0);
  for (size_t k = 0; k < kept.size(); k++) new_index[kept[k]] = static_cast<int>(k) + 1;

  // Rows first (empty), then the columns with their entries.
  for (const row_rec& r : m.rows)
    if (!a.add_constraintex(lp, 0, nullptr, nullptr, r.type, r.rhs)) return false;
  std::vector<std::vector<std::pair<int, double>>> by_column(kept.size());
  for (size_t i = 0; i < m.rows.size(); i++)
    for (auto& [j, v] : m.rows[i].terms) {
      auto& col = by_column[new_index[j] - 1];
      if (!col.empty() && col.back().first == static_cast<int>(i) + 1) {
        col.back().second += v;  // the same variable twice in a row
      } else {
        col.emplace_back(static_cast<int>(i) + 1, v);
      }
    }
  std::vector<double> values;
  std::vector<int> rownos;
  for (size_t k = 0; k < kept.size(); k++) {
    const column_rec& c = m.columns[kept[k]];
    values.clear();
    rownos.clear();
    if (c.obj != 0) {
      values.push_back(c.obj);
      rownos.push_back(0);
    }
    for (auto& [i, v] : by_column[k])
      if (v != 0) {
        values.push_back(v);
        rownos.push_back(i);
      }
    int j = static_cast<int>(k) + 1;
    if (!a.add_columnex(lp, static_cast<int>(values.size()), values.data(), rownos.data())) return false;
    if (!a.set_col_name(lp, j, decode_name(c.name).c_str())) return false;
    if (!a.set_lowbo(lp, j, c.lower) || !a.set_upbo(lp, j, c.upper)) return false;
    if (c.is_int && !a.set_int(lp, j, 1)) return false;
    if (c.is_sc && !a.set_semicont(lp, j, 1)) return false;
  }
  for (size_t i = 0; i < m.rows.size(); i++) {
    const row_rec& r = m.rows[i];
    int row = static_cast<int>(i) + 1;
    if (!r.name.empty() && !a.set_row_name(lp, row, decode_name(r.name).c_str())) return false;
    if (r.range >= 0 && !a.set_rh_range(lp, row, r.range)) return false;
  }
  if (!m.objective_name.empty()) a.set_row_name(lp, 0, decode_name(m.objective_name).c_str());
  if (m.constant != 0) a.set_rh(lp, 0, m.constant);
  for (const sos_rec& s : m.sets) {
    std::vector<int> members;
    std::vector<double> weights;
    for (size_t k = 0; k < s.members.size(); k++)
      if (s.members[k] >= 0) {
        members.push_back(s.members[k] + 1);
        weights.push_back(s.weights[k]);
      }
    int priority = static_cast<int>(&s - m.sets.data()) + 1;
    if (a.add_SOS(lp, s.name.c_str(), s.type, priority, static_cast<int>(members.size()), members.data(),
                  weights.data()) == 0)
      return false;
  }
  if (m.maximise) a.set_maxim(lp);
  return true;
}

bool read_file(const char* filename, std::string* text) {
  FILE* f = std::fopen(filename, "rb");
  if (f == nullptr) return false;
  char buffer[65536];
  size_t n;
  bool ok = true;
  // A control byte that no text holds (NUL, most below a blank) ends the
  // reading with a failure: /dev/zero or random bytes are not gathered.
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    for (size_t i = 0; i < n && ok; ++i) {
      const int c = static_cast<unsigned char>(buffer[i]);
      if ((c < 0x20 && !(c >= '\t' && c <= '\r')) || c == 0x7f) ok = false;
    }
    if (ok) text->append(buffer, n);
  }
  ok = ok && !std::ferror(f);
  std::fclose(f);
  return ok;
}

// ---- writer -----------------------------------------------------------------

const char* const reserved_words[] = {"minimize", "minimise", "minimum", "min",      "maximize", "maximise",
                                      "maximum",  "max",      "subject", "such",     "st",       "s.t.",
                                      "bounds",   "bound",    "general", "generals", "gen",      "integer",
                                      "integers", "binary",   "binaries", "bin",     "semi",     "semis",
                                      "semi-continuous", "semicontinuous", "sos", "end", "free", "inf",
                                      "infinity", "to",       "that"};

bool writable_name(const char* name) {
  if (name == nullptr || *name == '\0' || std::strlen(name) > 255) return false;
  unsigned char first = static_cast<unsigned char>(name[0]);
  if (std::isdigit(first) || first == '.' || first == '~') return false;
  for (const char* p = name; *p; p++)
    if (!name_char(static_cast<unsigned char>(*p))) return false;
  std::string w = lower(name);
  for (const char* r : reserved_words)
    if (w == r) return false;
  // "e12" style names could be taken for the exponent of a number before them.
  if ((first == 'e' || first == 'E') && name[1] != '\0') {
    bool digits = true;
    for (const char* p = name + 1; *p; p++) digits = digits && std::isdigit(static_cast<unsigned char>(*p));
    if (digits) return false;
  }
  return true;
}

// Names the format cannot carry only because of how they begin (a digit, a
// '.', a '~', a keyword) are written with a '_' in front; a leading '_' is
// added again to names that would otherwise read back as such a form, so
// reading strips exactly one added '_'. Names with characters outside the
// format stay lossy ("_r<i>", "_c<j>").
bool needs_prefix(const char* name) {
  if (!writable_name(name)) return true;
  return name[0] == '_' && needs_prefix(name + 1);
}

bool encode_name(const char* name, std::string* out) {
  if (name == nullptr) return false;
  if (!needs_prefix(name)) {
    *out = name;
    return true;
  }
  std::string prefixed = std::string("_") + name;
  if (!writable_name(prefixed.c_str())) return false;
  *out = prefixed;
  return true;
}

std::string decode_name(const std::string& name) {
  return name.size() > 1 && name[0] == '_' && needs_prefix(name.c_str() + 1) ? name.substr(1) : name;
}

// Shortest text that reads back as the same double.
std::string number(double v) {
  char buf[40];
  for (int digits : {12, 15, 17}) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

class writer {
 public:
  explicit writer(FILE* f) : f_(f) {}
  void text(const std::string& s) {
    std::fputs(s.c_str(), f_);
    width_ += s.size();
  }
  void newline() {
    std::fputc('\n', f_);
    width_ = 0;
  }
  // " + 3 x" with the line broken before it grows too long.
  void term(double coef, const std::string& name, bool first) {
    (void)first;
    std::string t = coef < 0 ? " -" : " +";
    double mag = std::fabs(coef);
    if (mag != 1) t += " " + number(mag);
    t += " " + name;
    if (width_ + t.size() > 78 && width_ > 0) {
      newline();
      text(" ");
    }
    text(t);
  }

 private:
  FILE* f_;
  size_t width_ = 0;
};

bool write_model(model_rec* lp, FILE* f) {
  const vx_api_table& a = api(lp);
  const int rows = a.get_Nrows(lp), cols = a.get_Ncolumns(lp);
  const double inf = a.get_infinite(lp);
  auto report = VX_HEAD(lp)->internal.report;

  for (int j = 1; j <= cols; j++)
    if (a.is_SOS_var(lp, j)) {
      report(lp, 1, "xli_writemodel: special ordered sets cannot be written in this format\n");
      return false;
    }
  if (a.get_Lrows(lp) > 0) {
    report(lp, 1, "xli_writemodel: Lagrangean rows cannot be written in this format\n");
    return false;
  }
  if (cols == 0 && rows > 0) {
    report(lp, 1, "xli_writemodel: rows without any column cannot be written in this format\n");
    return false;
  }

  std::vector<std::string> colname(cols + 1), rowname(rows + 1);
  for (int j = 1; j <= cols; j++)
    if (!encode_name(a.get_col_name(lp, j), &colname[j])) colname[j] = "_c" + std::to_string(j);
  for (int i = 1; i <= rows; i++)
    if (!encode_name(a.get_row_name(lp, i), &rowname[i])) rowname[i] = "_r" + std::to_string(i);
  std::string objname;
  if (!encode_name(a.get_row_name(lp, 0), &objname)) objname = "obj";

  // The matrix by rows, gathered from the columns.
  std::vector<std::vector<std::pair<int, double>>> byrow(rows + 1);
  std::vector<double> column(rows + 1);
  for (int j = 1; j <= cols; j++) {
    if (!a.get_column(lp, j, column.data())) return false;
    for (int i = 0; i <= rows; i++)
      if (column[i] != 0) byrow[i].emplace_back(j, column[i]);
  }

  writer w(f);
  const char* lpname = a.get_lp_name(lp);
  w.text(std::string("\\* Problem: ") + (lpname && *lpname ? lpname : "Unnamed") + " *\\");
  w.newline();
  w.newline();
  w.text(a.is_maxim(lp) ? "Maximize" : "Minimize");
  w.newline();
  w.text(" " + objname + ":");
  // Every column appears in the objective, with 0 where it has no cost, so
  // that a reader numbers the columns in the model's order.
  std::vector<double> cost(cols + 1, 0);
  for (auto& [j, v] : byrow[0]) cost[j] = v;
  bool first = true;
  for (int j = 1; j <= cols; j++) {
    w.term(cost[j], colname[j], first);
    first = false;
  }
  const double constant = a.get_rh(lp, 0);
  if (constant != 0) {
    w.term(constant, "~obj_const", first);
    first = false;
  }
  w.newline();

  std::vector<std::pair<int, double>> range_columns;  // row, width
  if (rows > 0) {
    w.newline();
    w.text("Subject To");
    w.newline();
  }
  for (int i = 1; i <= rows; i++) {
    const int type = a.get_constr_type(lp, i) & 3;
    const double rhs = a.get_rh(lp, i);
    const double range = a.get_rh_range(lp, i);
    w.text(" " + rowname[i] + ":");
    first = true;
    for (auto& [j, v] : byrow[i]) {
      w.term(v, colname[j], first);
      first = false;
    }
    if (first) w.term(0, colname[1], true);
    const char* rel = type == 1 ? "<=" : type == 2 ? ">=" : "=";
    if (type != 3 && std::fabs(range) < inf && std::fabs(rhs) < inf) {
      w.term(type == 2 ? -1 : 1, "~r_" + std::to_string(i), false);
      range_columns.emplace_back(i, std::fabs(range));
      rel = "=";
    }
    w.text(std::string(" ") + rel + " " + number(rhs));
    w.newline();
  }

  // Bounds: only what differs from the format's default [0, +Inf).
  bool header = false;
  auto bound_line = [&](const std::string& s) {
    if (!header) {
      w.newline();
      w.text("Bounds");
      w.newline();
      header = true;
    }
    w.text(" " + s);
    w.newline();
  };
  for (auto& [i, width] : range_columns) bound_line("0 <= ~r_" + std::to_string(i) + " <= " + number(width));
  if (constant != 0) bound_line("~obj_const = 1");
  for (int j = 1; j <= cols; j++) {
    const double lo = a.get_lowbo(lp, j), up = a.get_upbo(lp, j);
    const bool lo_inf = lo <= -inf, up_inf = up >= inf;
    const std::string& n = colname[j];
    if (lo_inf && up_inf) {
      bound_line(n + " free");
    } else if (lo_inf) {
      bound_line("-Inf <= " + n + " <= " + number(up));
    } else if (up_inf) {
      if (lo != 0) bound_line(n + " >= " + number(lo));
    } else if (lo == up) {
      bound_line(n + " = " + number(lo));
    } else {
      bound_line(number(lo) + " <= " + n + " <= " + number(up));
    }
  }

  auto name_section = [&](const char* title, vbool (VX_CALL *test)(model_rec*, int)) {
    bool any = false;
    for (int j = 1; j <= cols; j++) {
      if (!test(lp, j)) continue;
      if (!any) {
        w.newline();
        w.text(title);
        w.newline();
        any = true;
      }
      w.text(" " + colname[j]);
      w.newline();
    }
  };
  name_section("Generals", a.is_int);
  name_section("Semi-continuous", a.is_semicont);
  w.newline();
  w.text("End");
  w.newline();
  return true;
}

}  // namespace

XLI_EXPORT const char* VX_CALL xli_name(void) { return "CPLEX LP format v1.0"; }

XLI_EXPORT vbool VX_CALL xli_compatible(model_rec* lp, int xliversion, int libversion) {
  return lp != nullptr && xliversion == VX_XLI_INTERFACE_VERSION && libversion == VX_LIBRARY_MAJOR_VERSION;
}

XLI_EXPORT vbool VX_CALL xli_readmodel(model_rec* lp, const char* modelname, const char* dataname,
                                       const char* options, int verbose) {
  (void)dataname;
  (void)options;
  (void)verbose;
  if (lp == nullptr) return 0;
  auto report = VX_HEAD(lp)->internal.report;
  try {
    std::string text;
    if (modelname == nullptr || !read_file(modelname, &text)) {
      report(lp, 1, "xli_readmodel: cannot read file %s\n", modelname ? modelname : "(null)");
      return 0;
    }
    std::vector<token> tokens;
    double comment_constant = 0;
    std::string problem, error;
    int line = 0;
    if (!scan(text, tokens, &comment_constant, &problem, &error, &line)) {
      report(lp, 1, "xli_readmodel: %s:%d: %s\n", modelname, line, error.c_str());
      return 0;
    }
    parser m(tokens, api(lp).get_infinite(lp));
    if (!m.run()) {
      report(lp, 1, "xli_readmodel: %s:%d: %s\n", modelname, m.error_line, m.error.c_str());
      return 0;
    }
    m.constant += comment_constant;
    if (!problem.empty()) api(lp).set_lp_name(lp, problem.c_str());
    if (!build(lp, m)) {
      report(lp, 1, "xli_readmodel: %s: the model could not be built\n", modelname);
      return 0;
    }
    return 1;
  } catch (...) {
    report(lp, 1, "xli_readmodel: not enough memory\n");
    return 0;
  }
}

XLI_EXPORT vbool VX_CALL xli_writemodel(model_rec* lp, const char* filename, const char* options, vbool results) {
  (void)options;
  (void)results;
  if (lp == nullptr) return 0;
  auto report = VX_HEAD(lp)->internal.report;
  try {
    FILE* f = filename != nullptr ? std::fopen(filename, "w") : stdout;
    if (f == nullptr) {
      report(lp, 1, "xli_writemodel: cannot open file %s\n", filename);
      return 0;
    }
    bool ok = write_model(lp, f);
    ok = std::fflush(f) == 0 && !std::ferror(f) && ok;
    if (f != stdout) ok = std::fclose(f) == 0 && ok;
    return ok ? 1 : 0;
  } catch (...) {
    report(lp, 1, "xli_writemodel: not enough memory\n");
    return 0;
  }
}
