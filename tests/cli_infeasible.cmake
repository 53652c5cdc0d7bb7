# An infeasible model: exit status 3 and the infeasibility message.
file(WRITE ${OUT} "max: x + y;\nc1: x + y <= 1;\nc2: x + y >= 2;\n")
execute_process(COMMAND ${CLI} -S1 ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 3 OR NOT out MATCHES "infeasible")
  message(FATAL_ERROR "expected exit 3 and an infeasibility message, got ${rc}: ${out}")
endif()
