// Bound propagation at the nodes of the search (PRE_NODE_PROPAGATE): before
// a branch's LP, the bounds it changed are carried through the rows'
// activity bounds and, with an incumbent, through the objective cutoff row
// (objective <= incumbent - improvement threshold). Integer columns take the
// derived bounds; a domain found empty closes the branch without an LP.
#pragma once

#include "frame/model.hpp"

namespace vx {

struct bb_node;
struct node_propagator;
void free_node_propagator(node_propagator* p);

enum : int { NODE_PROP_OK = 0, NODE_PROP_EMPTY = 1, NODE_PROP_NO_MEMORY = 2 };

// Sets bounds k (stored units) of a node that works in place on inherited
// arrays, so that they are undone with the node's other changes.
using node_bound_setter = bool (*)(bb_node* node, int k, double lo, double up);

// Propagates the bounds of an integer branch of `node` (upbo/lowbo: the
// arrays its LP will take, the node's own or, in place, its ancestor's)
// from the columns the branch and the parent's reduced-cost fixing moved.
// `cutoff` is the objective value (stored units, minimised form) a solution
// must stay below, 1e300 or more for none. Tightened bounds go through
// `set` for an in-place node, straight into the arrays otherwise. Does
// nothing (NODE_PROP_OK) when the model or the settings leave it off.
int propagate_node(bb_node* node, double* upbo, double* lowbo, double cutoff, node_bound_setter set);

}  // namespace vx
