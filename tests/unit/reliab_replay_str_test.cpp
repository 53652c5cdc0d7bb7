// Crash fixtures of the fuzz_str_calls harness, replayed through the harness.
#define LLVMFuzzerTestOneInput reliab_fuzz_str_calls
#include "fuzz/fuzz_str_calls.cpp"
#undef LLVMFuzzerTestOneInput

#include "unit/reliab_replay.hpp"

RELIAB_REPLAY_TEST(str_calls, reliab_fuzz_str_calls)
