// The MPS reader: builds a new model from a fixed or free MPS file through
// the public building calls only. Columns are collected whole and added with
// one add_columnex each; special ordered sets are collected whole and added
// with one add_SOS each.
#include <algorithm>
#include <cmath>
#include <climits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "frame/guard.hpp"
#include "frame/report.hpp"
#include "io/mps_io.hpp"

namespace vx {

namespace {

// Turns a stream of MPS lines into a model held by a unique_ptr, which is released to the caller
// only when the whole read succeeded. The reader's run() loop sends lines with text in column 1 to
// header(), which checks the section order and switches section_, and sends the others to data(),
// which splits them into fields and dispatches on section_. Rows go into the model at once, so
// they must precede the columns that refer to them by name. Columns and sets gather in member
// buffers until another one, a marker or a header line flushes them. Bounds and set members may
// name columns the model lacks, which are then appended empty.
struct model_deleter {
  void operator()(model_rec* model) const { delete_lp(model); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

// Section order: NAME, ROWS, COLUMNS, then RHS, RANGES and BOUNDS in any
// order, then SOS. Each section at most once; OBJSENSE anywhere, once.
int section_rank(mps_section s) {
  // RHS, RANGES and BOUNDS share rank 3, which is what leaves their order free. OBJSENSE falls to
  // the default, but header() never passes it to enter(), so that -1 is not compared with the
  // sections before it.
  switch (s) {
    case mps_section::name: return 0;
    case mps_section::rows: return 1;
    case mps_section::columns: return 2;
    case mps_section::rhs:
    case mps_section::ranges:
    case mps_section::bounds: return 3;
    case mps_section::sos: return 4;
    default: return -1;
  }
}

// Must stay in the order of bound_code: bound_code_of casts the index found here to the
// enumerator.
constexpr const char* bound_code_names[] = {"UP", "LO", "FX", "FR", "MI", "PL", "BV", "UI", "LI", "SC", "SI"};
// B_NONE has to stay last, since its value is both the length of the name table and the result for
// an unknown code.
enum bound_code { B_UP, B_LO, B_FX, B_FR, B_MI, B_PL, B_BV, B_UI, B_LI, B_SC, B_SI, B_NONE };

bound_code bound_code_of(const std::string& s) {
  for (int i = 0; i < B_NONE; ++i)
    if (s == bound_code_names[i]) return static_cast<bound_code>(i);
  return B_NONE;
}

// State of one pass over one stream. It owns neither the stream nor the model, and an instance
// serves a single run(), because nothing resets the section and notice flags.
class mps_reader {
 public:
  mps_reader(FILE* stream, int format, model_rec* model) : stream_(stream), format_(format), model_(model) {}

  // True when ENDATA was reached without error.
  bool run();

 private:
  // done is returned for ENDATA alone and makes run() succeed; fail ends the read after the
  // buffers have possibly been flushed.
  enum class step { go_on, done, fail };

  step header(const std::string& line);
  bool data(const std::string& line);
  bool enter(mps_section s, const std::string& word);
  bool rows_line(const mps_fields& f);
  bool columns_line(const mps_fields& f);
  bool rhs_line(const mps_fields& f);
  bool ranges_line(const mps_fields& f);
  bool bounds_line(const mps_fields& f);
  bool sos_line(const mps_fields& f);
  bool objsense_word(const std::string& word);

  bool add_entry(const std::string& row_name, double value);
  bool set_rhs_of(const std::string& name, double value);
  void apply_range(int row, double range);
  bool flush_column();
  void flush_set();
  int find_row(const std::string& name);
  int find_or_create_column(const std::string& name);
  void make_int(int j);
  void make_semicont(int j);

  FILE* stream_;
  int format_;
  model_rec* model_;

  mps_section section_ = mps_section::none;
  int line_no_ = 0;
  // Rank of the latest section that went through enter(). The start value -1 lets any section come
  // first, so a file may begin with ROWS and have no NAME.
  int rank_ = -1;
  // One bit per mps_section value, needed beside rank_ because equal ranks are allowed: without it
  // a second RHS after BOUNDS would pass.
  unsigned seen_ = 0;
  bool objsense_seen_ = false;
  // Read when a column is flushed, not when it starts, so it may change only after the column
  // being collected has been flushed.
  bool in_integer_ = false;
  // Set by the first N row, which names row 0; the N rows after it go to ignored_rows_.
  bool objective_named_ = false;
  bool n_row_notice_given_ = false;
  bool unknown_row_notice_given_ = false;
  // Names of the N rows after the first. They never reach the model, but are remembered so that
  // entries naming them are dropped without an unknown-row notice and the names cannot be used
  // again.
  std::unordered_set<std::string> ignored_rows_;
  mps_fields fields_;  // reused from line to line

  // The column being collected: its name and entries, ascending by row.
  bool collecting_ = false;
  std::string col_name_;
  // Parallel to col_values_: both are changed at the same index and handed to add_columnex
  // together.
  std::vector<int> col_rows_;
  std::vector<double> col_values_;

  // The special ordered set being collected.
  bool sos_opened_by_sets_ = false;
  // True from a valid set header until the next flush; members are stored only while it holds.
  bool set_open_ = false;
  // Counts named and unnamed sets alike, as it supplies the default names: an unnamed third set
  // becomes SOS_3.
  int set_count_ = 0;
  std::string set_name_;
  int set_type_ = 0, set_priority_ = 0;
  // Parallel to set_weights_, in the order of the member lines.
  std::vector<int> set_columns_;
  std::vector<double> set_weights_;
};

// The only way to true is through ENDATA; running out of lines always ends in one of the three
// messages below the loop.
bool mps_reader::run() {
  std::string line;
  bool read_error = false;
  int binary = -1;
  while (mps_read_line(stream_, line, read_error, &binary)) {
    // Comments and blank lines are counted too, so that messages give the position in the file.
    ++line_no_;
    mps_trim_line(line);
    if (mps_is_comment(line)) {
      report(model_, 6, "Comment on line %d: %s\n", line_no_, line.c_str());
      continue;
    }
    report(model_, 6, "Line %6d: %s\n", line_no_, line.c_str());
    // Column 1 alone tells the two kinds of line apart: a blank there means data, anything else a
    // section header. Blank lines have already been skipped as comments.
    if (line[0] != ' ') {
      step s = header(line);
      if (s == step::done) return true;
      if (s == step::fail) return false;
      continue;
    }
    if (!data(line)) {
      report(model_, 3, "Error: Cannot handle line %d\n", line_no_);
      return false;
    }
  }
  // Tested before read_error, because a binary byte sets that flag as well. The line holding the
  // byte was never counted, hence the + 1 in the message.
  if (binary >= 0)
    report(model_, 1, "Binary byte 0x%02x on line %d: not an MPS file\n", binary, line_no_ + 1);
  else if (read_error)
    report(model_, 1, "Read error after line %d\n", line_no_);
  else
    report(model_, 1, "Unexpected end of file after line %d: no ENDATA line\n", line_no_);
  return false;
}

mps_reader::step mps_reader::header(const std::string& line) {
  // The first blank-separated word decides; the next word is its argument.
  size_t end1 = line.find(' ');
  // Without a blank end1 is npos and the whole line is the word.
  std::string word = line.substr(0, end1);
  std::string arg;
  if (end1 != std::string::npos) {
    size_t a = line.find_first_not_of(" \t", end1);
    if (a != std::string::npos) {
      size_t b = line.find_first_of(" \t", a);
      arg = line.substr(a, b == std::string::npos ? std::string::npos : b - a);
    }
  }

  // Leaving COLUMNS adds the column being collected, leaving SOS the set.
  if (section_ == mps_section::columns && !flush_column()) {
    // The failure belongs to the column collected before this header, but it is reported on the
    // header's line, where the column gets added.
    report(model_, 3, "Error: Cannot handle line %d\n", line_no_);
    return step::fail;
  }
  // ENDATA passes through both flushes as well, so the last column or set is in the model before
  // done is returned.
  if (section_ == mps_section::sos) flush_set();

  if (word == "NAME") {
    if (!enter(mps_section::name, word)) return step::fail;
    // A NAME line without an argument leaves the new model's name as it is.
    if (!arg.empty() && !set_lp_name(model_, arg.c_str())) return step::fail;
  } else if (word == "ROWS" || word == "COLUMNS" || word == "RHS" || word == "BOUNDS" || word == "RANGES") {
    mps_section s = word == "ROWS"      ? mps_section::rows
                    : word == "COLUMNS" ? mps_section::columns
                    : word == "RHS"     ? mps_section::rhs
                    : word == "BOUNDS"  ? mps_section::bounds
                                        : mps_section::ranges;
    if (!enter(s, word)) return step::fail;
    if (s == mps_section::columns) {
      // Rows are complete by now, as ROWS cannot follow COLUMNS. One column has at most one entry
      // for each row plus the objective, row 0, so the buffers need not grow again.
      col_rows_.reserve(static_cast<size_t>(get_Nrows(model_)) + 1);
      col_values_.reserve(static_cast<size_t>(get_Nrows(model_)) + 1);
    }
    report(model_, 6, "Switching to %s section\n", word.c_str());
  } else if (word == "SOS" || word == "SETS") {
    if (!enter(mps_section::sos, word)) return step::fail;
    sos_opened_by_sets_ = word == "SETS";
    report(model_, 6, "Switching to %s section\n", word.c_str());
  } else if (word == "OBJSENSE" || word == "OBJSENS") {
    // OBJSENSE bypasses enter() and leaves rank_ alone, so it can stand between any two sections.
    // It does end the current one: a COLUMNS section cut short by it cannot be reopened, its bit
    // in seen_ being set.
    if (objsense_seen_) {
      report(model_, 1, "Section %s out of order on line %d\n", word.c_str(), line_no_);
      return step::fail;
    }
    objsense_seen_ = true;
    section_ = mps_section::objsense;
    // The sense may stand on the header line itself or on a data line below it, which data()
    // passes to the same function.
    if (!arg.empty() && !objsense_word(arg)) return step::fail;
  } else if (word == "ENDATA") {
    report(model_, 6, "Finished reading MPS file\n");
    return step::done;
  } else {
    report(model_, 3, "Unrecognized line %d: %s\n", line_no_, line.c_str());
    return step::fail;
  }
  return step::go_on;
}

// Example: after BOUNDS rank_ is 3. RHS, also 3, is accepted if its bit is still clear, COLUMNS
// with 2 is refused, and SOS with 4 raises rank_ so that no RHS can follow.
bool mps_reader::enter(mps_section s, const std::string& word) {
  const int rank = section_rank(s);
  const unsigned bit = 1u << static_cast<unsigned>(s);
  if (rank < rank_ || (seen_ & bit)) {
    report(model_, 1, "Section %s out of order on line %d\n", word.c_str(), line_no_);
    return false;
  }
  rank_ = rank;
  seen_ |= bit;
  section_ = s;
  return true;
}

// Acts on the model at once, so with several sense lines the last one holds.
bool mps_reader::objsense_word(const std::string& word) {
  if (word == "MAX" || word == "MAXIMIZE") {
    set_maxim(model_);
  } else if (word == "MIN" || word == "MINIMIZE") {
    set_minim(model_);
  } else {
    report(model_, 1, "Unknown objective sense %s on line %d\n", word.c_str(), line_no_);
    return false;
  }
  return true;
}

bool mps_reader::data(const std::string& line) {
  // Data before the first header has no meaning; run() adds the message.
  if (section_ == mps_section::none) return false;
  if (section_ == mps_section::name) {
    report(model_, 3, "Error, extra line under NAME line\n");
    return false;
  }
  if (section_ == mps_section::objsense) {
    // A nonblank character always exists here, since run() has skipped blank lines. Only the first
    // word counts; the rest of the line is not looked at.
    size_t a = line.find_first_not_of(' ');
    size_t b = line.find(' ', a);
    return objsense_word(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
  }
  mps_fields& f = fields_;
  // Only the free split needs the section: without fixed columns, it decides whether the first
  // word is a code.
  mps_split_result r = format_ == MPS_FIXED ? mps_split_fixed(line, f) : mps_split_free(line, section_, f);
  if (r != mps_split_result::ok) {
    report(model_, 3, "Syntax error on line %d: %s\n", line_no_, line.c_str());
    return false;
  }
  switch (section_) {
    case mps_section::rows: return rows_line(f);
    case mps_section::columns: return columns_line(f);
    case mps_section::rhs: return rhs_line(f);
    case mps_section::ranges: return ranges_line(f);
    case mps_section::bounds: return bounds_line(f);
    case mps_section::sos: return sos_line(f);
    default: return false;
  }
}

// Returns 0 for the objective, a positive index for a constraint and a negative value for a name
// to be skipped. Callers treat the negative value as "ignore this entry", not as an error; the
// notice appears once per file.
int mps_reader::find_row(const std::string& name) {
  int r = get_nameindex(model_, name.c_str(), VX_TRUE);
  if (r < 0 && !ignored_rows_.count(name) && !unknown_row_notice_given_) {
    report(model_, 3, "Unknown row name %s on line %d ignored\n", name.c_str(), line_no_);
    report(model_, 3, "Further messages of this kind will be suppressed\n");
    unknown_row_notice_given_ = true;
  }
  return r;
}

bool mps_reader::rows_line(const mps_fields& f) {
  report(model_, 6, "Row   %5d: %s %s\n", line_no_, f.f1.c_str(), f.f2.c_str());
  // N maps to 0 and an unknown code to -1, so the three relation constants must be positive for
  // the tests below to work.
  int type = f.f1 == "L" ? ROW_LE : f.f1 == "G" ? ROW_GE : f.f1 == "E" ? ROW_EQ : f.f1 == "N" ? 0 : -1;
  if (type < 0) {
    report(model_, 2, "Unknown relation code '%s' on line %d\n", f.f1.c_str(), line_no_);
    return false;
  }
  if (f.f2.empty()) {
    report(model_, 1, "Missing row name on line %d\n", line_no_);
    return false;
  }
  // A repeated name would silently send later coefficients to the first row.
  if (get_nameindex(model_, f.f2.c_str(), VX_TRUE) >= 0 || ignored_rows_.count(f.f2)) {
    report(model_, 1, "Row name %s on line %d is already used\n", f.f2.c_str(), line_no_);
    return false;
  }
  // The first N row gives row 0 its name and adds nothing; later ones are only remembered by name.
  if (type == 0) {
    if (!objective_named_) {
      objective_named_ = true;
      return set_row_name(model_, 0, f.f2.c_str()) != 0;
    }
    ignored_rows_.insert(f.f2);
    if (!n_row_notice_given_) {
      report(model_, 3, "Unconstrained row %s ignored\n", f.f2.c_str());
      report(model_, 3, "Further messages of this kind will be suppressed\n");
      n_row_notice_given_ = true;
    }
    return true;
  }
  // The row is added with no entries; the two dummies merely give the call valid addresses.
  // Coefficients come later with the columns and the right-hand side, 0 here, with the RHS
  // section.
  int no_column = 0;
  double no_value = 0;
  if (!add_constraintex(model_, 0, &no_value, &no_column, type, 0)) return false;
  // The new row was appended, so the row count is its index.
  return set_row_name(model_, get_Nrows(model_), f.f2.c_str()) != 0;
}

bool mps_reader::add_entry(const std::string& row_name, double value) {
  int row = find_row(row_name);
  // Comes before the other checks: an entry for a skipped row is dropped whatever its value, and a
  // zero is not stored and does not count as a first entry for its row.
  if (row < 0 || value == 0) return true;
  // 1e999 or "inf" as a coefficient would make the model another one.
  if (!std::isfinite(value)) {
    report(model_, 1, "Coefficient of column %s in row %s on line %d is not a finite number\n", col_name_.c_str(),
           row_name.c_str(), line_no_);
    return false;
  }
  // Keeps the rows ascending whatever the order in the file, and finds duplicates on the way. With
  // rows 1 and 4 collected, row 3 gets position 1 and the list becomes 1, 3, 4.
  auto it = std::lower_bound(col_rows_.begin(), col_rows_.end(), row);
  if (it != col_rows_.end() && *it == row) {
    report(model_, 1, "Column %s has a second entry for row %s on line %d\n", col_name_.c_str(), row_name.c_str(),
           line_no_);
    return false;
  }
  // Taken before the insertion, which invalidates the iterator; the value must go to the same
  // position as its row.
  size_t at = static_cast<size_t>(it - col_rows_.begin());
  col_rows_.insert(it, row);
  col_values_.insert(col_values_.begin() + static_cast<std::ptrdiff_t>(at), value);
  return true;
}

// A column without stored entries is not added here. It enters the model only if BOUNDS or SOS
// names it later, through find_or_create_column. With nothing being collected the call just clears
// the buffers, so repeated calls do no harm.
bool mps_reader::flush_column() {
  bool ok = true;
  if (collecting_ && !col_rows_.empty()) {
    ok = add_columnex(model_, static_cast<int>(col_rows_.size()), col_values_.data(), col_rows_.data()) != 0;
    if (ok) {
      // The column was appended, so its index is the new column count.
      int j = get_Ncolumns(model_);
      ok = set_col_name(model_, j, col_name_.c_str()) != 0;
      if (ok && in_integer_) ok = set_int(model_, j, VX_TRUE) != 0;
    }
  }
  collecting_ = false;
  col_name_.clear();
  col_rows_.clear();
  col_values_.clear();
  return ok;
}

bool mps_reader::columns_line(const mps_fields& f) {
  report(model_, 6, "Column %4d: %s %s %g %s %g\n", line_no_, f.f2.c_str(), f.f3.c_str(), f.f4, f.f5.c_str(), f.f6);
  // Field 1 counts even when blank: one row and value make 4 items, two pairs make 6, and a marker
  // line, with a name in field 5 but no number after it, makes 5.
  if (f.items < 4 || f.items > 6) {
    report(model_, 1, "Wrong number of items (%d) in COLUMNS section (line %d)\n", f.items, line_no_);
    return false;
  }
  if (f.items == 5) {
    if (f.f3 != "'MARKER'") return false;
    // A marker ends the column before it, so that the integer state applies
    // to the columns between the markers.
    if (!flush_column()) return false;
    if (f.f5 == "'INTORG'") {
      in_integer_ = true;
      report(model_, 6, "Switching to integer section\n");
    } else if (f.f5 == "'INTEND'") {
      in_integer_ = false;
      report(model_, 6, "Switching to non-integer section\n");
    } else {
      // An unknown marker leaves the integer state alone, yet it has already ended the column
      // before it.
      report(model_, 3, "Unknown marker (ignored) at line %d: %s\n", line_no_, f.f5.c_str());
    }
    return true;
  }
  // Fixed format: a blank name goes on with the column before it.
  const bool continued = format_ == MPS_FIXED && f.f2.empty() && collecting_;
  // A line with the current column's name adds to it; a different name flushes the old column and
  // starts another.
  if (!continued && (!collecting_ || f.f2 != col_name_)) {
    if (!flush_column()) return false;
    if (f.f2.empty()) {
      report(model_, 1, "Missing column name on line %d\n", line_no_);
      return false;
    }
    // The entries of a column must be contiguous: in the order X, Y, X the first X is already in
    // the model when the name returns, and the file is refused.
    if (get_nameindex(model_, f.f2.c_str(), VX_FALSE) >= 0) {
      report(model_, 2, "Variable name (%s) is already used!\n", f.f2.c_str());
      return false;
    }
    collecting_ = true;
    col_name_ = f.f2;
  }
  if (!add_entry(f.f3, f.f4)) return false;
  if (f.items == 6 && !add_entry(f.f5, f.f6)) return false;
  return true;
}

// The set name in field 2 is only reported, so lines under different set names act on the same
// right-hand sides and a later value replaces an earlier one.
bool mps_reader::rhs_line(const mps_fields& f) {
  report(model_, 6, "RHS line: %s %s %g %s %g\n", f.f2.c_str(), f.f3.c_str(), f.f4, f.f5.c_str(), f.f6);
  if (f.items != 4 && f.items != 6) {
    report(model_, 1, "Wrong number of items (%d) in RHS section line %d\n", f.items, line_no_);
    return false;
  }
  if (!set_rhs_of(f.f3, f.f4)) return false;
  return f.items != 6 || set_rhs_of(f.f5, f.f6);
}

// An infinite right-hand side is the model's infinity; on the objective it
// would be an infinite constant, which is refused.
bool mps_reader::set_rhs_of(const std::string& name, double value) {
  const int row = find_row(name);
  // Skipping an unknown row counts as success, so the second pair on the line is still handled.
  if (row < 0) return true;
  if (std::isinf(value)) {
    if (row == 0) {
      report(model_, 1, "Objective constant on line %d is not a finite number\n", line_no_);
      return false;
    }
    // Replaces the floating-point infinity by the value this model uses for infinity, with the
    // sign kept.
    value = value > 0 ? get_infinite(model_) : -get_infinite(model_);
  }
  set_rh(model_, row, value);
  return true;
}

void mps_reader::apply_range(int row, double range) {
  if (row <= 0) return;  // no range on the objective
  const double inf = get_infinite(model_);
  // Must come before the type is looked at: an infinite width would not bound the other side, so
  // the row stays as it is.
  if (std::fabs(range) >= inf) {
    report(model_, 3, "Warning, Range for row %s >= infinity (value %g) on line %d, ignored\n",
           get_row_name(model_, row), range, line_no_);
    return;
  }
  const bool ge = is_constr_type(model_, row, ROW_GE) != 0;
  const bool eq = is_constr_type(model_, row, ROW_EQ) != 0;
  // A range of zero leaves a single permitted value, which is an equality; an L or G row therefore
  // changes its type instead of getting a width.
  if (range == 0) {
    if (!eq) set_constr_type(model_, row, ROW_EQ);
    return;
  }
  if (eq) {
    set_rh_range(model_, row, range);  // the sign picks >= or <=
  } else if (ge) {
    // For an inequality the sign of the range has no meaning: -4 and 4 give the same width.
    set_rh_range(model_, row, std::fabs(range));
  } else {
    // An L row that already has a finite width keeps it, and the new range is dropped with a
    // message. The G branch has no such test.
    double width = get_rh_range(model_, row);
    if (width < inf) {
      report(model_, 3, "Cannot figure out row type, row = %d, is_chsign = %d, upbo = %g on line %d\n", row, 0, width,
             line_no_);
      return;
    }
    set_rh_range(model_, row, std::fabs(range));
  }
}

bool mps_reader::ranges_line(const mps_fields& f) {
  report(model_, 6, "RANGES line: %s %s %g %s %g\n", f.f2.c_str(), f.f3.c_str(), f.f4, f.f5.c_str(), f.f6);
  if (f.items != 4 && f.items != 6) {
    report(model_, 1, "Wrong number of items (%d) in RANGES section line %d\n", f.items, line_no_);
    return false;
  }
  // Each pair is looked up by itself, so an unknown row in the first does not stop the second.
  int row = find_row(f.f3);
  if (row >= 0) apply_range(row, f.f4);
  if (f.items == 6) {
    row = find_row(f.f5);
    if (row >= 0) apply_range(row, f.f6);
  }
  return true;
}

// Returns the column's index, or -1 when the model could not add or name it. A column created here
// comes after those of the COLUMNS section, has no coefficients and is not marked integer, even if
// an integer marker was left open.
int mps_reader::find_or_create_column(const std::string& name) {
  int j = get_nameindex(model_, name.c_str(), VX_FALSE);
  if (j >= 0) return j;
  int no_row = 0;
  double no_value = 0;
  if (!add_columnex(model_, 0, &no_value, &no_row)) return -1;
  j = get_Ncolumns(model_);
  if (!set_col_name(model_, j, name.c_str())) return -1;
  return j;
}

// Setting a flag that is already set would clear the column's other flags.
void mps_reader::make_int(int j) {
  if (!is_int(model_, j)) set_int(model_, j, VX_TRUE);
}
void mps_reader::make_semicont(int j) {
  if (!is_semicont(model_, j)) set_semicont(model_, j, VX_TRUE);
}

bool mps_reader::bounds_line(const mps_fields& f) {
  report(model_, 6, "BOUNDS line: %s %s %s %g\n", f.f1.c_str(), f.f2.c_str(), f.f3.c_str(), f.f4);
  bound_code code = bound_code_of(f.f1);
  if (code == B_NONE) {
    report(model_, 1, "BOUND type %s on line %d is not supported\n", f.f1.c_str(), line_no_);
    return false;
  }
  if (f.f3.empty()) {
    report(model_, 1, "Missing column name on line %d\n", line_no_);
    return false;
  }
  // A name not yet in the model is no error: a column without coefficients appears in the file
  // only through lines like this one.
  const int j = find_or_create_column(f.f3);
  if (j < 0) return false;
  const double inf = get_infinite(model_);
  // Most codes change one side and pass the other back unchanged, so the lines for one column
  // build on each other in file order.
  const double l = get_lowbo(model_, j), u = get_upbo(model_, j);
  double v = f.f4;
  // Infinite values in the file become the model's own infinity before they reach a bound.
  if (std::isinf(v)) v = v > 0 ? inf : -inf;
  switch (code) {
    case B_UP:
    case B_UI:
      // A negative upper bound on a column still at its default lower bound
      // makes the column unbounded below rather than infeasible.
      if (v < 0 && l == 0) {
        report(model_, 3, "Warning, negative upper bound %g on variable %s on line %d: lower bound set to -infinity\n",
               v, f.f3.c_str(), line_no_);
        // Only the current value 0 is tested, so an explicit LO 0 counts as the default. UP -5
        // alone gives -infinity to -5; after LO -10 it gives -10 to -5.
        set_bounds(model_, j, -inf, v);
      } else {
        set_bounds(model_, j, l, v);
      }
      if (code == B_UI) make_int(j);
      break;
    case B_LO:
    case B_LI:
      set_bounds(model_, j, v, u);
      if (code == B_LI) make_int(j);
      break;
    // Replaces both bounds, whatever earlier lines set.
    case B_FX: set_bounds(model_, j, v, v); break;
    case B_FR: set_free(model_, j); break;
    case B_MI: set_bounds(model_, j, -inf, u); break;
    case B_PL: set_bounds(model_, j, l, inf); break;
    case B_BV:
      // An integer column only gets the bounds 0 and 1; as in make_int, its integer flag is not
      // set a second time.
      if (is_int(model_, j))
        set_bounds(model_, j, 0, 1);
      else
        set_binary(model_, j, VX_TRUE);
      break;
    case B_SC:
    case B_SI:
      // A 0 here stands for no upper limit. A limit that really is 0 needs an UP line after this
      // one, as the writer produces.
      if (v == 0) v = inf;
      set_bounds(model_, j, l, v);
      make_semicont(j);
      if (code == B_SI) make_int(j);
      break;
    case B_NONE: break;
  }
  return true;
}

// Called at each new set header and when the section ends. Type, priority and name are not
// cleared, because the next set header assigns all three.
void mps_reader::flush_set() {
  if (set_open_) {
    add_SOS(model_, set_name_.c_str(), set_type_, set_priority_, static_cast<int>(set_columns_.size()),
            set_columns_.data(), set_weights_.data());
  }
  set_open_ = false;
  set_columns_.clear();
  set_weights_.clear();
}

bool mps_reader::sos_line(const mps_fields& f) {
  report(model_, 6, "SOS line: %s %s %g %s %g\n", f.f2.c_str(), f.f3.c_str(), f.f4, f.f5.c_str(), f.f6);
  // Field 1 counts even when blank, so it is taken off again here. A set header with code, set
  // name and priority gives 4, while a member line with the same fields but no code gives 3.
  const int n = f.items - (f.f1.empty() ? 1 : 0);
  if (n <= 0 || n > 4) {
    report(model_, 3, "Invalid number of items (%d) in SOS section line %d\n", n, line_no_);
    return false;
  }
  // One item is a bare type code, four are a full header; two or three items make a member line.
  if (n == 1 || n == 4) {
    // Has to run before the type, name and priority below overwrite those of the set still being
    // collected.
    flush_set();
    // Accepts S1 to S9 and looks at the first two characters only.
    if (f.f1.size() < 2 || f.f1[0] != 'S' || f.f1[1] < '1' || f.f1[1] > '9') {
      report(model_, 3, "Error: Invalid SOS type %s line %d\n", f.f1.c_str(), line_no_);
      return false;
    }
    set_type_ = f.f1[1] - '0';
    ++set_count_;
    if (n == 4 && !f.f3.empty())
      set_name_ = f.f3;
    else
      set_name_ = "SOS_" + std::to_string(set_count_);
    set_priority_ = 1;
    if (n == 4) {
      // Clamped before the cast, since converting a double outside the range of int is undefined.
      // 2.7 becomes 2 and 1e12 becomes INT_MAX.
      double p = std::trunc(f.f4);
      set_priority_ = p >= INT_MAX ? INT_MAX : p <= INT_MIN ? INT_MIN : static_cast<int>(p);
    }
    set_open_ = true;
    return true;
  }
  // With three items field 2 holds the set label and field 3 the column; with two the column is in
  // field 2.
  const std::string& column = n == 3 ? f.f3 : f.f2;
  if (column.empty()) {
    report(model_, 1, "Missing column name on line %d\n", line_no_);
    return false;
  }
  const int j = find_or_create_column(column);
  if (j < 0) return false;
  if (!std::isfinite(f.f4)) {
    report(model_, 1, "SOS weight on line %d is not a finite number\n", line_no_);
    return false;
  }
  // A member line before the first set header is stored nowhere, although its column has been
  // looked up or created by then.
  if (set_open_) {
    set_columns_.push_back(j);
    set_weights_.push_back(f.f4);
  }
  return true;
}

}  // namespace

// The stream stays open and belongs to the caller. Every early return, and an exception as well,
// deletes the partly built model through model_ptr.
model_rec* MPS_readfile(FILE* stream, int format, int verbose) {
  model_ptr model(make_lp(0, 0));
  if (!model) return nullptr;
  // Set before the format check, so that its message already follows the caller's verbosity.
  set_verbose(model.get(), verbose);
  if (format != MPS_FIXED && format != MPS_FREE) {
    report(model.get(), 3, "MPS_readfile: unrecognized MPS file type.\n");
    return nullptr;
  }
  if (!stream) return nullptr;
  mps_reader reader(stream, format, model.get());
  if (!reader.run()) return nullptr;
  // Ownership passes to the caller, who frees the model with delete_lp.
  return model.release();
}

namespace {

// The file-name readers: the file is closed on every path, also when the
// reader throws (the caller's guard reports it).
model_rec* MPS_readpath(const char* filename, int format, int verbose) {
  if (!filename) return nullptr;
  FILE* f = std::fopen(filename, "r");
  if (!f) return nullptr;
  model_rec* model = nullptr;
  try {
    model = MPS_readfile(f, format, verbose);
  } catch (...) {
    std::fclose(f);
    throw;
  }
  std::fclose(f);
  return model;
}

}  // namespace

}  // namespace vx

extern "C" {

// Despite its name, the parameter is an open stream; it is read from its current position and not
// closed.
VX_API model_rec* VX_CALL read_mps(FILE* filename, int verbose) {
  VX_GUARD(nullptr, "read_mps", static_cast<model_rec*>(nullptr), { return vx::MPS_readfile(filename, vx::MPS_FIXED, verbose); });
}

VX_API model_rec* VX_CALL read_freemps(FILE* filename, int verbose) {
  VX_GUARD(nullptr, "read_freemps", static_cast<model_rec*>(nullptr), { return vx::MPS_readfile(filename, vx::MPS_FREE, verbose); });
}

// Takes a path, unlike read_mps, and opens and closes the file itself; null comes back also when
// the file cannot be opened.
VX_API model_rec* VX_CALL read_MPS(const char* filename, int verbose) {
  VX_GUARD(nullptr, "read_MPS", static_cast<model_rec*>(nullptr), { return vx::MPS_readpath(filename, vx::MPS_FIXED, verbose); });
}

VX_API model_rec* VX_CALL read_freeMPS(const char* filename, int verbose) {
  VX_GUARD(nullptr, "read_freeMPS", static_cast<model_rec*>(nullptr), { return vx::MPS_readpath(filename, vx::MPS_FREE, verbose); });
}

}  // extern "C"
