// Reporting: one report function filtered by the model's verbosity, routed
// to the host's log callback and to the model's output stream.
#pragma once

#include <cstdarg>

#include "frame/reentry.hpp"  // the host's callbacks are called through it

struct model_rec;

namespace vx {

// Level 0 printed reports .. 6 full trace; produced when level <= verbosity.
// A null model reports to standard error.
void report(model_rec* model, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void vreport(model_rec* model, int level, const char* format, va_list args);

// Formats into the model's message buffer (at most 511 characters); the text
// stays valid until the next call or delete_lp.
char* format_text(model_rec* model, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Time-out and abort poll; true when the running loop must stop.
bool poll_abort(model_rec* model, int event_code);

// Seconds on a monotonic clock with millisecond resolution or better.
double timer_now();

}  // namespace vx
