// Replays the inputs kept in tests/regress/<harness>/ through the fuzz
// harness itself (compiled into the test under another entry name). Each file
// there once crashed, hung or tripped a check; a fault that comes back aborts
// the test process and fails the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace reliab {

inline int replay_dir(const std::string& harness, int (*one)(const uint8_t*, size_t)) {
  const std::filesystem::path dir = std::filesystem::path(VEXLIN_TEST_DIR) / "regress" / harness;
  int count = 0;
  if (!std::filesystem::is_directory(dir)) return 0;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(f.filename().string());
    EXPECT_EQ(one(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++count;
  }
  return count;
}

}  // namespace reliab

#define RELIAB_REPLAY_TEST(harness, entry)                                   \
  TEST(ReliabRegress, harness) {                                             \
    const int n = reliab::replay_dir(#harness, entry);                       \
    if (n == 0) GTEST_SKIP() << "no fixtures for " #harness;                 \
  }
