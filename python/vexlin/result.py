"""Statuses, the error type and the result of a solve."""
import dataclasses
import enum

import numpy as np


class Status(enum.IntEnum):
    """Status codes of a solve (the library's STATUS_* values)."""
    INVALID_INPUT = -4
    NO_BFP = -3
    OUT_OF_MEMORY = -2
    NOT_SOLVED = -1
    OPTIMAL = 0
    SUBOPTIMAL = 1
    INFEASIBLE = 2
    UNBOUNDED = 3
    DEGENERATE = 4
    NUMERIC_FAILURE = 5
    USER_ABORT = 6
    TIMEOUT = 7
    RUNNING = 8
    FUTURE = 9
    BB_FAILED = 10
    BB_BREAK = 11
    BB_FEASIBLE = 12
    BB_NO_FEASIBLE = 13


class VexlinError(Exception):
    """A library call failed; the text is the library's own message where it
    gave one."""


@dataclasses.dataclass(frozen=True)
class Result:
    """What one solve found. Arrays are numpy float64 arrays, None where the
    solve produced no such data. Rows and columns are 0-based."""
    status: Status
    status_text: str
    objective: float = None
    x: np.ndarray = None               # column values
    row_activity: np.ndarray = None    # row values (A x)
    duals: np.ndarray = None           # dual value of each row
    reduced_costs: np.ndarray = None   # reduced cost of each column
    dual_from: np.ndarray = None       # rows then columns: range of validity of the dual value
    dual_till: np.ndarray = None
    obj_from: np.ndarray = None        # per column: range of the cost keeping the basis optimal
    obj_till: np.ndarray = None
    obj_from_value: np.ndarray = None  # objective value at obj_from
    iterations: int = 0
    nodes: int = 0
    max_depth: int = 0
    solution_count: int = 0
    time: float = 0.0

    @property
    def has_solution(self):
        return self.x is not None

    def __repr__(self):
        return "Result(status=%s, objective=%r, iterations=%d, nodes=%d)" % (
            self.status.name, self.objective, self.iterations, self.nodes)


_HAS_SOLUTION = {Status.OPTIMAL}
_MAY_HAVE_SOLUTION = {Status.SUBOPTIMAL, Status.USER_ABORT, Status.TIMEOUT, Status.BB_BREAK, Status.BB_FEASIBLE}
