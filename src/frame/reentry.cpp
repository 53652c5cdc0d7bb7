#include "frame/reentry.hpp"

#include <string_view>

#include "frame/model.hpp"
#include "frame/report.hpp"

namespace vx {

callback_scope::callback_scope(model_rec* model) : model_(model) { ++model_->callback_depth; }
callback_scope::~callback_scope() { --model_->callback_depth; }

solve_scope::solve_scope(model_rec* model) : model_(model) { ++model_->solve_depth; }
solve_scope::~solve_scope() { --model_->solve_depth; }

namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Reads that are not plain reads: they compute duals and ranges on first
// use, which refactorizes the basis the running engine works with.
constexpr std::string_view kComputingReads[] = {
    "get_ptr_sensitivity_rhs",  "get_sensitivity_rhs",    "get_ptr_sensitivity_obj", "get_sensitivity_obj",
    "get_ptr_sensitivity_objex", "get_sensitivity_objex", "get_dual_solution",       "get_ptr_dual_solution",
    "get_var_dualresult",       "print_duals",            "print_tableau",
};

// Settings that steer reporting and stopping only, the callback installers
// and the pseudo-costs of the running search, which are meant to be set
// from a callback.
constexpr std::string_view kHarmlessCalls[] = {
    "set_verbose",     "set_print_sol", "set_trace",      "set_lag_trace",   "set_debug",
    "set_timeout",     "set_break_at_first", "set_break_at_value", "set_obj_bound", "set_mip_gap",
    "set_solutionlimit", "set_PseudoCosts", "put_logfunc", "put_abortfunc",   "put_msgfunc",
    "print_str",       "time_elapsed",  "column_in_lp",   "vexlin_version",  "get_statustext",
};

// Set while a refusal is being reported: a log callback that itself calls a
// refused function must not be told about it again and again.
thread_local bool reporting_refusal = false;

}  // namespace

bool allowed_in_callback(const char* fn) {
  const std::string_view name(fn ? fn : "");
  for (std::string_view r : kComputingReads)
    if (name == r) return false;
  for (std::string_view h : kHarmlessCalls)
    if (name == h) return true;
  return starts_with(name, "get_") || starts_with(name, "is_") || starts_with(name, "has_") ||
         starts_with(name, "print_");
}

bool refuse_reentry(model_rec* model, const char* fn) {
  if (model == nullptr || model->callback_depth <= 0 || allowed_in_callback(fn)) return false;
  if (!reporting_refusal) {
    reporting_refusal = true;
    if (model->solve_depth > 0)
      report(model, VERB_ERROR, "%s: not allowed while the model is being solved\n", fn);
    else
      report(model, VERB_ERROR, "%s: not allowed inside a callback of the model\n", fn);
    reporting_refusal = false;
  }
  return true;
}

int call_abort_fn(model_rec* model) {
  callback_scope scope(model);
  return model->abort_fn(model, model->abort_handle);
}

void call_msg_fn(model_rec* model, int event_code) {
  callback_scope scope(model);
  model->msg_fn(model, model->msg_handle, event_code);
}

void call_log_fn(model_rec* model, const char* text) {
  callback_scope scope(model);
  model->log_fn(model, model->log_handle, text);
}

}  // namespace vx
