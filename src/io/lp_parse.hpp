// Parser of the LP text format and the store it fills.
//
// The parser is hand-written recursive descent over the scanner's tokens.
// It collects each statement whole and gives it its meaning at the closing
// ";" (rows, bounds, ranges, declarations), filling the store below. No model
// exists while parsing; lp_build turns an accepted store into one. All state
// lives in one reader object, so reads on different threads do not meet.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/lp_scan.hpp"

struct model_rec;

namespace vx::lp {

enum relation : int { REL_LE = 1, REL_GE = 2, REL_EQ = 3 };

// A failed read; the message was reported already.
struct read_failed {};

struct row_record {
  int op = REL_LE;         // final relation of the row (after moving the variables to the left)
  double rhs = 0;
  int range_op = -1;       // relation of the second limit, -1 without a range
  double range_value = 0;  // the second limit
};

struct var_record {
  std::string name;
  bool is_int = false;
  bool is_sc = false;
  double upper = 1e30;
  double lower = -1e31;    // -1e31: no lower bound given (the model gets 0)
  std::vector<std::pair<int, double>> coefs;  // (row, value), rows ascending
};

struct sos_member {
  std::string name;
  double weight = 0;
};

struct sos_record {
  std::string name;
  int type = 0;
  int priority = 0;
  std::vector<sos_member> members;
};

struct lp_store {
  bool maximise = true;  // an objective without "max:" or "min:" is maximised
  std::vector<row_record> rows;  // [0] = objective (rhs = objective constant)
  std::vector<std::pair<std::string, int>> row_labels;  // label -> row, in order of definition
  std::unordered_map<std::string, int> row_index;
  std::vector<var_record> vars;  // column order
  std::unordered_map<std::string, int> var_index;
  std::vector<sos_record> sets;
};

class lp_parser {
 public:
  // verbosity: errors are reported from 1 on, warnings from 4 on.
  lp_parser(std::string_view text, int verbosity);

  // Parses the whole text into store(); throws read_failed after reporting.
  void parse();
  lp_store& store() { return store_; }
  int line() const { return scan_.line(); }

  void error(const char* text);  // reports and throws read_failed
  void warning(const char* text);

 private:
  struct item {
    bool is_var = false;
    std::string name;
    double value = 0;  // coefficient of a variable, or the constant
  };
  struct side {
    std::vector<item> items;
    bool present = false;
    bool is_infinity = false;
    double infinity = 0;
    bool has_var() const;
    double constants() const;
  };

  void advance() { tok_ = scan_.next(); }
  bool at_term_start() const;
  bool at_operator() const { return tok_.code == LESS_OR_EQUAL_OPERATOR || tok_.code == GREATER_OPERATOR; }
  int take_operator();
  std::vector<item> parse_linear_sum();
  side parse_side();
  void parse_objective();
  void parse_constraint();
  void parse_section();
  bool parse_declaration(int kind, int section_type);

  void statement(const std::string* label, side& left, int op, side& right, bool has_range, int range_op,
                 double range_value);
  void range_on_row(int row, int op, double value);
  void bound(const std::string& name, double a, int op, double b);
  int find_or_create_var(const std::string& name);
  void store_coef(const std::string& name, int row, double value);
  void check_coefficient(const std::string& name, double value);
  double limit(double value);
  void declare(int kind, const std::string& name);

  scanner scan_;
  token tok_;
  int verbosity_;
  lp_store store_;
};

// The whole reader: parse text and build the model; null after a reported
// failure.
model_rec* read_text(std::string_view text, int verbosity, const char* lp_name);

}  // namespace vx::lp
