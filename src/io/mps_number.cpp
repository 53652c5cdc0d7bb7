// The writer's number format: every value in exactly 12 characters, so that
// the columns of the fixed format line up.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "io/mps_io.hpp"

namespace vx {

namespace {

// Mantissa-and-exponent form in 12 characters: the widest precision whose
// text fits once the exponent's "+" and leading zeros are dropped.
std::string exponent_form(double x, int precision_drop) {
  char buf[64];
  std::string s;
  for (int w = 14; w >= 7; --w) {
    std::snprintf(buf, sizeof buf, "%*.*E", w, w - precision_drop, x);
    s = buf;
    size_t e = s.find('E');
    if (e != std::string::npos) {
      size_t p = e + 1;
      if (p < s.size() && s[p] == '-') ++p;
      while (s.size() > 12 && p + 1 < s.size() && (s[p] == '+' || s[p] == '0')) s.erase(p, 1);
    }
    if (s.size() <= 12) break;
  }
  return s;
}

// Rounds the first 12 characters of a longer fixed-point text by its 13th
// digit; characters before `first` (the sign) are kept.
std::string round_to_12(std::string s, size_t first) {
  if (s.size() <= 12) return s;
  if (s[12] >= '5' && s[12] <= '9') {
    bool carry = true;
    for (size_t i = 12; carry && i-- > first;) {
      if (s[i] == '.') continue;
      if (s[i] == '9') {
        s[i] = '0';
      } else if (s[i] >= '0' && s[i] <= '8') {
        ++s[i];
        carry = false;
      } else {
        carry = false;
      }
    }
    // 99.99... rounds to 100.00...: the carry becomes a new leading digit.
    if (carry) s.insert(first, 1, '1');
  }
  s.resize(12);
  return s;
}

std::string fixed_form(double x, const char* format, size_t first) {
  char buf[400];
  std::snprintf(buf, sizeof buf, format, x);
  return round_to_12(buf, first);
}

std::string whole_form(double x) {
  char buf[400];
  for (int w = 12; w > 0; --w) {
    std::snprintf(buf, sizeof buf, "%*.0f", w, x);
    if (std::strlen(buf) <= 12) break;
  }
  return buf;
}

}  // namespace

std::string format_mps_number(double x) {
  // "inf" and "nan" are no numbers to the reader: infinities are written as
  // the default infinity, NaN as 0 (as the LP writer does).
  if (std::isinf(x)) x = x > 0 ? 1e30 : -1e30;
  if (std::isnan(x) || x == 0) x = 0;  // also no "-0"
  std::string s;
  if (x >= 0) {
    if (x != 0 && (x > 999999990000.0 || x < 0.0001))
      s = exponent_form(x, 6);
    else if (x >= 1e10)
      s = whole_form(x);
    else
      s = fixed_form(x, "%12.10f", 0);
  } else {
    if (x < -99999999000.0 || x > -0.0001)
      s = exponent_form(x, 7);
    else if (x <= -1e9)
      s = whole_form(x);
    else
      s = fixed_form(x, "%12.9f", 1);
  }
  // Whatever the host's locale, the decimal mark is a point.
  for (char& c : s)
    if (c == ',') c = '.';
  if (s.size() < 12) s.insert(0, 12 - s.size(), ' ');
  return s;
}

}  // namespace vx
