// Every benchmark model reads with the sizes the table gives, and reads
// back as the same model after writing it in either variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "mps_test_support.hpp"
#include "support/bench_table.hpp"

using namespace mps_test;

namespace {

// Reads the benchmark models named in a table, checks their row, column and nonzero counts, and
// makes sure they survive being written and reread. bench_table() turns the table into bench_entry
// parameters, and each one becomes a test that passes its model to roundtrip() twice, first as
// fixed and then as free MPS. Two separate tests look at single files and skip when the first read
// gives no model.
struct bench_entry {
  std::string model, kind;
  int rows = 0, read_columns = 0, read_nonzeros = 0;
};

void PrintTo(const bench_entry& e, std::ostream* os) { *os << e.model; }

std::vector<bench_entry> bench_table() {
  std::vector<bench_entry> out;
  const test_support::bench_table t = test_support::read_bench_table();
  const int c_model = t.column("model"), c_kind = t.column("kind"), c_rows = t.column("rows"),
            c_cols = t.column("read_columns"), c_nz = t.column("read_nonzeros");
  // A missing column gives an empty parameter list, which GoogleTest would report as a failure
  // without the ALLOW_UNINSTANTIATED line below.
  if (c_model < 0 || c_kind < 0 || c_rows < 0 || c_cols < 0 || c_nz < 0) return out;
  for (const auto& cells : t.rows) {
    // Short rows are dropped before any indexing: if the highest needed index is 4, a row needs at
    // least five cells.
    if (static_cast<int>(cells.size()) <= std::max({c_model, c_kind, c_rows, c_cols, c_nz})) continue;
    bench_entry e;
    e.model = cells[static_cast<size_t>(c_model)];
    e.kind = cells[static_cast<size_t>(c_kind)];
    e.rows = std::atoi(cells[static_cast<size_t>(c_rows)].c_str());
    e.read_columns = std::atoi(cells[static_cast<size_t>(c_cols)].c_str());
    e.read_nonzeros = std::atoi(cells[static_cast<size_t>(c_nz)].c_str());
    out.push_back(e);
  }
  return out;
}

// Names free MPS cannot carry: the writer replaces them.
bool free_cannot_hold(const char* name) {
  std::string s = name;
  if (s.empty() || s.find(' ') != std::string::npos) return true;
  char* end = nullptr;
  // strtod must consume the whole name for it to count as a number: "1e5" leaves nothing over,
  // while "12a" stops at the "a" and is kept.
  std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

void roundtrip(model_rec* lp, bool free) {
  bool ok = false;
  std::string text = write_text(lp, free, &ok);
  // A failed ASSERT leaves only this function, so the test still goes on to the other variant.
  ASSERT_TRUE(ok);
  model_holder back(read_text(text, free));
  ASSERT_TRUE(back) << "the written file does not read back";
  compare_options opt;
  if (free) {
    // Rows and columns count from 1, so slot 0 is unused. For fixed MPS both lists stay empty and
    // every name has to match.
    opt.row_renamed.resize(static_cast<size_t>(get_Nrows(lp)) + 1);
    opt.col_renamed.resize(static_cast<size_t>(get_Ncolumns(lp)) + 1);
    for (int i = 1; i <= get_Nrows(lp); ++i) opt.row_renamed[static_cast<size_t>(i)] = free_cannot_hold(get_row_name(lp, i));
    for (int j = 1; j <= get_Ncolumns(lp); ++j)
      opt.col_renamed[static_cast<size_t>(j)] = free_cannot_hold(get_col_name(lp, j));
  }
  expect_same_model(lp, back.get(), opt);
}

}  // namespace

// One test per model, so that the runner can spread them over its workers.
class MpsBenchModel : public testing::TestWithParam<bench_entry> {};

TEST_P(MpsBenchModel, ReadsWithItsSizesAndRoundTrips) {
  const bench_entry& e = GetParam();
  const std::string path =
      std::string(VEXLIN_BENCH_DIR) + (e.kind == "mip" ? "/miplib/" : "/netlib/") + e.model + ".mps";
  model_holder lp(read_MPS(path.c_str(), 1));
  ASSERT_TRUE(lp) << path;
  EXPECT_EQ(get_Nrows(lp.get()), e.rows);
  EXPECT_EQ(get_Ncolumns(lp.get()), e.read_columns);
  EXPECT_EQ(get_nonzeros(lp.get()), e.read_nonzeros);
  {
    SCOPED_TRACE("fixed");
    roundtrip(lp.get(), false);
  }
  {
    SCOPED_TRACE("free");
    roundtrip(lp.get(), true);
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MpsBenchModel);
INSTANTIATE_TEST_SUITE_P(Bench, MpsBenchModel, testing::ValuesIn(bench_table()),
                         [](const testing::TestParamInfo<bench_entry>& info) {
                           std::string name = info.param.model;
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "a-b" becomes "a_b". The results must stay unique across the table.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(MpsBench, ObjectiveConstantOfE226) {
  const std::string path = std::string(VEXLIN_BENCH_DIR) + "/netlib/e226.mps";
  model_holder lp(read_MPS(path.c_str(), 1));
  if (!lp) GTEST_SKIP() << "no " << path;
  // Row 0 is the objective, so its right-hand side holds the constant.
  EXPECT_DOUBLE_EQ(get_rh(lp.get(), 0), -7.113);
}

TEST(MpsBench, ForplanReadsOnlyAsFixed) {
  const std::string path = std::string(VEXLIN_BENCH_DIR) + "/netlib/forplan.mps";
  model_holder lp(read_MPS(path.c_str(), 1));
  if (!lp) GTEST_SKIP() << "no " << path;
  // The fixed read above has already succeeded, so a null result here comes from the free format
  // and not from an absent file.
  EXPECT_EQ(read_freeMPS(path.c_str(), 1), nullptr);
}
