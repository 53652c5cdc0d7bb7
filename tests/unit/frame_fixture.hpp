// Shared pieces of the frame tests: a model that is deleted at scope end and
// a log callback that collects every report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame/model.hpp"
#include "vexlin.h"

namespace frame_test {

struct model_deleter {
  void operator()(model_rec* lp) const { delete_lp(lp); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

inline model_ptr make(int rows, int columns) { return model_ptr(make_lp(rows, columns)); }

// Collects what the log callback receives; install with capture.attach(lp).
struct log_capture {
  std::vector<std::string> lines;
  static void VX_CALL callback(model_rec*, void* handle, const char* text) {
    static_cast<log_capture*>(handle)->lines.emplace_back(text);
  }
  void attach(model_rec* lp) { put_logfunc(lp, callback, this); }
  std::string all() const {
    std::string s;
    for (const auto& l : lines) s += l;
    return s;
  }
};

}  // namespace frame_test
