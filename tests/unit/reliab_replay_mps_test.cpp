// Crash fixtures of the fuzz_read_mps harness, replayed through the harness.
#define LLVMFuzzerTestOneInput reliab_fuzz_read_mps
#include "fuzz/fuzz_read_mps.cpp"
#undef LLVMFuzzerTestOneInput

#include "unit/reliab_replay.hpp"

RELIAB_REPLAY_TEST(read_mps, reliab_fuzz_read_mps)
