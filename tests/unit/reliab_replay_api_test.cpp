// Crash fixtures of the fuzz_api_model harness, replayed through the harness.
#define LLVMFuzzerTestOneInput reliab_fuzz_api_model
#include "fuzz/fuzz_api_model.cpp"
#undef LLVMFuzzerTestOneInput

#include "unit/reliab_replay.hpp"

RELIAB_REPLAY_TEST(api_model, reliab_fuzz_api_model)
