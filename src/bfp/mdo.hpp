// Minimum-degree column ordering of [A I] through COLAMD: used for the
// automatic branching priorities and by factorization engines that want a
// fill-reducing order of the columns still to be pivoted.
#pragma once

#include "frame/model.hpp"

namespace vx {

// `list` holds its length in [0] and variable indices in [1..n] (rows + j for
// column j, i for the slack of row i); on success [1..n] are rewritten in
// approximate-minimum-degree order. Rows whose flag in `excluded` (over
// variables, may be null) is 1 are left out of the structure. Returns 0 on
// success (an empty list or structure is a success), else COLAMD's status
// code; the list is untouched on failure. *count (may be null) receives n.
int get_mdo_order(model_rec* model, const unsigned char* excluded, int* list, int* count, bool symmetric);

// New list (length in [0], see above) of the constraint columns whose flag in
// `used` is exactly 1, in index order, or ordered when `order` is set;
// null on failure (reported). `count` is the number the caller expects and
// only sizes the first allocation. Free with free_array.
int* create_mdo_list(model_rec* model, const unsigned char* used, int count, bool order);

// Whether the minimum-degree ordering is available in this build.
bool mdo_available();

}  // namespace vx
