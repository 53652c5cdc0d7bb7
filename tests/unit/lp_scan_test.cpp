// The LP scanner as a table: input text -> token stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/lp_scan.hpp"

namespace vx::lp {
namespace {

// Renders the token stream compactly: codes by name, with values.
std::string scan_all(const std::string& text, int* lines = nullptr) {
  std::string out;
  // The callback receives fatal messages only as text; here they are dropped, and the exception
  // would still fail the test.
  scanner s(text, [](const char*) {});
  for (;;) {
    token t = s.next();
    if (t.code == TOK_END) break;
    if (!out.empty()) out += ' ';
    switch (t.code) {
      case IDENTIFIER: out += "id(" + t.text + ")"; break;
      case LABEL: out += "label(" + t.text + ")"; break;
      case SET_LABEL: out += "setlabel(" + t.text + ")"; break;
      // Token values are doubles, so the cast prints 3 and not 3.000000.
      case INTEGER_NUMBER: out += "int(" + std::to_string((long long)t.value) + ")"; break;
      case REAL_NUMBER: {
        char b[64];
        std::snprintf(b, sizeof b, "real(%g)", t.value);
        out += b;
        break;
      }
      case SIGN: out += t.negative ? "-" : "+"; break;
      case INFINITY_VALUE: out += t.negative ? "-inf" : "+inf"; break;
      case LESS_OR_EQUAL_OPERATOR:
      // Two token codes cover all the relational operators, so the text is shown to tell "<" from
      // "<=" or "=".
      case GREATER_OPERATOR: out += "op(" + t.text + ")"; break;
      case END_OF_STATEMENT: out += ";"; break;
      case COMMA: out += ","; break;
      case COLON: out += ":"; break;
      case TIMES: out += "*"; break;
      case MINIMISE: out += "MIN"; break;
      case MAXIMISE: out += "MAX"; break;
      case INT_SECTION: out += "INT"; break;
      case SEC_SECTION: out += "SEC"; break;
      // Type 0 stands for a section header that does not fix the type, such as "sets" or an
      // indented "sos2".
      case SOS_SECTION: out += "SOS" + std::to_string(t.sos_type); break;
      case STRAY_CHARACTER: out += "stray(" + t.text + ")"; break;
      // A code without a case shows up as "?", which no expected string contains, so it fails the
      // comparison instead of vanishing.
      default: out += "?"; break;
    }
  }
  if (lines) *lines = s.line();
  return out;
}

// One table row: the input and the exact rendering that scan_all must give for it.
struct scan_case {
  const char* input;
  const char* tokens;
};

TEST(LpScan, TokenTable) {
  // Several rows differ only in position or spacing. "intx" at the very start is a name, but after
  // leading blanks it splits into the keyword and x; "+infx" splits, while "+ infx" does not. A
  // change to one scanner rule should be checked against its neighbours here.
  const scan_case cases[] = {
      {"max: 3x+2y;", "MAX int(3) id(x) + int(2) id(y) ;"},
      {"MAXIMIZE : x;", "MAX id(x) ;"},
      {"minimise: ;", "MIN ;"},
      {"maxi: x;", "label(maxi) id(x) ;"},
      // SIGN absorbs white space around it and counts the minus signs.
      {"- -3", "+ int(3)"},
      {"3 - x", "int(3) - id(x)"},
      {"3 -+- x", "int(3) + id(x)"},
      // Signed infinity needs the sign right before the word.
      {"x >= -inf;", "id(x) op(>=) -inf ;"},
      {"x >= - inf;", "id(x) op(>=) - id(inf) ;"},
      {"x <= +INFINITY;", "id(x) op(<=) +inf ;"},
      {"x <= inf;", "id(x) op(<=) id(inf) ;"},
      {"+infx", "+inf id(x)"},
      {"+ infx", "+ id(infx)"},
      // Operators: "=<", "=>" and "==" are two tokens each.
      {"3 x1 =< 2;", "int(3) id(x1) op(=) op(<) int(2) ;"},
      {"a => b", "id(a) op(=) op(>) id(b)"},
      {"a == b", "id(a) op(=) op(=) id(b)"},
      {"x<=3", "id(x) op(<=) int(3)"},
      {"x<3>", "id(x<3>)"},
      {"x<3", "id(x) op(<) int(3)"},
      // Numbers.
      {"3e", "int(3) id(e)"},
      {"3x", "int(3) id(x)"},
      {"3e1x", "real(30) id(x)"},
      {".5 2. 1.5e-2 7E+1", "real(0.5) real(2) real(0.015) real(70)"},
      // Labels and names.
      {"x1: x1 : s1:: x[1].a{b}", "label(x1) id(x1) : setlabel(s1) id(x[1].a{b})"},
      {"R1: 2 x1 >= 2;", "label(R1) int(2) id(x1) op(>=) int(2) ;"},
      // Section keywords only at the beginning of a line.
      {"int x;", "INT id(x) ;"},
      {"intx >= 2;", "id(intx) op(>=) int(2) ;"},
      {"  intx >= 2;", "INT id(x) op(>=) int(2) ;"},
      {"x;\nint y;", "id(x) ; INT id(y) ;"},
      {"x; int y;", "id(x) ; id(int) id(y) ;"},
      {"x;\n  int y;", "id(x) ; INT id(y) ;"},
      {"x;\n\t sos2\n", "id(x) ; SOS0"},
      {"x\n  -y", "id(x) - id(y)"},
      {"x; // note\n  int y;", "id(x) ; INT id(y) ;"},
      {"integer x", "INT id(x)"},
      {"sec x", "SEC id(x)"},
      {"semi-continuous x", "SEC id(x)"},
      {"  semi x", "id(semi) id(x)"},
      {"sos2\ns1: x1:5,x2:6;", "SOS2 label(s1) label(x1) int(5) , label(x2) int(6) ;"},
      {"sos1", "SOS1"},
      {"sos", "SOS0"},
      {"  sos2", "SOS0"},
      {"sets", "SOS0"},
      {"SOS: x", "label(SOS) id(x)"},
      {"sos2x", "id(sos2x)"},
      // Comments and stray characters.
      {"x /* a\nb */ y // c\nz", "id(x) id(y) id(z)"},
      {"x /* never closed", "id(x)"},
      {"3 (x)", "int(3) stray(() id(x) stray())"},
      {"a*b", "id(a) * id(b)"},
  };
  // EXPECT lets the loop go on, so one run lists every row that a scanner change breaks.
  for (const scan_case& c : cases) EXPECT_EQ(scan_all(c.input), c.tokens) << "input: " << c.input;
}

TEST(LpScan, LinesCountNewlinesInsideTokensAndComments) {
  int lines = 0;
  // Counting starts at 1 and the input has six newlines: one after a, one inside the comment, one
  // after b, two absorbed by the sign and one after the line comment, which gives 7.
  scan_all("a\n/* x\ny */ b\n+\n\nc // d\n", &lines);
  EXPECT_EQ(lines, 7);
}

TEST(LpScan, StrayCharacterReportsLexError) {
  // Capturing has to start before the scan, because the message is written while the token is
  // being read.
  testing::internal::CaptureStderr();
  EXPECT_EQ(scan_all("x\n(y"), "id(x) stray(() id(y)");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "LEX ERROR : ( lineno 2\n");
}

TEST(LpScan, TokenTooLargeIsFatal) {
  // The name is longer than the limit whatever its value, so the test follows a change of
  // kTokenLimit.
  std::string name(scanner::kTokenLimit + 10, 'a');
  std::string message;
  scanner s(name, [&](const char* m) { message = m; });
  // The message reaches the callback before the exception leaves next(), so it can be compared
  // afterwards.
  EXPECT_THROW(s.next(), scan_fatal);
  EXPECT_EQ(message, "token too large, exceeds YYLMAX");
  // A long run of white space is no token and is fine.
  EXPECT_EQ(scan_all(std::string(20000, ' ') + "x"), "id(x)");
}

}  // namespace
}  // namespace vx::lp
