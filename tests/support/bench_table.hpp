// The benchmark table (optimal.tsv beside the bench models): one row a
// model, cells split at tabs, columns found by their header name.
#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// The folder of the benchmark models, empty when the build knows none.
inline std::string bench_dir() {
#ifdef VEXLIN_BENCH_DIR
  return VEXLIN_BENCH_DIR;
#else
  return "";
#endif
}

inline std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream ss(line);
  std::string cell;
  while (std::getline(ss, cell, '\t')) cells.push_back(cell);
  return cells;
}

struct bench_table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  // Index of a column by its header name, -1 when there is none.
  int column(const char* name) const {
    for (size_t k = 0; k < header.size(); ++k)
      if (header[k] == name) return static_cast<int>(k);
    return -1;
  }
};

// Empty when the bench models are not there.
inline bench_table read_bench_table() {
  bench_table t;
  std::ifstream in(std::string(VEXLIN_BENCH_DIR) + "/optimal.tsv");
  std::string line;
  if (!std::getline(in, line)) return t;
  t.header = split_tabs(line);
  while (std::getline(in, line)) t.rows.push_back(split_tabs(line));
  return t;
}

// model -> value of the "expected" column, for the models that have one.
inline std::map<std::string, double> expected_optima() {
  std::map<std::string, double> result;
  const bench_table t = read_bench_table();
  const int c = t.column("expected");
  if (c < 0) return result;
  for (const auto& row : t.rows)
    if (static_cast<int>(row.size()) > c && !row[static_cast<size_t>(c)].empty())
      result[row[0]] = std::strtod(row[static_cast<size_t>(c)].c_str(), nullptr);
  return result;
}

// The "expected" value of one model; NaN when the table does not give one.
inline double expected_optimum(const std::string& model) {
  const auto all = expected_optima();
  const auto it = all.find(model);
  return it == all.end() ? NAN : it->second;
}

}  // namespace test_support
