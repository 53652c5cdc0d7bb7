// Reading LP text: the meaning of statements, seen through the getters, and
// the errors that reject a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frame/model.hpp"
#include "mip/sos.hpp"
#include "vexlin.h"

namespace {

// Owns the model, so it is deleted even when a failed ASSERT leaves the test early. Pass it by
// pointer: a copy would delete the same model a second time.
struct read_result {
  model_rec* model = nullptr;
  std::string messages;  // what the reader wrote to standard error
  ~read_result() { delete_lp(model); }
};

// Returns through out because a fatal gtest assertion needs a function returning void. Standard
// error is captured only around the read, so messages holds what the reader printed and nothing
// else. If the stream cannot be opened, out->model stays null.
void read_text(const std::string& text, int verbosity, read_result* out) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStderr();
  out->model = read_lp(f, verbosity, nullptr);
  out->messages = testing::internal::GetCapturedStderr();
  std::fclose(f);
}

// Column number by name, for cases where the order of the columns is not the point; VX_FALSE asks
// for columns, VX_TRUE for rows.
int col(model_rec* m, const char* name) { return get_nameindex(m, name, VX_FALSE); }

// A text that must be read without a message at verbosity 1, and the checks to run on the
// resulting model.
struct accept_case {
  const char* text;
  std::function<void(model_rec*)> check;
};

TEST(LpRead, MeaningOfStatements) {
  const accept_case cases[] = {
      {"min: ;\n3 x1 >= 2;",
       [](model_rec* m) {
         // One variable and no label make a bound, not a row: 3 x1 >= 2 is divided by 3 and leaves
         // x1 >= 2/3.
         EXPECT_EQ(get_Nrows(m), 0);
         ASSERT_EQ(get_Ncolumns(m), 1);
         EXPECT_NEAR(get_lowbo(m, 1), 2.0 / 3, 1e-15);
       }},
      {"min: ;\nc1: 3 x1 >= 2;",
       [](model_rec* m) {
         // The label alone turns the same statement into a row: coefficient 3 and right side 2
         // stay undivided, and the variable keeps its default lower bound of 0.
         ASSERT_EQ(get_Nrows(m), 1);
         EXPECT_EQ(get_constr_type(m, 1), ROW_GE);
         EXPECT_EQ(get_rh(m, 1), 2);
         EXPECT_EQ(get_mat(m, 1, 1), 3);
         EXPECT_STREQ(get_row_name(m, 1), "c1");
         EXPECT_EQ(get_lowbo(m, 1), 0);
       }},
      {"min: ;\n-x1 >= -10;", [](model_rec* m) { EXPECT_EQ(get_upbo(m, 1), 10); }},
      {"min: ;\nx1 >= 1; x1 >= 0.5;", [](model_rec* m) { EXPECT_EQ(get_lowbo(m, 1), 1); }},
      {"min: ;\nx >= -5;", [](model_rec* m) { EXPECT_EQ(get_lowbo(m, 1), -5); }},
      {"min: ;\nx >= -inf;", [](model_rec* m) { EXPECT_TRUE(is_free(m, 1)); }},
      {"min: ;\nx >= -1e30;", [](model_rec* m) { EXPECT_TRUE(is_free(m, 1)); }},
      {"min: ;\nx = 2;", [](model_rec* m) { EXPECT_EQ(get_lowbo(m, 1), 2); EXPECT_EQ(get_upbo(m, 1), 2); }},
      {"min: ;\n-5 <= x <= 5;", [](model_rec* m) { EXPECT_EQ(get_lowbo(m, 1), -5); EXPECT_EQ(get_upbo(m, 1), 5); }},
      {"min: ;\n3 <= 2 x + 1 <= 9;", [](model_rec* m) { EXPECT_EQ(get_lowbo(m, 1), 1); EXPECT_EQ(get_upbo(m, 1), 4); }},
      {"min: ;\n-inf <= x <= 4;", [](model_rec* m) { EXPECT_EQ(get_lowbo(m, 1), -1e30); EXPECT_EQ(get_upbo(m, 1), 4); }},
      // A variable seen twice has its coefficients summed.
      {"min: ;\n3 x1 >= 2 x1 + 4;", [](model_rec* m) { EXPECT_EQ(get_Nrows(m), 0); EXPECT_EQ(get_lowbo(m, 1), 4); }},
      {"min: ;\nx + y + x >= 2;", [](model_rec* m) { EXPECT_EQ(get_mat(m, 1, col(m, "x")), 2); }},
      // "x >= - inf" makes inf a variable, so the statement is a row.
      {"min: ;\nx >= - inf;", [](model_rec* m) { EXPECT_EQ(get_Nrows(m), 1); EXPECT_EQ(get_Ncolumns(m), 2); }},
      {"min: ;\n-5 <= x + y <= 10;",
       [](model_rec* m) {
         // A double inequality makes one row that takes its type and right side from the left
         // limit; the range is the width between the limits, 10 - (-5) = 15.
         ASSERT_EQ(get_Nrows(m), 1);
         EXPECT_EQ(get_constr_type(m, 1), ROW_GE);
         EXPECT_EQ(get_rh(m, 1), -5);
         EXPECT_EQ(get_rh_range(m, 1), 15);
       }},
      {"min: ;\n-5 <= x + y + 2 <= 10;",
       [](model_rec* m) {
         // The constant 2 moves to both limits, -5 - 2 = -7 and 10 - 2 = 8, so the width is still
         // 15.
         EXPECT_EQ(get_rh(m, 1), -7);
         EXPECT_EQ(get_rh_range(m, 1), 15);
       }},
      {"min: ;\nc1: x + y <= 10; c1: >= 2;",
       [](model_rec* m) {
         // A labelled statement without variables adds a second limit to the row already there.
         // The row keeps its type and right side, and the range becomes 10 - 2 = 8.
         ASSERT_EQ(get_Nrows(m), 1);
         EXPECT_EQ(get_constr_type(m, 1), ROW_LE);
         EXPECT_EQ(get_rh(m, 1), 10);
         EXPECT_EQ(get_rh_range(m, 1), 8);
       }},
      {"min: ;\nc1: x + y <= 10; c1: >= 10;", [](model_rec* m) { EXPECT_EQ(get_constr_type(m, 1), ROW_EQ); }},
      {"min: ;\nc1: x + y >= -1e30; c1: <= 5;",
       [](model_rec* m) {
         // The first limit is infinite and restricts nothing, so the later one sets both type and
         // right side instead of making a range.
         EXPECT_EQ(get_constr_type(m, 1), ROW_LE);
         EXPECT_EQ(get_rh(m, 1), 5);
       }},
      {"min: ;\n3 >= x + y;",
       [](model_rec* m) {
         // With the constant on the left the relation is turned round, 3 >= x + y becoming x + y
         // <= 3; the coefficients keep their signs.
         EXPECT_EQ(get_constr_type(m, 1), ROW_LE);
         EXPECT_EQ(get_rh(m, 1), 3);
         EXPECT_EQ(get_mat(m, 1, 1), 1);
         EXPECT_EQ(get_mat(m, 1, 2), 1);
       }},
      {"min: ;\nR1: 3 >= x;", [](model_rec* m) { EXPECT_EQ(get_constr_type(m, 1), ROW_LE); EXPECT_EQ(get_mat(m, 1, 1), 1); }},
      {"min: ;\n2 x1 + 3 >= 4 x2 - 1;",
       [](model_rec* m) {
         // Variables are gathered on the left and constants on the right: 2 x1 - 4 x2 >= -1 - 3 =
         // -4.
         EXPECT_EQ(get_mat(m, 1, 1), 2);
         EXPECT_EQ(get_mat(m, 1, 2), -4);
         EXPECT_EQ(get_rh(m, 1), -4);
       }},
      // Terms: "3 x", "3 * x", constants, "2 3 x".
      {"max: 3 * x + 2 + 2 3 y - z;",
       [](model_rec* m) {
         // "2 3 y" is the constant 2 followed by 3 y, not 6 y: y gets 3, and the objective
         // constant is 2 + 2 = 4.
         EXPECT_EQ(get_mat(m, 0, col(m, "x")), 3);
         EXPECT_EQ(get_mat(m, 0, col(m, "y")), 3);
         EXPECT_EQ(get_mat(m, 0, col(m, "z")), -1);
         EXPECT_EQ(get_rh(m, 0), 4);
       }},
      {"x + y;", [](model_rec* m) { EXPECT_TRUE(is_maxim(m)); }},
      {"min: x;", [](model_rec* m) { EXPECT_FALSE(is_maxim(m)); }},
      {"max: 2x + 3;", [](model_rec* m) { EXPECT_EQ(get_rh(m, 0), 3); EXPECT_TRUE(is_maxim(m)); }},
      {"max: 0 x;", [](model_rec* m) { EXPECT_EQ(get_Ncolumns(m), 1); EXPECT_EQ(get_mat(m, 0, 1), 0); }},
      // Column order is the order of first appearance.
      {"min: b;\nc: a + b >= 1;\nc2: 0 z >= 1;\nd <= 4;",
       [](model_rec* m) {
         // b comes from the objective, a from the first row and d from its bound. The term 0 z
         // makes no column, yet its labelled statement still counts as the second row. In an
         // objective, as in "max: 0 x;" above, a zero term does make a column.
         ASSERT_EQ(get_Ncolumns(m), 3);
         EXPECT_STREQ(get_col_name(m, 1), "b");
         EXPECT_STREQ(get_col_name(m, 2), "a");
         EXPECT_STREQ(get_col_name(m, 3), "d");
         EXPECT_EQ(get_Nrows(m), 2);
       }},
      // A label used again on a statement with variables makes a new, unnamed row.
      {"min: ;\nc1: x + y >= 2;\nc1: x - y <= 1;",
       [](model_rec* m) {
         // The second statement does not replace or extend the first. Its row answers to the
         // default name R2, and looking up c1 still finds row 1.
         ASSERT_EQ(get_Nrows(m), 2);
         EXPECT_STREQ(get_row_name(m, 1), "c1");
         EXPECT_STREQ(get_row_name(m, 2), "R2");
         EXPECT_EQ(get_nameindex(m, "c1", VX_TRUE), 1);
         EXPECT_EQ(get_mat(m, 2, 2), -1);
       }},
      {";\nc1: x + y >= 2;", [](model_rec* m) { EXPECT_EQ(get_Nrows(m), 1); }},
      {"max: x;\nc1: x <= 4;\nint x;\nsec x;",
       [](model_rec* m) {
         // The two declarations add up: sec does not undo int.
         EXPECT_TRUE(is_int(m, 1));
         EXPECT_TRUE(is_semicont(m, 1));
       }},
      {"max: x + y;\nint x,y\n;", [](model_rec* m) { EXPECT_TRUE(is_int(m, 2)); }},
      {"max: x;\nx <= 4; /* never closed", [](model_rec* m) { EXPECT_EQ(get_upbo(m, 1), 4); }},
      // Limits beyond the double range are infinite, as +inf is.
      {"max: x;\nc1: x + y <= 1e999;\nx >= -1e999;\nR3: -x >= -1e999;",
       [](model_rec* m) {
         // 1e999 overflows a double and is stored as the library's infinity, 1e30. The last
         // statement is labelled, so it stays a row, the second one, with its sign unturned.
         EXPECT_EQ(get_rh(m, 1), 1e30);
         EXPECT_EQ(get_lowbo(m, 1), -1e30);
         EXPECT_EQ(get_rh(m, 2), -1e30);
       }},
  };
  for (const accept_case& c : cases) {
    read_result r;
    read_text(c.text, 1, &r);
    ASSERT_NE(r.model, nullptr) << c.text << "\n" << r.messages;
    EXPECT_EQ(r.messages, "") << c.text;
    // A fatal assertion inside check leaves only the lambda, so the remaining cases still run,
    // while the one on the model above ends the whole test.
    c.check(r.model);
  }
}

// The message is the complete text on standard error, compared exactly, with its line number and
// final newline.
struct reject_case {
  const char* text;
  const char* message;
};

TEST(LpRead, RejectedFiles) {
  const reject_case cases[] = {
      {"", "parse error on line 1\n"},
      {"c1: x + y >= 2;", "parse error on line 1\n"},
      {"min: ;\n3 x1 =< 2;", "parse error on line 2\n"},
      {"min: ;\nx1 >= 5;\nx1 <= 3;", "Error: bound contradicts earlier bounds on line 3\n"},
      {"min: ;\nc1: x + y <= 10; c1: <= 3;",
       "Error: relational operator for range is the same as relation operator for equation on line 2\n"},
      {"min: ;\nc1: x + y <= 10; c1: >= 2; c1: >= 3;", "Error: There was already a range for this row on line 2\n"},
      {"min: ;\nc1: x + y <= 10; c1: >= 12;", "Error: range restriction conflicts on line 2\n"},
      {"min: ;\nc1: x + y = 10; c1: >= 2;", "Error: range restriction conflicts on line 2\n"},
      {"min: ;\n\nc2: >= 2;", "Error: range for undefined row on line 3\n"},
      {"min: ;\n0 x >= 2;", "Error, variable x has an effective coefficient of 0 in bound on line 2\n"},
      {"min: ;\n3 >= 2;", "parse error on line 2\n"},
      {"min: ;\n>= 2;", "parse error on line 2\n"},
      {"min: ;\nx + y >= 2 <= 3;", "parse error on line 2\n"},
      {"min: ;\n* x >= 2;", "parse error on line 2\n"},
      {"min: ;\n3 + * x >= 2;", "parse error on line 2\n"},
      {"max: x + y;\nint x; y;", "parse error on line 2\n"},
      {"max: x + y;\nint x;\nc1: x + y <= 2;", "parse error on line 3\n"},
      {"max: x;\n  intx >= 2;", "parse error on line 2\n"},
      {"max: x;\nint x <= 2;", "SOS type not expected on line 2\n"},
      {"max: x;\nint s: x;", "parse error on line 2\n"},
      {"max: x1 + x2;\nsos2\ns1: x1:5,x2:6 <= 2;", "SOS type not expected on line 3\n"},
      {"max: x1 + x2;\nsos\ns1: x1:5,x2:6;", "Unsupported SOS type (0) on line 3\n"},
      {"max: x1 + x2;\n  sos2\ns1: x1:5,x2:6;", "Unsupported SOS type (0) on line 3\n"},
      {"max: x;\nc1: 2 x >= (2);", "LEX ERROR : ( lineno 2\nparse error on line 2\n"},
      // Numbers beyond the double range as coefficients.
      {"max: x + 1e999 y;\nc1: x + y <= 4;", "Error: coefficient of y is not a finite number on line 1\n"},
      {"max: x;\nc1: x + y <= 4;\nc2: x - 1e999 y >= 1;",
       "Error: coefficient of y is not a finite number on line 3\n"},
      {"max: x;\nc1: 1e308 x + 1e308 x <= 4;", "Error: coefficient of x is not a finite number on line 2\n"},
      {"max: x;\nc1: x <= 4;\n1e999 x <= 3;", "Error: coefficient of x is not a finite number on line 3\n"},
      {"max: x + 1e999;\nc1: x <= 4;", "Error: objective constant is not a finite number on line 1\n"},
      {"max: x;\nc1: x + 1e999 >= 1e999;",
       "Error: constant without a value (infinite terms of opposite signs) on line 2\n"},
      {"max: x1 + x2;\nsos2\ns1: x1:1e999,x2:6;", "Error: SOS weight is not a finite number on line 3\n"},
  };
  // Both checks are non-fatal, so one run lists all the failing cases; a model returned against
  // expectation is still deleted by read_result.
  for (const reject_case& c : cases) {
    read_result r;
    read_text(c.text, 1, &r);
    EXPECT_EQ(r.model, nullptr) << c.text;
    EXPECT_EQ(r.messages, c.message) << c.text;
  }
}

// The same text is read at verbosity 3 and 4 and must be accepted both times. The bound 0.5 is
// weaker than the 1 already set, and y is not in the model, so both statements are dropped with a
// warning rather than refused.
TEST(LpRead, WarningsOnlyFromVerbosityFour) {
  const char* text = "min: ;\nx1 >= 1;\nx1 >= 0.5;\nint y;\n";
  read_result quiet, loud;
  read_text(text, 3, &quiet);
  read_text(text, 4, &loud);
  ASSERT_NE(quiet.model, nullptr);
  ASSERT_NE(loud.model, nullptr);
  EXPECT_EQ(quiet.messages, "");
  EXPECT_EQ(loud.messages,
            "Ineffective lower bound, ignored on line 3\n"
            "Unknown variable y declared integer, ignored on line 4\n");
  // Errors are silent below verbosity 1, but the read still fails.
  read_result silent;
  read_text("min: ;\nx >= 5; x <= 3;", 0, &silent);
  EXPECT_EQ(silent.model, nullptr);
  EXPECT_EQ(silent.messages, "");
}

// Covers three ways to declare a set. Under sos2 the header gives the type, and label and priority
// may be left out, as may a comma between members. Under plain sos the type follows the members:
// "<= 1:7" means type 1 with priority 7.
TEST(LpRead, SpecialOrderedSets) {
  read_result r;
  read_text(
      "max: x1 + x2 + x3 + x4;\n"
      "sos2\n"
      "s1: x1:5,x2:6,x3:7;\n"
      "x2:1, x3:2 x4:3;\n"
      "sos\n"
      "s3:: x1, nothere, x4 <= 1:7;\n",
      1, &r);
  ASSERT_NE(r.model, nullptr) << r.messages;
  vx::sos_group* g = r.model->sos_groups;
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->count, 3);
  vx::sos_set* s1 = g->sets[0];
  EXPECT_STREQ(s1->name, "s1");
  EXPECT_EQ(s1->type, 2);
  // No priority is written for the first two sets, so they get 1 and 2, their places in the file.
  EXPECT_EQ(s1->priority, 1);
  // members[0] holds the count; the members, as column numbers, and their weights start at index
  // 1.
  ASSERT_EQ(s1->members[0], 3);
  EXPECT_EQ(s1->weights[1], 5);
  EXPECT_EQ(s1->weights[3], 7);
  vx::sos_set* s2 = g->sets[1];
  EXPECT_STREQ(s2->name, "SOS2");
  EXPECT_EQ(s2->type, 2);
  EXPECT_EQ(s2->priority, 2);
  EXPECT_EQ(s2->members[0], 3);
  vx::sos_set* s3 = g->sets[2];
  EXPECT_STREQ(s3->name, "s3");
  EXPECT_EQ(s3->type, 1);
  EXPECT_EQ(s3->priority, 7);
  ASSERT_EQ(s3->members[0], 2);  // a member that is no column is left out
  EXPECT_EQ(s3->members[1], 1);
  EXPECT_EQ(s3->members[2], 4);
  // x4 is the second member kept but the third one declared, so leaving out the unknown name does
  // not shift its weight.
  EXPECT_EQ(s3->weights[2], 3);  // weights are positions in the declaration
  EXPECT_TRUE(is_SOS_var(r.model, 4));
}

// An unopenable path must give null rather than a crash, and the name passed as third argument
// becomes the model's name, as the text itself carries none.
TEST(LpRead, FileOpenFailureAndModelName) {
  EXPECT_EQ(read_LP("/nonexistent/x.lp", 1, nullptr), nullptr);
  std::string text = "max: x;\nx <= 1;\n";
  FILE* f = fmemopen(text.data(), text.size(), "r");
  model_rec* m = read_lp(f, 1, "demo");
  std::fclose(f);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(get_lp_name(m), "demo");
  delete_lp(m);
}

// All reader state lives in the reader: reads on several threads at once
// give what one read alone gives.
TEST(LpRead, ConcurrentReads) {
  const std::string dir = std::string(VEXLIN_TEST_DIR) + "/models/lp/";
  const char* files[] = {"demo.lp", "ranges.lp", "bounds.lp", "sos.lp", "names.lp"};
  // Reads a file and writes the model back to text, so that two reads can be compared as strings.
  // Model, stream and buffer are local to the call, which lets the threads share this lambda.
  auto text_of = [&](const char* file) {
    model_rec* m = read_LP((dir + file).c_str(), 1, nullptr);
    // A failed read becomes a string too: on a thread it then counts as a mismatch with the text
    // expected.
    if (!m) return std::string("unreadable");
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    write_LP(m, f);
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    delete_lp(m);
    return text;
  };
  std::vector<std::string> expected;
  // The reference texts are made before a thread starts and are only read afterwards.
  for (const char* file : files) expected.push_back(text_of(file));
  // One counter per thread: each thread writes only its own element, and the main thread reads
  // them after the joins, so no lock is needed.
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is copied because the loop goes on changing it while the thread runs; the other variables
    // are taken by reference and outlive the threads, which are joined below.
    threads.emplace_back([&, t] {
      // The start is shifted by t, so different files are read at the same time: thread 3 begins
      // with files[3]. With eight threads and five files some also begin on the same one, such as
      // threads 0 and 5. Each thread makes 20 * 5 = 100 reads.
      for (int round = 0; round < 20; ++round)
        for (int k = 0; k < 5; ++k)
          if (text_of(files[(k + t) % 5]) != expected[(k + t) % 5]) ++mismatches[t];
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
