# Command-line solver on mixed-integer models: branching options, break
# rules and a depth limit that leaves the search unfinished.
if(TARGET vexlin_cli AND EXISTS ${VEXLIN_BENCH_DIR}/miplib/p0033.mps)
  set(_p0033 ${VEXLIN_BENCH_DIR}/miplib/p0033.mps)
  add_test(NAME cli.mip_p0033 COMMAND vexlin_cli -S2 ${_p0033})
  set_tests_properties(cli.mip_p0033 PROPERTIES PASS_REGULAR_EXPRESSION "OPTIMAL solution.*Value of objective function: 3089\n")
  add_test(NAME cli.mip_pseudocost_automatic COMMAND vexlin_cli -S2 -BB 4 -Ba ${_p0033})
  set_tests_properties(cli.mip_pseudocost_automatic PROPERTIES PASS_REGULAR_EXPRESSION "Value of objective function: 3089\n")
  add_test(NAME cli.mip_ceiling_gap COMMAND vexlin_cli -S2 -Bc -ga 0 -gr 0 ${_p0033})
  set_tests_properties(cli.mip_ceiling_gap PROPERTIES PASS_REGULAR_EXPRESSION "Value of objective function: 3089\n")
  add_test(NAME cli.mip_depth_limit COMMAND vexlin_cli -S1 -depth 1 ${_p0033})
  # Depth 1 takes the fractional relaxation: no solution found, and said so.
  set_tests_properties(cli.mip_depth_limit PROPERTIES PASS_REGULAR_EXPRESSION "No feasible B&B solution found \\(13\\)")
  add_test(NAME cli.mip_break_value COMMAND vexlin_cli -S2 -o 1e6 ${_p0033})
  set_tests_properties(cli.mip_break_value PROPERTIES PASS_REGULAR_EXPRESSION "Value of objective function")
  add_test(NAME cli.mip_noint COMMAND vexlin_cli -S2 -noint ${_p0033})
  set_tests_properties(cli.mip_noint PROPERTIES PASS_REGULAR_EXPRESSION "Value of objective function: 2520\\.57")
  # After a search with cuts, one line on where the time went and the cuts by kind.
  add_test(NAME cli.mip_search_summary COMMAND vexlin_cli -S1 ${_p0033})
  set_tests_properties(cli.mip_search_summary PROPERTIES PASS_REGULAR_EXPRESSION
    "Search: [0-9]+ nodes, [0-9]+ LP iterations, [0-9.]+ s \\(root cuts [0-9.]+ s[^)]*\\); cuts added/kept: [a-zA-Z ]+ [0-9]+/[0-9]+")
  add_test(NAME cli.mip_search_summary_nocuts COMMAND vexlin_cli -S1 -nocuts ${_p0033})
  set_tests_properties(cli.mip_search_summary_nocuts PROPERTIES FAIL_REGULAR_EXPRESSION "cuts added/kept")
  add_test(NAME cli.mip_bad_rule COMMAND vexlin_cli -BB x ${_p0033})
  set_tests_properties(cli.mip_bad_rule PROPERTIES PASS_REGULAR_EXPRESSION "bad branching rule")
endif()
