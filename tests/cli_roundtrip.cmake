# Writes the model as LP with the CLI, solves the written file, and checks the optimum.
execute_process(COMMAND ${CLI} -S1 -parse -wlp ${OUT} ${MODEL} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing ${OUT} failed (${rc})")
endif()
execute_process(COMMAND ${CLI} -S2 -lp ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Value of objective function: -464\\.75314285")
  message(FATAL_ERROR "solving the written model failed (${rc}): ${out}")
endif()
