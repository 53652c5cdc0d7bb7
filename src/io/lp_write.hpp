// LP-format writer entry points.
#pragma once

#include <cstdio>
#include <string>

struct model_rec;

namespace vx::lp {

// Writes the model to an open stream; false on a write error (reported
// under the exported function's name `caller`) or when the model cannot be
// written (row-entry mode).
bool write_model(model_rec* model, FILE* out, const char* caller);

// Writes to the named file, or with a null name to the model's output stream
// (standard output when none is set).
bool LP_writefile(model_rec* model, const char* filename, const char* caller);

// A whole-string match of the identifier pattern of the format.
bool is_lp_identifier(const std::string& name);
// An identifier that reads back as itself: as a label (before ":") it must
// not be a "min"/"max" word; as a column name, which may begin a line, not
// a section keyword either.
bool is_writable_name(const std::string& name, bool as_label);

}  // namespace vx::lp
