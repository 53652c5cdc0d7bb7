// Crash fixtures of the fuzz_read_lp harness, replayed through the harness.
#define LLVMFuzzerTestOneInput reliab_fuzz_read_lp
#include "fuzz/fuzz_read_lp.cpp"
#undef LLVMFuzzerTestOneInput

#include "unit/reliab_replay.hpp"

RELIAB_REPLAY_TEST(read_lp, reliab_fuzz_read_lp)
