// Reading the CLI's model file (see input.hpp).
#include "input.hpp"

#include <cstdio>
#include <string>

#include <unistd.h>

namespace cli {

const char* format_name(format fmt) {
  return fmt == format::lp ? "LP format" : (fmt == format::free_mps ? "free MPS" : "fixed MPS");
}

// The readers report on the standard streams before a model exists to take
// a stream of ours: during a read both are pointed at a scratch file whose
// text the caller passes on to the log, so nothing but results reaches
// standard output.
static model_rec* read_as(format fmt, const std::string& file, int verbosity, std::string* messages) {
  std::fflush(stdout);
  std::fflush(stderr);
  FILE* scratch = std::tmpfile();
  const int saved_out = scratch ? dup(STDOUT_FILENO) : -1;
  const int saved_err = scratch ? dup(STDERR_FILENO) : -1;
  if (saved_out >= 0) dup2(fileno(scratch), STDOUT_FILENO);
  if (saved_err >= 0) dup2(fileno(scratch), STDERR_FILENO);
  model_rec* lp = nullptr;
  switch (fmt) {
    case format::fixed_mps: lp = read_MPS(file.c_str(), verbosity); break;
    case format::free_mps: lp = read_freeMPS(file.c_str(), verbosity); break;
    default: lp = read_LP(file.c_str(), verbosity, nullptr); break;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  if (saved_out >= 0) dup2(saved_out, STDOUT_FILENO), close(saved_out);
  if (saved_err >= 0) dup2(saved_err, STDERR_FILENO), close(saved_err);
  messages->clear();
  if (scratch) {
    std::rewind(scratch);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, scratch)) > 0) messages->append(buf, n);
    std::fclose(scratch);
  }
  return lp;
}

model_rec* read_model(const std::string& file, format fmt, int verbosity_option, FILE* log) {
  const int verbosity = verbosity_option < 1 ? 1 : verbosity_option;
  std::string messages;
  model_rec* lp = read_as(fmt, file, verbosity, &messages);
  if (!lp && fmt == format::fixed_mps) {
    std::string free_messages;
    lp = read_as(format::free_mps, file, verbosity, &free_messages);
    if (lp) {
      std::fputs(free_messages.c_str(), log);
      std::fprintf(stderr, "vexlin: '%s' is not valid fixed MPS; read as free MPS\n", file.c_str());
      return lp;
    }
  }
  if (lp) {
    std::fputs(messages.c_str(), log);
    return lp;
  }
  const int loud = verbosity < VERB_INFO ? VERB_INFO : verbosity;
  for (format f : {fmt, format::free_mps}) {
    if (f == format::free_mps && fmt != format::fixed_mps) break;
    model_rec* again = read_as(f, file, loud, &messages);
    if (again) delete_lp(again);  // cannot happen: the same read failed
    std::fprintf(log, "vexlin: reading '%s' as %s:\n%s", file.c_str(), format_name(f), messages.c_str());
  }
  return nullptr;
}


}  // namespace cli
