// LP-format reader: parse the whole text, then build a new model from the
// accepted store through the public building calls. Nothing is built while
// parsing, so a failed read leaves nothing behind.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "frame/guard.hpp"
#include "frame/report.hpp"
#include "io/lp_parse.hpp"
#include "vexlin.h"

namespace vx::lp {

namespace {

struct model_deleter {
  void operator()(model_rec* m) const { delete_lp(m); }
};
using model_ptr = std::unique_ptr<model_rec, model_deleter>;

// The whole text, up to a control byte that no text holds (NUL, most below
// a blank): that ends the reading with a failure, so that /dev/zero or
// random bytes are refused at once instead of being gathered without end.
bool read_stream(FILE* stream, std::string* text, int verbosity) {
  char buffer[16384];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const int c = (unsigned char)buffer[i];
      if ((c < 0x20 && !(c >= '\t' && c <= '\r')) || c == 0x7f) {
        text->append(buffer, i);
        if (verbosity >= 1) {
          const long line = 1 + (long)std::count(text->begin(), text->end(), '\n');
          report(nullptr, 1, "Binary byte 0x%02x on line %ld: not an LP file\n", c, line);
        }
        return false;
      }
    }
    text->append(buffer, n);
  }
  return !std::ferror(stream);
}

// The model described by an accepted store; null when a building call fails.
model_ptr build(lp_store& s, int verbosity, const char* lp_name) {
  const int rows = (int)s.rows.size() - 1;
  model_ptr model(make_lp(rows, 0));
  if (!model) return nullptr;
  model_rec* m = model.get();
  set_verbose(m, verbosity);

  for (const auto& [label, row] : s.row_labels)
    if (!set_row_name(m, row, label.c_str())) return nullptr;

  for (int i = rows; i >= 0; --i) {
    row_record& r = s.rows[(size_t)i];
    bool ranged = false;
    if (r.range_op != -1) {
      if (std::fabs(r.rhs) >= 1e30) {
        // One limit is infinite: the other one is the row.
        r.rhs = r.range_value;
        r.op = r.range_op;
      } else if (r.range_value == r.rhs) {
        r.op = REL_EQ;
      } else {
        ranged = true;
      }
    }
    if (i > 0 && !set_constr_type(m, i, r.op)) return nullptr;
    if (!set_rh(m, i, r.rhs)) return nullptr;
    if (ranged && !set_rh_range(m, i, r.range_value - r.rhs)) return nullptr;
  }

  std::vector<int> rownos;
  std::vector<double> values;
  int column = 0;
  for (const var_record& v : s.vars) {
    ++column;
    rownos.clear();
    values.clear();
    for (const auto& [row, value] : v.coefs) {
      if (value == 0) continue;
      rownos.push_back(row);
      values.push_back(value);
    }
    // Never pass null arrays: that would mean a dense column.
    rownos.push_back(0);
    values.push_back(0);
    if (!add_columnex(m, (int)rownos.size() - 1, values.data(), rownos.data())) return nullptr;
    if (!set_lowbo(m, column, v.lower == -1e31 ? 0 : v.lower)) return nullptr;
    if (!set_upbo(m, column, v.upper)) return nullptr;
    if (v.is_int && !set_int(m, column, VX_TRUE)) return nullptr;
    if (v.is_sc && !set_semicont(m, column, VX_TRUE)) return nullptr;
    if (!set_col_name(m, column, v.name.c_str())) return nullptr;
  }

  for (const sos_record& set : s.sets) {
    std::vector<int> columns;
    std::vector<double> weights;
    for (const sos_member& member : set.members) {
      auto it = s.var_index.find(member.name);
      if (it == s.var_index.end()) continue;  // not a column: left out
      columns.push_back(it->second + 1);
      weights.push_back(member.weight);
    }
    columns.push_back(0);
    weights.push_back(0);
    if (add_SOS(m, set.name.c_str(), set.type, set.priority, (int)columns.size() - 1, columns.data(),
                weights.data()) == 0)
      return nullptr;
  }

  if (lp_name && !set_lp_name(m, lp_name)) return nullptr;
  if (s.maximise && !set_maxim(m)) return nullptr;
  return model;
}

}  // namespace

model_rec* read_text(std::string_view text, int verbosity, const char* lp_name) {
  try {
    lp_parser parser(text, verbosity);
    parser.parse();
    return build(parser.store(), verbosity, lp_name).release();
  } catch (const read_failed&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    report(nullptr, 1, "Not enough memory\n");
    return nullptr;
  }
}

}  // namespace vx::lp

model_rec* VX_CALL read_lp(FILE* stream, int verbose, const char* lp_name) {
  VX_GUARD(nullptr, "read_lp", (model_rec*)nullptr, {
    if (!stream) return (model_rec*)nullptr;
    std::string text;
    if (!vx::lp::read_stream(stream, &text, verbose)) return (model_rec*)nullptr;
    return vx::lp::read_text(text, verbose, lp_name);
  });
}

model_rec* VX_CALL read_LP(const char* filename, int verbose, const char* lp_name) {
  VX_GUARD(nullptr, "read_LP", (model_rec*)nullptr, {
    if (!filename) return (model_rec*)nullptr;
    FILE* f = std::fopen(filename, "r");
    if (!f) return (model_rec*)nullptr;
    std::string text;
    const bool ok = vx::lp::read_stream(f, &text, verbose);
    std::fclose(f);
    if (!ok) return (model_rec*)nullptr;
    return vx::lp::read_text(text, verbose, lp_name);
  });
}
