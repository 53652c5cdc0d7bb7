// Calls back into the library from the host's callbacks.
//
// The log, abort and message callbacks run in the middle of a solve (or of
// any call that reports): the engine holds pointers into the model's arrays
// and counts sized by them. A callback that changes the model, solves it
// again or deletes it would pull that state from under the running code, so
// while one runs only reading and a few harmless settings are let through;
// everything else is refused under its own name and changes nothing.
#pragma once

struct model_rec;

namespace vx {

// Marks the model as inside a host callback for the scope's lifetime.
class callback_scope {
 public:
  explicit callback_scope(model_rec* model);
  ~callback_scope();
  callback_scope(const callback_scope&) = delete;
  callback_scope& operator=(const callback_scope&) = delete;

 private:
  model_rec* model_;
};

// Marks the model as being solved (solve, from entry to return).
class solve_scope {
 public:
  explicit solve_scope(model_rec* model);
  ~solve_scope();
  solve_scope(const solve_scope&) = delete;
  solve_scope& operator=(const solve_scope&) = delete;

 private:
  model_rec* model_;
};

// True when exported function `fn` may run on the model now.
bool allowed_in_callback(const char* fn);

// True (and reported under fn's name) when fn must not run now: one of the
// model's callbacks is running and fn is not allowed inside callbacks.
bool refuse_reentry(model_rec* model, const char* fn);

// The host's callbacks, each called inside a callback_scope.
int call_abort_fn(model_rec* model);
void call_msg_fn(model_rec* model, int event_code);
void call_log_fn(model_rec* model, const char* text);

}  // namespace vx

// First statement of an exported function that does not run in the guard.
#define VX_REFUSE_REENTRY(model, name, fail) \
  if ((model) != nullptr && ::vx::refuse_reentry((model), (name))) return fail
