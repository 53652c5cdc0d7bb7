// Allocation-failure injection for the memory sweeps. Programs that link
// alloc_fault.cpp route every malloc, calloc and realloc of the objects in
// their link (the library included, through -Wl,--wrap) and every C++ operator
// new of the process through one counter; while armed, the allocation with
// the chosen number fails (and, persistently, every one after it).
#pragma once

namespace alloc_fault {

// Starts counting; allocation number fail_at (1-based) fails, 0 = none.
void arm(long long fail_at, bool persistent);
// Starts counting; every allocation of at least min_bytes fails.
void arm_large(unsigned long min_bytes);
// Stops counting and failing.
void disarm();
// Allocations counted and failed since the last arm.
long long seen();
long long failed();

}  // namespace alloc_fault
