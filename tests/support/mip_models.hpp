// Models of the MIP tests: an owning handle and the miplib bench models.
#pragma once

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "vexlin.h"

namespace test_support {

struct model_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

inline std::string miplib_path(const std::string& name) {
  return std::string(VEXLIN_BENCH_DIR) + "/miplib/" + name + ".mps";
}
inline bool have_file(const std::string& path) { return std::ifstream(path).good(); }

// A miplib model read quietly; null when it is not there.
inline model_ptr read_miplib(const std::string& name) {
  model_ptr lp(read_MPS(miplib_path(name).c_str(), 1));
  if (lp) set_verbose(lp.get(), 1);
  return lp;
}

// A model from LP-format text; null when the text does not read.
inline model_ptr read_lp_text(const std::string& text) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!f) return nullptr;
  model_ptr lp(read_lp(f, 1, nullptr));
  std::fclose(f);
  return lp;
}

}  // namespace test_support
