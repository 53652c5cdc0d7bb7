// Scanner of the LP text format.
//
// A longest-match scanner over the whole input held in memory. Among equally
// long matches the earlier token kind of the table in lp_scan.cpp wins.
// Section keywords are recognised only at the beginning of a line, where
// blanks may precede them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vx::lp {

enum token_code : int {
  TOK_END = 0,
  IDENTIFIER = 257,
  REAL_NUMBER,
  INTEGER_NUMBER,
  LABEL,
  INFINITY_VALUE,
  INT_SECTION,
  SEC_SECTION,
  SOS_SECTION,
  SET_LABEL,
  SIGN,
  TIMES,
  LESS_OR_EQUAL_OPERATOR,
  GREATER_OPERATOR,
  END_OF_STATEMENT,
  COMMA,
  COLON,
  MINIMISE,
  MAXIMISE,
  STRAY_CHARACTER,
};

const char* token_name(int code);

struct token {
  int code = TOK_END;
  double value = 0;       // numbers, INFINITY_VALUE (1e30)
  bool negative = false;  // SIGN, INFINITY_VALUE
  int sos_type = 0;       // SOS_SECTION: digits after "sos" (0 for "sos", "sets" or leading blanks)
  std::string text;       // names without colons; operator text; the stray character
};

// Thrown for a fatal scanner error after it was reported.
struct scan_fatal {};

class scanner {
 public:
  // report(text) receives fatal messages ("token too large, exceeds YYLMAX").
  scanner(std::string_view input, std::function<void(const char*)> report_fatal);

  token next();
  int line() const { return line_; }

  static constexpr std::size_t kTokenLimit = 8192;  // YYLMAX

 private:
  std::size_t match_identifier(std::size_t at) const;
  std::size_t match_number(std::size_t at, bool* is_real) const;
  std::size_t match_signed_infinity(std::size_t at, bool* negative) const;
  std::size_t match_sign(std::size_t at, bool* negative) const;
  std::size_t match_keyword_colon(std::size_t at, const char* const* words) const;
  std::size_t match_section(std::size_t at, int* kind, int* sos_type) const;
  void consume(std::size_t length);
  void skip_block_comment();
  void skip_line_comment();

  std::string_view in_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool at_bol_ = true;
  std::function<void(const char*)> fatal_;
};

}  // namespace vx::lp
