// Checks of the caller's rows, columns and values before a building call
// changes anything: a refused call leaves the model as it was.
#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/limits.hpp"
#include "frame/model.hpp"
#include "frame/report.hpp"
#include "model/store.hpp"

namespace vx {

bool check_value(model_rec* model, const char* fn, double value, const char* what, int index) {
  if (!std::isnan(value)) return true;
  report(model, VERB_NOTICE, "%s: Invalid value %g for %s %d\n", fn, value, what, index);
  return false;
}

namespace {

// A coefficient must be a number short of infinity: at infinity_value and
// beyond it would mean an infinite coefficient, and scaled it could leave
// the doubles altogether.
bool usable_coefficient(const model_rec* model, double v) {
  return std::isfinite(v) && std::fabs(v) < model->infinity_value;
}

}  // namespace

bool check_entries(model_rec* model, const char* fn, int count, const double* values, const int* index, int lo,
                   int hi, const char* what) {
  if (!index) {
    if (!values) return true;
    for (int k = lo; k <= hi; ++k)
      if (!usable_coefficient(model, values[k])) {
        report(model, VERB_NOTICE, "%s: Invalid value %g for %s %d\n", fn, values[k], what, k);
        return false;
      }
    return true;
  }
  // Distinct indices in lo..hi: a larger count cannot be right, and must not
  // be believed before the entries are read.
  if (count < 0 || count > hi - lo + 1) {
    report(model, VERB_NOTICE, "%s: Invalid count %d\n", fn, count);
    return false;
  }
  if (count > 0 && !values) {
    report(model, VERB_NOTICE, "%s: No values for %d entries\n", fn, count);
    return false;
  }
  for (int k = 0; k < count; ++k) {
    if (index[k] < lo || index[k] > hi) {
      report(model, VERB_NOTICE, "%s: %s %d out of range\n", fn, what[0] == 'c' ? "Column" : "Row", index[k]);
      return false;
    }
    if (!usable_coefficient(model, values[k])) {
      report(model, VERB_NOTICE, "%s: Invalid value %g for %s %d\n", fn, values[k], what, index[k]);
      return false;
    }
  }
  return true;
}

bool has_repeat(int count, const int* index, int* repeated) {
  if (count < 2) return false;
  std::vector<int> sorted(index, index + count);
  std::sort(sorted.begin(), sorted.end());
  const auto it = std::adjacent_find(sorted.begin(), sorted.end());
  if (it == sorted.end()) return false;
  *repeated = *it;
  return true;
}

bool room_for(model_rec* model, const char* fn, long long rows, long long columns) {
  if (rows > max_rows) {
    report(model, VERB_NOTICE, "%s: %lld rows are more than a model holds (%d)\n", fn, rows, max_rows);
    return false;
  }
  if (columns > max_columns) {
    report(model, VERB_NOTICE, "%s: %lld columns are more than a model holds (%d)\n", fn, columns, max_columns);
    return false;
  }
  return true;
}

}  // namespace vx
