#include "alloc_fault.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t n, size_t size);
void* __real_realloc(void* p, size_t size);
}

namespace alloc_fault {
namespace {

// One thread drives a sweep; the counters need not be atomic.
bool armed = false;
bool persistent_mode = false;
long long fail_number = 0;
long long seen_count = 0;
long long failed_count = 0;
size_t large_limit = 0;  // arm_large: allocations of this size and more fail

// With VX_ALLOC_TRACE set, the stack of each failed allocation goes to
// stderr (symbolize with addr2line) to find the call site of a finding.
bool trace = false;
int trace_fd = 2;  // stderr as it was at the first arm (the sweep redirects it)

bool should_fail(size_t size) {
  if (!armed) return false;
  ++seen_count;
  const bool chosen = large_limit > 0 ? size >= large_limit
                                      : fail_number > 0 && (seen_count == fail_number ||
                                                            (persistent_mode && seen_count > fail_number));
  if (chosen) {
    ++failed_count;
    if (trace) {
      void* frames[32];
      int n = backtrace(frames, 32);
      backtrace_symbols_fd(frames, n, trace_fd);
      (void)!write(trace_fd, "--\n", 3);
    }
    return true;
  }
  return false;
}

}  // namespace

void arm(long long fail_at, bool persistent) {
  large_limit = 0;
  fail_number = fail_at;
  persistent_mode = persistent;
  seen_count = 0;
  failed_count = 0;
  if (std::getenv("VX_ALLOC_TRACE") && !trace) {
    void* frames[2];
    backtrace(frames, 2);  // loads the unwinder before anything can fail
    trace_fd = dup(2);
    trace = true;
  }
  armed = true;
}

void arm_large(unsigned long min_bytes) {
  arm(0, false);
  large_limit = min_bytes;
}

void disarm() { armed = false; }
long long seen() { return seen_count; }
long long failed() { return failed_count; }

}  // namespace alloc_fault

extern "C" {

void* __wrap_malloc(size_t size) { return alloc_fault::should_fail(size) ? nullptr : __real_malloc(size); }
void* __wrap_calloc(size_t n, size_t size) {
  return alloc_fault::should_fail(n * size) ? nullptr : __real_calloc(n, size);
}
// A failed realloc leaves the block as it was, as the real one does.
void* __wrap_realloc(void* p, size_t size) {
  return alloc_fault::should_fail(size) ? nullptr : __real_realloc(p, size);
}

}  // extern "C"

// Replacing the global operator new catches the allocations of the standard
// library's own compiled code too (strings, streams), not only the inlined
// containers.
namespace {

void* new_block(size_t size) {
  if (alloc_fault::should_fail(size)) return nullptr;
  return __real_malloc(size ? size : 1);
}

}  // namespace

void* operator new(size_t size) {
  void* p = new_block(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) {
  void* p = new_block(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return new_block(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return new_block(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
