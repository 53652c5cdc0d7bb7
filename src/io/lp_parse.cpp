// Parser of the LP text format: grammar and meaning of every statement.
#include "io/lp_parse.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "frame/report.hpp"

namespace vx::lp {

namespace {

constexpr double kZero = 1e-10;  // summed coefficients below this are exactly 0

// Swapping the two sides of a relation, or dividing it by a negative number, turns <= into >= and
// back; "=" stays as it is.
int mirrored(int op) { return op == REL_LE ? REL_GE : op == REL_GE ? REL_LE : op; }

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A message longer than 511 characters is cut off, still terminated, so a very long variable name
// shortens the text but cannot overrun the buffer.
std::string format(const char* fmt, ...) {
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return buffer;
}

bool is_number(int code) { return code == INTEGER_NUMBER || code == REAL_NUMBER; }
bool is_section(int code) { return code == INT_SECTION || code == SEC_SECTION || code == SOS_SECTION; }

// Integer parts of numbers that name a type or priority; kept in range.
int small_int(double v) {
  v += 0.1;
  // Written as a negated test so that NaN ends up here too; converting NaN or an out-of-range
  // double to int would be undefined behaviour.
  if (!(v < 2147483647.0)) return 2147483647;
  if (v < -2147483647.0) return -2147483647;
  return (int)v;
}

}  // namespace

bool lp_parser::side::has_var() const {
  for (const item& i : items)
    if (i.is_var) return true;
  return false;
}

// Sums the items that did not become variables: for "3 x + 2 + 4" this is 6. An infinity side has
// no items and answers with its signed value instead.
double lp_parser::side::constants() const {
  if (is_infinity) return infinity;
  double sum = 0;
  for (const item& i : items)
    if (!i.is_var) sum += i.value;
  return sum;
}

lp_parser::lp_parser(std::string_view text, int verbosity)
    : scan_(text, [this](const char* message) {
        if (verbosity_ >= 1) report(nullptr, 1, "%s on line %d\n", message, scan_.line());
      }),
      verbosity_(verbosity) {
  // Row 0 must exist before parse_objective adds its constant to it. Constraint rows therefore
  // start at 1, and op 4 is none of the three relations that range_on_row compares.
  store_.rows.emplace_back();  // the objective
  store_.rows[0].op = 4;
}

void lp_parser::error(const char* text) {
  if (verbosity_ >= 1) report(nullptr, 1, "%s on line %d\n", text, line());
  // Callers rely on this throw: the code after a call of error() assumes that the tested condition
  // holds.
  throw read_failed{};
}

void lp_parser::warning(const char* text) {
  if (verbosity_ >= 4) report(nullptr, 4, "%s on line %d\n", text, line());
}

void lp_parser::parse() {
  try {
    // Primes tok_ with the first token. From here on every parse function starts with its first
    // token already in tok_ and leaves the first token of the next statement there.
    advance();
    parse_objective();
    while (tok_.code != TOK_END && !is_section(tok_.code)) parse_constraint();
    while (is_section(tok_.code)) parse_section();
    // Once a section has begun no constraint can follow, so "int x; x + y >= 2;" stops here at the
    // second statement.
    if (tok_.code != TOK_END) error("parse error");
  } catch (const scan_fatal&) {
    // The scanner has passed its message to the callback already, so the exception only changes
    // type and callers need to catch read_failed alone.
    throw read_failed{};
  }
}

bool lp_parser::at_term_start() const {
  switch (tok_.code) {
    case SIGN:
    case INTEGER_NUMBER:
    case REAL_NUMBER:
    case TIMES:
    case IDENTIFIER: return true;
    default: return false;
  }
}

// The scanner gives "<", "<=" and "=" the same code, so the token's text tells equality apart. It
// has to be read before advance() replaces tok_.
int lp_parser::take_operator() {
  int op = REL_LE;
  if (tok_.code == GREATER_OPERATOR)
    op = REL_GE;
  else if (tok_.text == "=")
    op = REL_EQ;
  advance();
  return op;
}

// term: SIGN? number | SIGN? TIMES? IDENTIFIER. A number directly followed
// by a variable without a sign of its own is that variable's coefficient;
// "*" may stand only between such a number and its variable.
std::vector<lp_parser::item> lp_parser::parse_linear_sum() {
  std::vector<item> out;
  // Kept as an index because push_back may move the items. In "2 3 x" the 3 becomes the
  // coefficient of x and the 2 remains a constant.
  int coefficient = -1;  // index of a number that the next variable may take
  while (at_term_start()) {
    bool has_sign = false, negative = false;
    if (tok_.code == SIGN) {
      has_sign = true;
      negative = tok_.negative;
      advance();
      if (!is_number(tok_.code) && tok_.code != TIMES && tok_.code != IDENTIFIER) error("parse error");
    }
    if (is_number(tok_.code)) {
      item number;
      number.value = negative ? -tok_.value : tok_.value;
      out.push_back(number);
      coefficient = (int)out.size() - 1;
      advance();
      continue;
    }
    bool times = false;
    if (tok_.code == TIMES) {
      times = true;
      advance();
      if (tok_.code != IDENTIFIER) error("parse error");
    }
    // In "3 x" the stored number is turned into the variable's item in place, sign included. In "3
    // + x" the sign starts a new term, so 3 stays a constant and x gets 1.
    if (!has_sign && coefficient >= 0) {
      out[coefficient].is_var = true;
      out[coefficient].name = tok_.text;
    } else {
      if (times) error("parse error");
      item var;
      var.is_var = true;
      var.name = tok_.text;
      var.value = negative ? -1 : 1;
      out.push_back(var);
    }
    // A number serves one variable only: in "3 x y" the y finds no coefficient waiting and gets 1.
    coefficient = -1;
    advance();
  }
  return out;
}

// An infinity can only be a whole side, not a term of a sum. With neither an infinity nor a term,
// present stays false and the caller decides whether that is allowed.
lp_parser::side lp_parser::parse_side() {
  side s;
  if (tok_.code == INFINITY_VALUE) {
    s.present = true;
    s.is_infinity = true;
    s.infinity = tok_.negative ? -tok_.value : tok_.value;
    advance();
  } else if (at_term_start()) {
    s.present = true;
    s.items = parse_linear_sum();
  }
  return s;
}

void lp_parser::parse_objective() {
  if (tok_.code == MAXIMISE) {
    store_.maximise = true;
    advance();
  } else if (tok_.code == MINIMISE) {
    store_.maximise = false;
    advance();
  }
  std::vector<item> terms;
  // The objective may be empty, as in "max: ;", but its ";" is required. The first statement of
  // the text is taken as the objective even without a keyword.
  if (at_term_start()) terms = parse_linear_sum();
  if (tok_.code != END_OF_STATEMENT) error("parse error");
  // Objective terms are stored at once (a zero one still creates its
  // column); constants keep the sign they are written with.
  for (const item& i : terms) {
    if (i.is_var)
      store_coef(i.name, 0, i.value);
    else
      store_.rows[0].rhs += i.value;
  }
  // Finite constants can still overflow when added, so the sum is tested and not each term.
  if (!std::isfinite(store_.rows[0].rhs)) error("Error: objective constant is not a finite number");
  advance();
}

// Reads the form [label] [side] op side [op number] and leaves its meaning to statement(). The
// left side may be missing only after a label, as in "R1: <= 5;".
void lp_parser::parse_constraint() {
  std::string label;
  bool has_label = false;
  if (tok_.code == LABEL) {
    label = tok_.text;
    has_label = true;
    advance();
  }
  side left = parse_side();
  if (!left.present && !has_label) error("parse error");
  if (!at_operator()) error("parse error");
  const int op = take_operator();
  side right = parse_side();
  if (!right.present) error("parse error");

  bool has_range = false;
  int range_op = REL_LE;
  double range_value = 0;
  if (at_operator()) {
    has_range = true;
    range_op = take_operator();
    if (tok_.code == INFINITY_VALUE) {
      range_value = tok_.negative ? -tok_.value : tok_.value;
      advance();
    } else {
      // The second limit is one optionally signed number, not a sum, so "3 <= x <= 4 + 4" is
      // refused at the second 4's sign.
      bool negative = false;
      if (tok_.code == SIGN) {
        negative = tok_.negative;
        advance();
      }
      if (!is_number(tok_.code)) error("parse error");
      range_value = negative ? -tok_.value : tok_.value;
      advance();
    }
  }
  if (tok_.code != END_OF_STATEMENT) error("parse error");
  statement(has_label ? &label : nullptr, left, op, right, has_range, range_op, range_value);
  // Moves on only after statement() has run, so that its messages carry the line of this ";" and
  // not that of the next token.
  advance();
}

// Decides between a second limit on an old row, a new row and a bound. A label or two different
// variables make a row; a single unlabelled variable, even if repeated, makes a bound.
void lp_parser::statement(const std::string* label, side& left, int op, side& right, bool has_range,
                          int range_op, double range_value) {
  const bool left_var = left.has_var(), right_var = right.has_var();

  // "label: op value;" puts a second limit on the row the label names.
  if (label && !left.present && !right_var && !has_range) {
    auto it = store_.row_index.find(*label);
    if (it == store_.row_index.end()) error("Error: range for undefined row");
    range_on_row(it->second, op, limit(right.constants()));
    return;
  }
  // Two limits need the variables in the middle, as in "3 <= x + y <= 8". A range after variables
  // on the left is refused.
  if (has_range && (left_var || !right_var)) error("parse error");
  if (!label && !left_var && !right_var) error("parse error");

  // This is the index create() will append at, so no other row may be added before then. A label
  // always leads to a row, so the index entered below becomes valid.
  const int row = (int)store_.rows.size();
  // A label seen before keeps naming its first row; this one stays unnamed.
  if (label && store_.row_index.emplace(*label, row).second) store_.row_labels.emplace_back(*label, row);

  // Constants on the left and the variables on the right: the row is kept
  // as written with the variables on the left ("3 >= x" is x <= 3).
  const bool negated = !left_var && right_var;
  const double sign = negated ? -1 : 1;
  bool is_row = label != nullptr;
  bool created = false;
  // The first variable is held back until it is clear whether a row or a bound results. "x + x >=
  // 2" stays pending with 2 and becomes x >= 1; in "x + y >= 2" the y forces the row.
  bool pending = false;
  std::string pending_name;
  double pending_value = 0;

  // Hands the held-back variable to the new row. If its terms cancelled, as x does in "x - x + y
  // >= 2", it is dropped with a warning and gets no column from this statement.
  auto flush = [&] {
    if (!pending) return;
    double v = pending_value;
    if (std::fabs(v) < kZero) v = 0;
    if (v == 0)
      warning(format("Warning, variable %s has an effective coefficient of 0, ignored", pending_name.c_str()).c_str());
    else
      store_coef(pending_name, row, v * sign);
    pending = false;
  };
  auto create = [&] {
    store_.rows.emplace_back();
    created = true;
    flush();
  };
  auto take = [&](const item& i, double side_sign) {
    const double v = i.value * side_sign;
    // With the row in place terms go straight to store_coef, which does the merging of repeated
    // variables from then on.
    if (created) {
      store_coef(i.name, row, v * sign);
    } else if (!pending) {
      pending = true;
      pending_name = i.name;
      pending_value = v;
    } else if (pending_name == i.name) {
      pending_value += v;
    } else {
      is_row = true;
      create();
      store_coef(i.name, row, v * sign);
    }
  };

  for (const item& i : left.items)
    if (i.is_var) take(i, 1);
  // Ends the left side of a labelled row before the right one is read. In "R1: 3 x >= x" the 3 is
  // stored first and -1 is added to it. If the two cancel, the column and a zero entry remain,
  // whereas a pending sum would be dropped.
  if (is_row && pending && !created) create();
  for (const item& i : right.items)
    if (i.is_var) take(i, -1);
  if (is_row && !created) create();

  // Constants move to the right: "3 x + 2 >= 8" gets 8 - 2 = 6.
  const double rhs = limit(right.constants() - left.constants());
  if (created) {
    row_record& r = store_.rows[row];
    r.op = negated ? mirrored(op) : op;
    r.rhs = negated ? -rhs : rhs;
    if (r.rhs == 0) r.rhs = 0;  // no -0
    // Must follow the setting of op and rhs, which range_on_row checks against. In "3 <= x + y + 1
    // <= 8" the row is >= 2 and the range <= 7; range_op needs no mirroring because the variables
    // already stand to its left.
    if (has_range) range_on_row(row, range_op, limit(range_value - right.constants()));
    return;
  }
  // A single variable and no label: a bound.
  if (std::fabs(pending_value) < kZero) pending_value = 0;
  bound(pending_name, pending_value, op, rhs);
  // A range implies that the variable stood on the right and was collected negated, so its sign is
  // turned back. "3 <= 2 x <= 8" calls bound with -2 and -3, giving x >= 1.5, and then with 2 and
  // 8, giving x <= 4.
  if (has_range) bound(pending_name, -pending_value, range_op, limit(range_value - right.constants()));
}

void lp_parser::range_on_row(int row, int op, double value) {
  row_record& r = store_.rows[row];
  if (op == r.op) error("Error: relational operator for range is the same as relation operator for equation");
  if (r.range_op != -1) error("Error: There was already a range for this row");
  // Equal limits are accepted: a row <= 8 may get >= 8 but not >= 9. An equality takes no range on
  // either side.
  const bool conflict = r.op == REL_EQ || op == REL_EQ || (r.op == REL_LE && op == REL_GE && value > r.rhs) ||
                        (r.op == REL_GE && op == REL_LE && value < r.rhs);
  if (conflict) error("Error: range restriction conflicts");
  r.range_op = op;
  r.range_value += value;
}

// Reads a * name op b as a limit on the variable. Bounds can only tighten, apart from the kZero
// tolerance; a looser one is ignored with a warning.
void lp_parser::bound(const std::string& name, double a, int op, double b) {
  if (a == 0) {
    // With a zero coefficient the statement reads 0 op b. "0 x <= 3" is true and ignored, "0 x >=
    // 3" can never hold and fails the read.
    const bool always = b == 0 || (b > 0 && op == REL_LE) || (b < 0 && op == REL_GE);
    if (always)
      warning(format("Variable %s has an effective coefficient of 0 in bound, ignored", name.c_str()).c_str());
    else
      error(format("Error, variable %s has an effective coefficient of 0 in bound", name.c_str()).c_str());
    return;
  }
  check_coefficient(name, a);
  var_record& v = store_.vars[find_or_create_var(name)];
  // "-2 x >= 8" becomes x <= -4. The quotient may overflow, as 1e300 / 1e-9 does, and limit() then
  // makes it 1e30.
  if (a < 0) op = mirrored(op);
  const double value = limit(b / a);
  if (op == REL_GE || op == REL_EQ) {
    // The initial -1e31 lies below the format's -1e30, so an explicit "x >= -1e30" is still stored
    // and stays distinct from no bound given.
    if (value > v.lower - kZero)
      v.lower = value;
    else
      warning("Ineffective lower bound, ignored");
  }
  if (op == REL_LE || op == REL_EQ) {
    if (value < v.upper + kZero)
      v.upper = value;
    else
      warning("Ineffective upper bound, ignored");
  }
  // Tested after both limits are updated, since "=" sets the two of them in one call.
  if (v.lower > v.upper + kZero) error("Error: bound contradicts earlier bounds");
}

int lp_parser::find_or_create_var(const std::string& name) {
  // The size before insertion is the new column's index, so columns are numbered by first use.
  // Creating one may move vars and invalidate references into it.
  auto [it, fresh] = store_.var_index.emplace(name, (int)store_.vars.size());
  if (fresh) {
    store_.vars.emplace_back();
    store_.vars.back().name = name;
  }
  return it->second;
}

// A number beyond the double range (1e999) or a sum that overflows has no
// place in the matrix: the file is refused rather than solved as another
// model.
void lp_parser::check_coefficient(const std::string& name, double value) {
  if (!std::isfinite(value))
    error(format("Error: coefficient of %s is not a finite number", name.c_str()).c_str());
}

// Limits (right-hand sides, bounds, ranges) beyond the double range are the
// format's infinity; one without a value (inf - inf) is refused.
double lp_parser::limit(double value) {
  if (std::isnan(value)) error("Error: constant without a value (infinite terms of opposite signs)");
  if (std::isinf(value)) return value > 0 ? 1e30 : -1e30;
  return value;
}

void lp_parser::store_coef(const std::string& name, int row, double value) {
  check_coefficient(name, value);
  // The column is made before the zero test, so a variable written with coefficient 0 still takes
  // its place in the column order.
  const int j = find_or_create_var(name);
  if (value == 0) {
    warning(format("(store) Warning, variable %s has an effective coefficient of 0, Ignored", name.c_str()).c_str());
    return;
  }
  auto& coefs = store_.vars[j].coefs;
  // Rows are filled one after another, so an earlier entry for this row can only be the last one.
  // This merges "x + y + x" without a search and keeps the rows ascending.
  if (!coefs.empty() && coefs.back().first == row) {
    coefs.back().second += value;
    check_coefficient(name, coefs.back().second);
    // An entry that cancels stays in the list as an exact 0. "max: 0.1 x + 0.2 x - 0.3 x;" would
    // otherwise leave about 5.6e-17.
    if (std::fabs(coefs.back().second) < kZero) coefs.back().second = 0;
  } else {
    coefs.emplace_back(row, value);
  }
}

// ---- declaration sections ----

void lp_parser::parse_section() {
  // Both values are copied because advance() overwrites tok_.
  const int kind = tok_.code;
  const int type = tok_.sos_type;
  advance();
  if (kind != SOS_SECTION) {
    // An "int" or "sec" keyword opens exactly one declaration.
    parse_declaration(kind, 0);
    return;
  }
  do {
    parse_declaration(kind, type);
  } while (tok_.code != TOK_END && !is_section(tok_.code));
}

// Looks names up without creating them, so these sections add no columns. The integer and
// semi-continuous flags are independent and one variable may carry both.
void lp_parser::declare(int kind, const std::string& name) {
  const bool is_int = kind == INT_SECTION;
  const char* what = is_int ? "integer" : "semi-continuous";
  auto it = store_.var_index.find(name);
  if (it == store_.var_index.end()) {
    warning(format("Unknown variable %s declared %s, ignored", name.c_str(), what).c_str());
    return;
  }
  var_record& v = store_.vars[it->second];
  bool& flag = is_int ? v.is_int : v.is_sc;
  if (flag) {
    warning(format("Variable %s declared %s more than once, ignored", name.c_str(), what).c_str());
    return;
  }
  flag = true;
}

// Failures throw, so the result is true on every return. Commas between names are optional, but
// one that is written must be followed by another name.
bool lp_parser::parse_declaration(int kind, int section_type) {
  if (kind != SOS_SECTION) {
    while (tok_.code == IDENTIFIER) {
      declare(kind, tok_.text);
      advance();
      if (tok_.code == COMMA) {
        advance();
        if (tok_.code != IDENTIFIER) error("parse error");
      }
    }
    if (tok_.code == LESS_OR_EQUAL_OPERATOR) error("SOS type not expected");
    if (tok_.code != END_OF_STATEMENT) error("parse error");
    advance();
    return true;
  }

  sos_record set;
  bool named = false;
  if (tok_.code == SET_LABEL) {
    set.name = tok_.text;
    named = true;
    advance();
  }
  // Runs parallel to set.members and marks explicit weights; a weight of 0 could not serve as the
  // mark because it may be written in the text.
  std::vector<bool> weighted;
  for (;;) {
    if (tok_.code == IDENTIFIER) {
      set.members.push_back({tok_.text, 0});
      weighted.push_back(false);
      advance();
    } else if (tok_.code == LABEL) {
      std::string label = tok_.text;
      advance();
      if (is_number(tok_.code)) {
        if (!std::isfinite(tok_.value)) error("Error: SOS weight is not a finite number");
        set.members.push_back({label, tok_.value});
        weighted.push_back(true);
        // A label before a number is a weighted member, before a name it is the set's name. "s1:
        // x:5, y:3;" thus names the set s1 and gives x weight 5 and y weight 3.
        advance();
      } else if ((tok_.code == IDENTIFIER || tok_.code == LABEL) && !named && set.members.empty()) {
        // "name: first member ..." names the set.
        set.name = label;
        named = true;
        continue;
      } else {
        error("parse error");
      }
    } else {
      break;
    }
    if (tok_.code == COMMA) {
      advance();
      if (tok_.code != IDENTIFIER && tok_.code != LABEL) error("parse error");
    }
  }

  bool has_limits = false;
  int limit_type = 0, priority = 0;
  bool has_priority = false;
  if (tok_.code == LESS_OR_EQUAL_OPERATOR) {
    // "<= 2:3" gives type 2 and priority 3, and is accepted only if the section keyword carried no
    // type of its own.
    if (section_type != 0) error("SOS type not expected");
    has_limits = true;
    advance();
    if (tok_.code != INTEGER_NUMBER) error("parse error");
    limit_type = small_int(tok_.value);
    advance();
    if (tok_.code == COLON) {
      advance();
      if (tok_.code != INTEGER_NUMBER) error("parse error");
      priority = small_int(tok_.value);
      has_priority = true;
      advance();
    }
  }
  if (tok_.code != END_OF_STATEMENT) error("parse error");
  if (!named && set.members.empty() && !has_limits) {
    advance();  // an empty declaration declares nothing
    return true;
  }
  set.type = section_type != 0 ? section_type : limit_type;
  if (set.type == 0) error("Unsupported SOS type (0)");
  // Named sets count too, so an unnamed set after one named set is called SOS2 and has default
  // priority 2.
  const int number = (int)store_.sets.size() + 1;
  if (!named) set.name = format("SOS%d", number);
  set.priority = has_priority ? priority : number;
  // Default weights follow the position among all members: "a, b:7, c" gets 1, 7 and 3.
  for (std::size_t i = 0; i < set.members.size(); ++i)
    if (!weighted[i]) set.members[i].weight = (double)(i + 1);
  store_.sets.push_back(std::move(set));
  advance();
  return true;
}

}  // namespace vx::lp
