// The largest model the library holds. Capacities grow by up to half again
// a request (plus a constant), and the arrays over variables hold rows and
// columns together: with each count below 2^28 none of that arithmetic can
// leave int.
#pragma once

namespace vx {

inline constexpr int max_rows = 1 << 28;
inline constexpr int max_columns = 1 << 28;

// Buffers sized from a caller's setting (multiple pricing candidates,
// updates between refactorizations) are refused beyond this.
inline constexpr int max_buffer_setting = 1000000;

}  // namespace vx
