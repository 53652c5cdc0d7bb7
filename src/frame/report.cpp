// The report function, the message formatter, the output stream and the
// host's callbacks.
#include "frame/report.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/model.hpp"

namespace vx {

namespace {

// Reports are formatted here for the log callback. One buffer per thread, so
// models driven from different threads cannot overwrite each other's text.
constexpr int log_buffer_size = 512;
thread_local char log_buffer[log_buffer_size];

// Without an installed stream the text goes to stdout, so callers need no null check of their own.
FILE* stream_of(model_rec* model) { return model->output_stream ? model->output_stream : stdout; }

}  // namespace

void vreport(model_rec* model, int level, const char* format, va_list args) {
  if (!format) return;
  if (!model) {
    std::vfprintf(stderr, format, args);
    return;
  }
  if (level > model->verbosity) return;
  if (model->log_fn) {
    // Formatting uses up the argument list, and the same arguments are printed again to the stream
    // below, so the callback's text is built from a copy.
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(log_buffer, sizeof log_buffer, format, copy);
    va_end(copy);
    call_log_fn(model, log_buffer);
  }
  FILE* out = stream_of(model);
  std::vfprintf(out, format, args);
  // Flushing after each report lets a reader of the file see it at once, even during a long solve.
  if (out != stdout) std::fflush(out);
}

void report(model_rec* model, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(model, level, format, args);
  va_end(args);
}

char* format_text(model_rec* model, const char* format, ...) {
  thread_local char text[log_buffer_size];
  va_list args;
  va_start(args, format);
  // The text is formatted in thread storage before the model's buffer is touched, so an argument
  // may point into the text returned by the previous call.
  int n = std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  if (n < 0) text[0] = '\0';
  if (!model) return text;
  size_t len = std::strlen(text);
  // The result is held apart from message_buffer: if realloc fails, the model still owns its old
  // block and the caller gets the thread's copy instead.
  char* buffer = static_cast<char*>(std::realloc(model->message_buffer, len + 1));
  if (!buffer) {
    report(model, 1, "alloc of %d bytes failed\n", static_cast<int>(len + 1));
    return text;
  }
  std::memcpy(buffer, text, len + 1);
  model->message_buffer = buffer;
  return buffer;
}

bool poll_abort(model_rec* model, int event_code) {
  if (!model) return false;
  const int saved = model->solve_status;
  // The status doubles as the result of the poll: a time-out or an abort overwrites the running
  // value. If it survives to the end, the saved status is put back; otherwise the new one stays to
  // tell why the loop stopped.
  model->solve_status = STATUS_RUNNING;
  // A limit of zero or less means no time-out.
  if (model->timeout_seconds > 0 && timer_now() - model->time_started - model->timeout_seconds > 0)
    model->solve_status = STATUS_TIMEOUT;
  if (model->abort_fn) {
    int r = call_abort_fn(model);
    // At bb_level 1 or below, 255 counts as an abort like any other non-zero answer.
    if (r == 255 && model->bb_level > 1) {
      model->search_break = 2;  // end the search gracefully; not an abort
    } else if (r != 0) {
      model->abort_asked = VX_TRUE;
    }
  }
  // The flag is not cleared here, so once it is set later polls also stop, even when the callback
  // then returns 0.
  if (model->abort_asked) {
    model->solve_status = STATUS_USER_ABORT;
    if (model->bb_level > 0) model->search_break = 1;
  }
  if (event_code > 0 && model->msg_fn && (event_code & model->msg_mask) != 0)
    call_msg_fn(model, event_code);
  if (model->solve_status == STATUS_RUNNING) {
    model->solve_status = saved;
    return false;
  }
  return true;
}

double timer_now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vx

// ---- exported: output and callbacks ----

void VX_CALL print_str(model_rec* lp, const char* str) {
  if (!str) return;
  if (!lp) {
    vx::report(nullptr, 0, "%s", str);
    return;
  }
  // Passing the model's own verbosity as the level gets the text through the filter at any
  // setting, and "%s" keeps percent signs in str from being read as a format.
  vx::report(lp, lp->verbosity, "%s", str);
}

void VX_CALL set_outputstream(model_rec* lp, FILE* stream) {
  if (!lp) return;
  // A writer or report below the callback may be writing to the old stream.
  VX_REFUSE_REENTRY(lp, "set_outputstream", );
  FILE* current = lp->output_stream;
  if (current && current != stdout) {
    if (current == stream) {
      // Handing in the stream already installed must not close it under us.
      std::fflush(current);
      return;
    }
    // Only a stream opened by set_outputfile is closed; one supplied by the host is just flushed
    // and stays the host's.
    if (lp->owns_output)
      std::fclose(current);
    else
      std::fflush(current);
  }
  lp->output_stream = stream ? stream : stdout;
  lp->owns_output = VX_FALSE;
}

vbool VX_CALL set_outputfile(model_rec* lp, const char* filename) {
  if (!lp) return VX_FALSE;
  VX_REFUSE_REENTRY(lp, "set_outputfile", VX_FALSE);
  FILE* stream = nullptr;
  if (filename) {
    // Opening comes before the switch, so a failed open leaves the current stream installed.
    stream = std::fopen(filename, "w");
    if (!stream) return VX_FALSE;
  }
  set_outputstream(lp, stream);
  // Ownership is set last because set_outputstream clears it.
  lp->owns_output = filename ? VX_TRUE : VX_FALSE;
  return VX_TRUE;
}

void VX_CALL put_logfunc(model_rec* lp, vx_log_func logfunc, void* loghandle) {
  if (!lp) return;
  lp->log_fn = logfunc;
  lp->log_handle = loghandle;
}

void VX_CALL put_abortfunc(model_rec* lp, vx_abort_func abortfunc, void* aborthandle) {
  if (!lp) return;
  lp->abort_fn = abortfunc;
  lp->abort_handle = aborthandle;
}

void VX_CALL put_msgfunc(model_rec* lp, vx_msg_func msgfunc, void* msghandle, int mask) {
  if (!lp) return;
  lp->msg_fn = msgfunc;
  lp->msg_handle = msghandle;
  // An event is passed on when it shares a bit with the mask: mask 6 lets event 2 through and
  // drops event 1.
  lp->msg_mask = mask;
}
