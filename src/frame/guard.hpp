// The guard every exported function body runs in: no C++ exception may cross
// the C boundary, so any escape is reported under the function's name and
// turned into the function's failure value; and a function that may not run
// inside one of the model's callbacks is refused there (reentry.hpp).
#pragma once

#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "frame/report.hpp"

namespace vx {

template <class R, class F>
R guarded(model_rec* model, const char* fn, R fail, F&& body) noexcept {
  // Inside a callback of the model only reads run (see reentry.hpp).
  if (refuse_reentry(model, fn)) return fail;
  try {
    return std::forward<F>(body)();
  } catch (const std::bad_alloc&) {
    report(model, 1, "%s: not enough memory\n", fn);
  } catch (const std::exception& e) {
    report(model, 1, "%s: internal error: %s\n", fn, e.what());
  } catch (...) {
    report(model, 1, "%s: internal error\n", fn);
  }
  return fail;
}

// The same guard for a body without a value.
template <class F>
void guarded_void(model_rec* model, const char* fn, F&& body) noexcept {
  guarded(model, fn, 0, [&]() {
    std::forward<F>(body)();
    return 0;
  });
}

}  // namespace vx

// VX_GUARD(model, "name", failvalue, { body returning the value; })
#define VX_GUARD(model, name, fail, ...) \
  return ::vx::guarded((model), (name), (fail), [&]() __VA_ARGS__)
#define VX_GUARD_VOID(model, name, ...) ::vx::guarded_void((model), (name), [&]() __VA_ARGS__)
