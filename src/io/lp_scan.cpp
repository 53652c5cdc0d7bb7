// Scanner of the LP text format: longest match, ties broken by this order of
// token kinds: block comment, line comment, white space, ",", min:, max:,
// integer, real, signed infinity, sign, int / sec / sos section keywords,
// set label, label, identifier, ":", "*", "<=" kind, ">=" kind, ";", and
// finally any other single character.
#include "io/lp_scan.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/report.hpp"

namespace vx::lp {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The zero character is excluded first because strchr would find the string's own terminator and
// accept it.
bool is_name_char(char c) { return is_letter(c) || is_digit(c) || (c != '\0' && std::strchr("_[]{}/.&#$%~'^@", c)); }

// The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined
// behaviour.
char lower(char c) { return (char)std::tolower((unsigned char)c); }

// Case-insensitive match of word at position at; returns its length or 0.
std::size_t match_word(std::string_view in, std::size_t at, const char* word) {
  std::size_t n = std::strlen(word);
  if (at + n > in.size()) return 0;
  for (std::size_t i = 0; i < n; ++i)
    if (lower(in[at + i]) != word[i]) return 0;
  return n;
}

double to_double(std::string_view text) {
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars leaves v untouched in this case. strtod needs a terminated copy and yields infinity
  // for 1e999 and 0 for 1e-999; the parser then refuses an infinite coefficient and maps an
  // infinite limit to 1e30.
  if (r.ec == std::errc::result_out_of_range) {
    // Magnitudes beyond the double range: a huge mantissa or exponent.
    std::string copy(text);
    v = std::strtod(copy.c_str(), nullptr);
  }
  return v;
}

enum section_kind { kNoSection, kIntSection, kSecSection, kSosSection };

}  // namespace

const char* token_name(int code) {
  // Indexed by the distance from IDENTIFIER, so the order must match the token codes.
  static const char* const names[] = {"IDENTIFIER",     "REAL_NUMBER",  "INTEGER_NUMBER",
                                      "LABEL",          "INFINITY_VALUE", "INT_SECTION",
                                      "SEC_SECTION",    "SOS_SECTION",  "SET_LABEL",
                                      "SIGN",           "TIMES",        "LESS_OR_EQUAL_OPERATOR",
                                      "GREATER_OPERATOR", "END_OF_STATEMENT", "COMMA",
                                      "COLON",          "MINIMISE",     "MAXIMISE",
                                      "STRAY_CHARACTER"};
  if (code == TOK_END) return "end of input";
  if (code >= IDENTIFIER && code <= STRAY_CHARACTER) return names[code - IDENTIFIER];
  return "?";
}

scanner::scanner(std::string_view input, std::function<void(const char*)> report_fatal)
    : in_(input), fatal_(std::move(report_fatal)) {}

// Returns the length of the name at this position, or 0 when it does not start with a letter.
std::size_t scanner::match_identifier(std::size_t at) const {
  if (at >= in_.size() || !is_letter(in_[at])) return 0;
  std::size_t p = at + 1;
  while (p < in_.size() && is_name_char(in_[p])) ++p;
  // Optional "<...>" tail, closed by ">".
  if (p < in_.size() && in_[p] == '<') {
    std::size_t q = p + 1;
    while (q < in_.size() && is_name_char(in_[q])) ++q;
    // The tail is taken whole or not at all. "x<a>" is one name, while in "x<3;" no ">" closes it,
    // so the name is x and "<" is left as an operator.
    if (q > p + 1 && q < in_.size() && in_[q] == '>') p = q + 1;
  }
  return p - at;
}

// Accepts "3", "3." and ".5" but not a lone ".". A point or an exponent makes the number real,
// which matters because SOS types and priorities must be integers. is_real is set only on a match.
std::size_t scanner::match_number(std::size_t at, bool* is_real) const {
  std::size_t p = at;
  std::size_t digits = 0;
  while (p < in_.size() && is_digit(in_[p])) ++p, ++digits;
  bool real = false;
  if (p < in_.size() && in_[p] == '.') {
    std::size_t q = p + 1, frac = 0;
    while (q < in_.size() && is_digit(in_[q])) ++q, ++frac;
    if (digits > 0 || frac > 0) {
      p = q;
      real = true;
    }
  }
  if (digits == 0 && !real) return 0;
  // Exponent: only taken when digits follow.
  if (p < in_.size() && (in_[p] == 'e' || in_[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < in_.size() && (in_[q] == '+' || in_[q] == '-')) ++q;
    std::size_t e = q;
    while (q < in_.size() && is_digit(in_[q])) ++q;
    // Without digits the exponent is given back: "3e" is the number 3 followed by the variable e,
    // while "3e1x" is 30 times x.
    if (q > e) {
      p = q;
      real = true;
    }
  }
  *is_real = real;
  return p - at;
}

// The sign is required, so a bare "inf" scans as an identifier. The leading white space counts in
// the length, which lets this match beat both the white-space run and the plain sign in next().
std::size_t scanner::match_signed_infinity(std::size_t at, bool* negative) const {
  std::size_t p = at;
  while (p < in_.size() && is_space(in_[p])) ++p;
  if (p >= in_.size() || (in_[p] != '+' && in_[p] != '-')) return 0;
  *negative = in_[p] == '-';
  ++p;
  // Longer words come first because "inf" is a prefix of the other two and would end the match
  // early.
  for (const char* word : {"infinity", "infinite", "inf"}) {
    if (std::size_t n = match_word(in_, p, word)) return p + n - at;
  }
  return 0;
}

// Folds a whole run of signs and white space into one sign: "- -" is plus, "- + - -" is minus. The
// run may cross line ends, which consume() counts.
std::size_t scanner::match_sign(std::size_t at, bool* negative) const {
  std::size_t p = at;
  while (p < in_.size() && is_space(in_[p])) ++p;
  if (p >= in_.size() || (in_[p] != '+' && in_[p] != '-')) return 0;
  int minus = 0;
  while (p < in_.size() && (in_[p] == '+' || in_[p] == '-' || is_space(in_[p]))) {
    if (in_[p] == '-') ++minus;
    ++p;
  }
  *negative = minus % 2 == 1;
  return p - at;
}

std::size_t scanner::match_keyword_colon(std::size_t at, const char* const* words) const {
  std::size_t best = 0;
  for (const char* const* w = words; *w; ++w) {
    std::size_t n = match_word(in_, at, *w);
    if (!n) continue;
    std::size_t p = at + n;
    while (p < in_.size() && is_blank(in_[p])) ++p;
    // Blanks may stand before the colon, as in "max :", and the colon belongs to the token.
    if (p < in_.size() && in_[p] == ':' && p + 1 - at > best) best = p + 1 - at;
  }
  return best;
}

// Section keywords; only called at the beginning of a line.
std::size_t scanner::match_section(std::size_t at, int* kind, int* sos_type) const {
  std::size_t p = at;
  while (p < in_.size() && is_blank(in_[p])) ++p;
  // "int", "integer", "sec" and "sos" may be indented by blanks; the other spellings count only at
  // the very start of the line.
  const bool blanks = p > at;
  std::size_t best = 0;
  auto take = [&](std::size_t length, int k) {
    if (length > best) {
      best = length;
      *kind = k;
    }
  };
  if (std::size_t n = match_word(in_, p, "integer")) take(p + n - at, kIntSection);
  else if (std::size_t m = match_word(in_, p, "int")) take(p + m - at, kIntSection);
  if (std::size_t n = match_word(in_, p, "sec")) take(p + n - at, kSecSection);
  if (!blanks) {
    for (const char* word : {"semi-continuous", "semis", "semi"})
      if (std::size_t n = match_word(in_, at, word)) take(n, kSecSection);
  }
  if (std::size_t n = match_word(in_, p, "sos")) {
    // Takes the digits 1 and 2 into the keyword. A bare "sos" or "sets" leaves the type 0, and
    // each set must then state its own after "<=".
    std::size_t q = p + n;
    while (q < in_.size() && (in_[q] == '1' || in_[q] == '2')) ++q;
    take(q - at, kSosSection);
  }
  if (!blanks)
    if (std::size_t n = match_word(in_, at, "sets")) take(n, kSosSection);
  if (best && *kind == kSosSection) {
    // The type is the number from the keyword's fourth character on.
    long type = 0;
    // The cap keeps a long run of digits from overflowing: with sos1111111 the value stops at
    // 32767.
    for (std::size_t i = at + 3; i < at + best && is_digit(in_[i]); ++i) type = std::min(type * 10 + (in_[i] - '0'), 32767L);
    *sos_type = (int)type;
  }
  return best;
}

// Position, line number and line-start flag move together here. Skipping text in another way would
// put messages on wrong lines or hide section keywords.
void scanner::consume(std::size_t length) {
  for (std::size_t i = pos_; i < pos_ + length; ++i)
    if (in_[i] == '\n') ++line_;
  at_bol_ = length > 0 && in_[pos_ + length - 1] == '\n';
  pos_ += length;
}

void scanner::skip_block_comment() {
  std::size_t end = in_.find("*/", pos_ + 2);
  consume(end == std::string_view::npos ? in_.size() - pos_ : end + 2 - pos_);
}

void scanner::skip_line_comment() {
  std::size_t p = pos_ + 2;
  while (p < in_.size() && in_[p] != '\n' && in_[p] != '\r') ++p;
  // After "\n" the next character counts as the beginning of a line, so a section keyword may
  // follow. With "\r\n" only the "\r" goes here and the "\n" is then skipped as white space, to
  // the same effect.
  if (p < in_.size()) ++p;  // the line end belongs to the comment
  consume(p - pos_);
}

// Skips comments and white space, then returns the longest match. On equal lengths the kind
// offered first wins, so the order of the offers below is part of the grammar.
token scanner::next() {
  static const char* const min_words[] = {"minimise", "minimize", "min", nullptr};
  static const char* const max_words[] = {"maximise", "maximize", "max", nullptr};

  for (;;) {
    token t;
    if (pos_ >= in_.size()) return t;
    const std::size_t at = pos_;
    const char c = in_[at];

    // Comments are recognised only where a token could begin. Since "/" is also a name character,
    // "a//b" is a single identifier.
    if (c == '/' && at + 1 < in_.size() && in_[at + 1] == '*') {
      skip_block_comment();
      continue;
    }
    if (c == '/' && at + 1 < in_.size() && in_[at + 1] == '/') {
      skip_line_comment();
      continue;
    }

    // Longest match over the remaining kinds, in table order.
    std::size_t best = 0;
    int code = STRAY_CHARACTER;
    bool is_space_run = false;
    auto offer = [&](std::size_t length, int kind) {
      if (length > best) {
        best = length;
        code = kind;
      }
    };

    std::size_t ws = 0, last_newline = 0;
    while (at + ws < in_.size() && is_space(in_[at + ws])) {
      // For "\n  int x" the first run ends after the line end and sets at_bol_. The next round
      // sees two blanks, and the section match of length 5 beats them.
      if (in_[at + ws] == '\n') last_newline = ws + 1;
      ++ws;
    }
    // A run of white space ends at its last line end, so that blanks that
    // begin a line can lead a section keyword.
    if (last_newline) ws = last_newline;
    if (ws) {
      best = ws;
      is_space_run = true;
    }
    auto offer_token = [&](std::size_t length, int kind) {
      if (length > best) {
        is_space_run = false;
        offer(length, kind);
      }
    };
    if (c == ',') offer_token(1, COMMA);
    // "max:" would also be a label of the same length; being offered earlier makes it the keyword.
    offer_token(match_keyword_colon(at, min_words), MINIMISE);
    offer_token(match_keyword_colon(at, max_words), MAXIMISE);
    bool is_real = false;
    std::size_t num = match_number(at, &is_real);
    if (num) offer_token(num, is_real ? REAL_NUMBER : INTEGER_NUMBER);
    bool inf_negative = false, sign_negative = false;
    offer_token(match_signed_infinity(at, &inf_negative), INFINITY_VALUE);
    offer_token(match_sign(at, &sign_negative), SIGN);
    int section = kNoSection, sos_type = 0;
    if (at_bol_) {
      std::size_t n = match_section(at, &section, &sos_type);
      // On equal length the section keyword beats the identifier, so "int" at a line start is a
      // section, while "int1" is a longer match and remains a name.
      offer_token(n, section == kIntSection ? INT_SECTION : section == kSecSection ? SEC_SECTION : SOS_SECTION);
    }
    std::size_t ident = match_identifier(at);
    if (ident) {
      const std::size_t after = at + ident;
      // "s1::" is one longer than the label "s1:", so the double colon wins whenever it is there.
      if (after + 1 < in_.size() && in_[after] == ':' && in_[after + 1] == ':') offer_token(ident + 2, SET_LABEL);
      if (after < in_.size() && in_[after] == ':') offer_token(ident + 1, LABEL);
      offer_token(ident, IDENTIFIER);
    }
    switch (c) {
      case ':': offer_token(1, COLON); break;
      case '*': offer_token(1, TIMES); break;
      case '<':
      case '=':
        // "<", "<=" and "=" share one code; the text stored below is what lets the parser
        // recognise "=".
        offer_token((c == '<' && at + 1 < in_.size() && in_[at + 1] == '=') ? 2 : 1, LESS_OR_EQUAL_OPERATOR);
        break;
      case '>': offer_token((at + 1 < in_.size() && in_[at + 1] == '=') ? 2 : 1, GREATER_OPERATOR); break;
      case ';': offer_token(1, END_OF_STATEMENT); break;
      default: break;
    }

    if (is_space_run) {
      consume(best);
      continue;
    }
    if (best == 0) best = 1;  // any other single character

    std::string_view text = in_.substr(at, best);
    t.code = code;
    switch (code) {
      case INTEGER_NUMBER:
      case REAL_NUMBER:
      case IDENTIFIER:
      case LABEL:
      case SET_LABEL:
        // Tested before the text is copied or converted. White space, signs and operators have no
        // such limit.
        if (best >= kTokenLimit) {
          consume(best);
          fatal_("token too large, exceeds YYLMAX");
          throw scan_fatal{};
        }
        break;
      default: break;
    }
    switch (code) {
      case INTEGER_NUMBER:
      case REAL_NUMBER: t.value = to_double(text); break;
      case IDENTIFIER: t.text = std::string(text); break;
      case LABEL: t.text = std::string(text.substr(0, best - 1)); break;
      case SET_LABEL: t.text = std::string(text.substr(0, best - 2)); break;
      case INFINITY_VALUE:
        // Infinity is the finite number 1e30, so sums with it do not become NaN. The value stays
        // positive and the parser applies the sign.
        t.value = 1e30;
        t.negative = inf_negative;
        break;
      case SIGN: t.negative = sign_negative; break;
      case SOS_SECTION: t.sos_type = sos_type; break;
      case LESS_OR_EQUAL_OPERATOR:
      case GREATER_OPERATOR: t.text = std::string(text); break;
      case STRAY_CHARACTER: t.text = std::string(text); break;
      default: break;
    }
    consume(best);
    // The token is still returned; no statement accepts this code, so the parser fails on it with
    // a parse error.
    if (code == STRAY_CHARACTER) report(nullptr, 1, "LEX ERROR : %s lineno %d\n", t.text.c_str(), line_);
    return t;
  }
}

}  // namespace vx::lp
