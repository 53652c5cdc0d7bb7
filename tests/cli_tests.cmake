# Command-line solver: a bench model solves to its optimum, bad input fails
# cleanly with a message and a non-zero exit status.
if(TARGET vexlin_cli)
  set(_netlib ${VEXLIN_BENCH_DIR}/netlib)
  if(EXISTS ${_netlib}/afiro.mps)
    add_test(NAME cli.solve_afiro COMMAND vexlin_cli -S2 ${_netlib}/afiro.mps)
    set_tests_properties(cli.solve_afiro PROPERTIES
      PASS_REGULAR_EXPRESSION "Value of objective function: -464\\.75314285")
    add_test(NAME cli.solve_afiro_free_mps_option COMMAND vexlin_cli -S3 -simplexpp -mps ${_netlib}/afiro.mps)
    set_tests_properties(cli.solve_afiro_free_mps_option PROPERTIES
      PASS_REGULAR_EXPRESSION "Actual values of the variables")
    add_test(NAME cli.write_and_resolve_lp COMMAND ${CMAKE_COMMAND}
      -DCLI=$<TARGET_FILE:vexlin_cli> -DMODEL=${_netlib}/afiro.mps -DOUT=${CMAKE_CURRENT_BINARY_DIR}/cli_afiro.lp
      -P ${CMAKE_CURRENT_SOURCE_DIR}/cli_roundtrip.cmake)
    # The sparse LU package is the default; "builtin" selects the library's engine.
    add_test(NAME cli.default_bfp_sparse_lu COMMAND vexlin_cli -v3 -S2 ${_netlib}/afiro.mps)
    set_tests_properties(cli.default_bfp_sparse_lu PROPERTIES
      PASS_REGULAR_EXPRESSION "libbfp_sparseLU\\.so - Successfully loaded.*Value of objective function: -464\\.75314285")
    add_test(NAME cli.builtin_bfp COMMAND vexlin_cli -v3 -S2 --bfp builtin ${_netlib}/afiro.mps)
    set_tests_properties(cli.builtin_bfp PROPERTIES
      PASS_REGULAR_EXPRESSION "Value of objective function: -464\\.75314285"
      FAIL_REGULAR_EXPRESSION "Successfully loaded")
    # Duals and ranges through the library's report; --print picks blocks.
    add_test(NAME cli.sensitivity COMMAND vexlin_cli -S4 --sensitivity ${_netlib}/afiro.mps)
    set_tests_properties(cli.sensitivity PROPERTIES PASS_REGULAR_EXPRESSION
      "Actual values of the constraints:.*Objective function limits:.*Dual values with from - till limits:.*R09  ")
    add_test(NAME cli.print_blocks COMMAND vexlin_cli --print objective,duals ${_netlib}/afiro.mps)
    set_tests_properties(cli.print_blocks PROPERTIES
      PASS_REGULAR_EXPRESSION "Value of objective function: -464\\.75314285.*Dual value"
      FAIL_REGULAR_EXPRESSION "Status:|Actual values")
    add_test(NAME cli.missing_bfp COMMAND vexlin_cli -bfp ${CMAKE_CURRENT_BINARY_DIR}/no_such_package.so ${_netlib}/afiro.mps)
    set_tests_properties(cli.missing_bfp PROPERTIES WILL_FAIL TRUE)
  endif()
  # Models with integer columns get the integer presolve and root cuts
  # unless -nocuts says otherwise.
  set(_p0033 ${VEXLIN_BENCH_DIR}/miplib/p0033.mps)
  if(EXISTS ${_p0033})
    add_test(NAME cli.mip_root_cuts COMMAND vexlin_cli -v5 -S2 ${_p0033})
    set_tests_properties(cli.mip_root_cuts PROPERTIES
      PASS_REGULAR_EXPRESSION
      "integer columns: [0-9]+ bounds tightened, [1-9][0-9]* coefficients.*Root cuts: [1-9][0-9]* rows.*Value of objective function: 3089\n")
    add_test(NAME cli.mip_nocuts COMMAND vexlin_cli -v5 -S2 -nocuts ${_p0033})
    set_tests_properties(cli.mip_nocuts PROPERTIES
      PASS_REGULAR_EXPRESSION "Value of objective function: 3089\n" FAIL_REGULAR_EXPRESSION "Root cuts|integer columns:")
    # The search's closing report; heuristics by default, none with -noheur.
    add_test(NAME cli.mip_heuristics COMMAND vexlin_cli -v4 -S2 ${_p0033})
    set_tests_properties(cli.mip_heuristics PROPERTIES
      PASS_REGULAR_EXPRESSION "Search: [0-9]+ nodes, [0-9]+ LP iterations.*heuristics [0-9.]+ s \\([1-9][0-9]* calls.*Value of objective function: 3089\n")
    add_test(NAME cli.mip_noheur COMMAND vexlin_cli -v4 -S2 -noheur ${_p0033})
    set_tests_properties(cli.mip_noheur PROPERTIES
      PASS_REGULAR_EXPRESSION "heuristics 0.00 s \\(0 calls.*Value of objective function: 3089\n")
    # Progress lines carry the open nodes' bound and the gap.
    add_test(NAME cli.mip_progress_open_bound COMMAND vexlin_cli -S1 -progress 0.000001 ${_p0033})
    set_tests_properties(cli.mip_progress_open_bound PROPERTIES
      PASS_REGULAR_EXPRESSION "incumbent [0-9.]+  best bound [0-9.]+  open bound [0-9.]+  gap [0-9.]+%")
  endif()
  add_test(NAME cli.help_lists_nocuts COMMAND vexlin_cli --help)
  set_tests_properties(cli.help_lists_nocuts PROPERTIES PASS_REGULAR_EXPRESSION "-nocuts")
  add_test(NAME cli.help COMMAND vexlin_cli --help)
  set_tests_properties(cli.help PROPERTIES PASS_REGULAR_EXPRESSION "Usage: vexlin")
  add_test(NAME cli.missing_file COMMAND vexlin_cli ${CMAKE_CURRENT_BINARY_DIR}/no_such_model.mps)
  set_tests_properties(cli.missing_file PROPERTIES WILL_FAIL TRUE)
  add_test(NAME cli.missing_file_message COMMAND vexlin_cli ${CMAKE_CURRENT_BINARY_DIR}/no_such_model.mps)
  set_tests_properties(cli.missing_file_message PROPERTIES PASS_REGULAR_EXPRESSION "cannot open model file")
  add_test(NAME cli.bad_option COMMAND vexlin_cli --no-such-option x.lp)
  set_tests_properties(cli.bad_option PROPERTIES WILL_FAIL TRUE)
  add_test(NAME cli.bad_print_blocks COMMAND vexlin_cli --print objective,bogus x.lp)
  set_tests_properties(cli.bad_print_blocks PROPERTIES PASS_REGULAR_EXPRESSION "bad block list 'objective,bogus'")
  add_test(NAME cli.bad_time_limit COMMAND vexlin_cli -time abc x.lp)
  set_tests_properties(cli.bad_time_limit PROPERTIES PASS_REGULAR_EXPRESSION "bad time limit")
  add_test(NAME cli.garbage_model COMMAND vexlin_cli -mps ${CMAKE_CURRENT_SOURCE_DIR}/cli_tests.cmake)
  set_tests_properties(cli.garbage_model PROPERTIES WILL_FAIL TRUE)
  if(EXISTS ${VEXLIN_BENCH_DIR}/miplib/p0033.mps AND EXISTS ${VEXLIN_BENCH_DIR}/netlib/qap12.mps)
    add_test(NAME cli.exit_codes_and_streams COMMAND ${CMAKE_COMMAND}
      -DCLI=$<TARGET_FILE:vexlin_cli> -DBENCH=${VEXLIN_BENCH_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/cli_exit_codes
      -P ${CMAKE_CURRENT_SOURCE_DIR}/cli_exit_codes.cmake)
  endif()
  add_test(NAME cli.infeasible_lp COMMAND ${CMAKE_COMMAND}
    -DCLI=$<TARGET_FILE:vexlin_cli> -DOUT=${CMAKE_CURRENT_BINARY_DIR}/cli_infeasible.lp
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cli_infeasible.cmake)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/cli_mip_tests.cmake OPTIONAL)
