// Lines and fields of MPS files; see mps_fields.hpp.
#include "io/mps_fields.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace vx {

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The part of `line` from 1-based column `first`, at most `width` characters.
std::string_view columns_of(std::string_view line, size_t first, size_t width) {
  if (line.size() < first) return {};
  return line.substr(first - 1, width);
}

// A name field of the fixed format: trailing blanks go, leading and inner
// blanks stay.
void fixed_name(std::string_view line, size_t first, std::string& into) {
  std::string_view s = columns_of(line, first, 8);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  into.assign(s.data(), s.size());
}

// Empties the fields, keeping the strings' storage for the next line.
void reset(mps_fields& f) {
  f.items = 0;
  f.f1.clear();
  f.f2.clear();
  f.f3.clear();
  f.f5.clear();
  f.f4 = f.f6 = 0;
}

// A number field of the fixed format: every white-space character inside the
// field is dropped first; nothing left means 0.
bool fixed_number(std::string_view line, size_t first, double& value) {
  std::string_view s = columns_of(line, first, 15);
  char packed[16];
  size_t n = 0;
  for (char c : s)
    if (!is_white(c)) packed[n++] = c;
  if (n == 0) {
    value = 0;
    return true;
  }
  return mps_parse_number(std::string_view(packed, n), value);
}

void upper_case(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Whether a number in the place of the third field stands for an omitted
// name. Only the word count can tell: a name that looks like a number ("1")
// is still a name on a line that has all its words. RHS and RANGES lines
// hold a set name and one or two pairs (3 or 5 words), so 2 or 4 words lack
// the set name; a bound with a value has 4 words, 3 without the set name.
bool names_omitted(mps_section section, const std::vector<std::string_view>& words) {
  switch (section) {
    case mps_section::columns:
    case mps_section::rhs:
    case mps_section::ranges: return words.size() % 2 == 0;
    case mps_section::rows: return false;
    case mps_section::bounds: {
      if (words.size() != 3) return false;
      // FR, MI, PL and BV take no value: "FR BND 1" names column 1.
      std::string code(words[0]);
      upper_case(code);
      return code != "FR" && code != "MI" && code != "PL" && code != "BV";
    }
    default: return true;
  }
}

}  // namespace

bool mps_read_line(FILE* stream, std::string& line, bool& error, int* binary) {
  // Whole lines, gathered in chunks. A control byte that no text holds (NUL,
  // most below a blank) ends the reading: the input is no MPS file, and
  // /dev/zero or random bytes must not be gathered into one endless line.
  line.clear();
  error = false;
  if (binary) *binary = -1;
  char chunk[4096];
  size_t n = 0;
  bool any = false;
  int c;
  while ((c = getc_unlocked(stream)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (mps_is_binary_byte(c)) {
      error = true;
      if (binary) *binary = c;
      line.append(chunk, n);
      return false;
    }
    chunk[n++] = static_cast<char>(c);
    if (n == sizeof chunk) {
      line.append(chunk, n);
      n = 0;
    }
  }
  line.append(chunk, n);
  if (c == EOF && std::ferror(stream)) error = true;
  return any;
}

bool mps_is_binary_byte(int c) { return (c >= 0 && c < 0x20 && !(c >= '\t' && c <= '\r')) || c == 0x7f; }

void mps_trim_line(std::string& line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
}

bool mps_is_comment(std::string_view line) {
  if (!line.empty() && line[0] == '*') return true;
  for (char c : line)
    if (!is_white(c)) return false;
  return true;
}

bool mps_parse_number(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  bool negative = false;
  if (*begin == '+' || *begin == '-') {
    negative = *begin == '-';
    ++begin;
    if (begin == end || *begin == '+' || *begin == '-') return false;
  }
  // Only decimal forms and infinity: a NaN would poison the model.
  if (begin != end && (*begin == 'n' || *begin == 'N')) return false;
  double v = 0;
  auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
  if (ptr != end) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the sign of the exponent decides.
    bool tiny = false;
    for (const char* p = begin; p + 1 < end; ++p)
      if ((*p == 'e' || *p == 'E') && p[1] == '-') tiny = true;
    v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

mps_split_result mps_split_fixed(std::string_view line, mps_fields& out) {
  reset(out);
  // A name field that begins with "$" starts a comment that runs to the end
  // of the line, as other tools write them (" N  COST      $ Cost").
  for (size_t column : {15, 40}) {
    if (line.size() >= column && line[column - 1] == '$') {
      line = line.substr(0, column - 1);
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      break;
    }
  }
  if (line.empty()) return mps_split_result::ok;
  out.items = 1;
  {
    std::string_view code = columns_of(line, 1, 4);
    size_t a = 0;
    while (a < code.size() && code[a] == ' ') ++a;
    size_t b = a;
    while (b < code.size() && code[b] != ' ') ++b;
    out.f1.assign(code.data() + a, b - a);
  }
  if (line.size() >= 5) {
    fixed_name(line, 5, out.f2);
    out.items = 2;
  }
  if (line.size() >= 15) {
    fixed_name(line, 15, out.f3);
    out.items = 3;
  }
  if (line.size() >= 25) {
    if (!fixed_number(line, 25, out.f4)) return mps_split_result::bad_number;
    out.items = 4;
  }
  if (line.size() >= 40) {
    fixed_name(line, 40, out.f5);
    out.items = 5;
  }
  if (line.size() >= 50) {
    if (!fixed_number(line, 50, out.f6)) return mps_split_result::bad_number;
    out.items = 6;
  }
  return mps_split_result::ok;
}

mps_split_result mps_split_free(std::string_view line, mps_section section, mps_fields& out) {
  reset(out);
  thread_local std::vector<std::string_view> words;
  words.clear();
  for (size_t i = 0; i < line.size();) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    words.emplace_back(line.substr(i, j - i));
    i = j;
  }
  // A word that begins with "$" where the third or a later field begins
  // starts a comment to the end of the line, as in the fixed format (glpsol
  // writes "x 'EGROUP' 0 $ empty column").
  const bool no_code_words =
      section == mps_section::columns || section == mps_section::rhs || section == mps_section::ranges;
  for (size_t k = no_code_words ? 1 : 2; k < words.size(); ++k) {
    if (words[k][0] == '$') {
      words.resize(k);
      break;
    }
  }
  size_t next = 0;
  auto take = [&](std::string& into) {
    if (next >= words.size()) return false;
    into.assign(words[next].data(), words[next].size());
    ++next;
    return true;
  };

  const bool no_code =
      section == mps_section::columns || section == mps_section::rhs || section == mps_section::ranges;
  if (no_code) {
    out.items = 1;
  } else {
    if (!take(out.f1)) return mps_split_result::ok;
    out.items = 1;
  }
  if (take(out.f2)) out.items = 2;
  if (take(out.f3)) {
    out.items = 3;
    double v;
    if (section == mps_section::columns && out.f3 == "'MARKER'") {
      out.items = 4;  // the marker's number is implied (0)
    } else if (names_omitted(section, words) && mps_parse_number(out.f3, v)) {
      // A number where the third field should be: a name was left out.
      out.f4 = v;
      out.items = 4;
      out.f3 = std::move(out.f2);
      if (section == mps_section::rows || section == mps_section::bounds) {
        out.f2.clear();
      } else {
        out.f2 = std::move(out.f1);
        out.f1.clear();
      }
    } else {
      std::string word;
      if (take(word)) {
        if (!mps_parse_number(word, out.f4)) return mps_split_result::bad_number;
        out.items = 4;
      }
    }
    if (out.items == 4 && take(out.f5)) {
      out.items = 5;
      std::string word;
      if (take(word)) {
        if (!mps_parse_number(word, out.f6)) return mps_split_result::bad_number;
        out.items = 6;
      }
    }
  } else if (section == mps_section::bounds && out.items == 2) {
    // "type column" without a bound-set name.
    out.f3 = std::move(out.f2);
    out.f2.clear();
    out.items = 3;
  }
  if (section == mps_section::sos && words.size() == 2) {
    // Two words move one place to the right (no code). When the second one
    // is a number it is the member's weight.
    std::string first = std::move(out.f1);
    std::string second = std::move(out.f2);
    out = mps_fields{};
    out.f2 = std::move(first);
    out.f3 = std::move(second);
    double v;
    if (mps_parse_number(out.f3, v)) out.f4 = v;
    out.items = 3;
  }
  upper_case(out.f1);
  return mps_split_result::ok;
}

}  // namespace vx
