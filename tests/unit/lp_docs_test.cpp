// The examples of docs/lp-format.md: "lp" blocks are accepted and written
// back unchanged in meaning, "lp-rejected" blocks are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vexlin.h"

namespace {

// One fenced block of the document: the lines between its fences, each ended by a newline again,
// whether the reader should take them, and the 1-based number of the opening fence, which the test
// trace shows.
struct example {
  std::string text;
  bool accepted;
  int line;
};

// Scans line by line with one piece of state: open is null outside a block and points at the
// example being filled inside one. Fences match only as whole lines, so blocks in other languages
// are passed over. A document that cannot be opened gives an empty list, which the size check in
// the first test reports.
std::vector<example> examples() {
  std::ifstream in(std::string(VEXLIN_TEST_DIR) + "/../docs/lp-format.md");
  std::vector<example> out;
  std::string line;
  example* open = nullptr;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (open) {
      if (line == "```") {
        open = nullptr;
      } else {
        open->text += line + "\n";
      }
    } else if (line == "```lp" || line == "```lp-rejected") {
      out.push_back({"", line == "```lp", number});
      // This pointer into the vector stays good because nothing is pushed while a block is open;
      // the next push_back, which may move the elements, comes only after a closing fence has
      // reset it.
      open = &out.back();
    }
  }
  return out;
}

model_rec* read_string(const std::string& text) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  testing::internal::CaptureStderr();
  model_rec* m = read_lp(f, 1, nullptr);
  testing::internal::GetCapturedStderr();
  std::fclose(f);
  return m;
}

std::string write_string(model_rec* m) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  EXPECT_TRUE(write_LP(m, f));
  // The stream must be closed first: only a flush or close brings buffer and size up to date. The
  // buffer then belongs to the caller, hence the free.
  std::fclose(f);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(LpDocs, ExamplesReadAsDocumented) {
  const std::vector<example> all = examples();
  ASSERT_GE(all.size(), 8u) << "docs/lp-format.md not found or without examples";
  for (const example& e : all) {
    SCOPED_TRACE("docs/lp-format.md line " + std::to_string(e.line));
    model_rec* m = read_string(e.text);
    if (!e.accepted) {
      EXPECT_EQ(m, nullptr) << e.text;
      delete_lp(m);
      continue;
    }
    ASSERT_NE(m, nullptr) << e.text;
    const std::string written = write_string(m);
    model_rec* back = read_string(written);
    ASSERT_NE(back, nullptr) << written;
    EXPECT_EQ(get_Nrows(back), get_Nrows(m));
    EXPECT_EQ(get_Ncolumns(back), get_Ncolumns(m));
    // Writing the model read back must give the same text again, which compares whatever the
    // writer puts out, not just the counts above.
    EXPECT_EQ(write_string(back), written);
    delete_lp(back);
    delete_lp(m);
  }
}

TEST(LpDocs, BoundExampleMeansWhatTheTextSays) {
  for (const example& e : examples()) {
    // The example is found by this one statement, so rewording it in the document ends in the FAIL
    // below.
    if (e.text.find("R5: x1 >= 1;") == std::string::npos) continue;
    model_rec* m = read_string(e.text);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(get_Nrows(m), 2);
    EXPECT_EQ(get_upbo(m, 1), 4);
    EXPECT_NEAR(get_lowbo(m, 2), 2.0 / 3, 1e-15);
    EXPECT_EQ(get_upbo(m, 3), 10);
    EXPECT_EQ(get_lowbo(m, 4), -5);
    EXPECT_TRUE(is_maxim(m));
    delete_lp(m);
    return;
  }
  FAIL() << "bound example not found";
}

}  // namespace
