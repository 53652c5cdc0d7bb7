# COLAMD (minimum-degree ordering) comes from the system's SuiteSparse.
find_path(VEXLIN_COLAMD_INCLUDE colamd.h PATH_SUFFIXES suitesparse)
find_library(VEXLIN_COLAMD_LIBRARY colamd)
if(VEXLIN_COLAMD_INCLUDE AND VEXLIN_COLAMD_LIBRARY)
  set(VEXLIN_COLAMD_FOUND TRUE)
  message(STATUS "COLAMD: ${VEXLIN_COLAMD_LIBRARY}")
else()
  set(VEXLIN_COLAMD_FOUND FALSE)
  message(WARNING "COLAMD not found (install libsuitesparse-dev); automatic branching priorities are disabled")
endif()

# CHOLMOD (sparse Cholesky) factorizes the barrier's normal equations.
# KLU factorizes the crossover's bases.
find_library(VEXLIN_CHOLMOD_LIBRARY cholmod)
find_path(VEXLIN_CHOLMOD_INCLUDE cholmod.h PATH_SUFFIXES suitesparse)
find_library(VEXLIN_KLU_LIBRARY klu)
if(VEXLIN_CHOLMOD_LIBRARY AND VEXLIN_CHOLMOD_INCLUDE AND VEXLIN_KLU_LIBRARY)
  set(VEXLIN_CHOLMOD_FOUND TRUE)
  # Loaded by name on the barrier's first use, not linked: CHOLMOD brings the
  # system BLAS, whose thread pool (OpenBLAS) a process that never takes the
  # barrier should not start.
  get_filename_component(_cholmod_real ${VEXLIN_CHOLMOD_LIBRARY} REALPATH)
  get_filename_component(_cholmod_name ${_cholmod_real} NAME)
  string(REGEX MATCH "^lib[^.]+\\.so\\.[0-9]+" VEXLIN_CHOLMOD_SONAME "${_cholmod_name}")
  if(NOT VEXLIN_CHOLMOD_SONAME)
    set(VEXLIN_CHOLMOD_SONAME libcholmod.so)
  endif()
  message(STATUS "CHOLMOD: ${VEXLIN_CHOLMOD_LIBRARY} (loaded as ${VEXLIN_CHOLMOD_SONAME})")
else()
  set(VEXLIN_CHOLMOD_FOUND FALSE)
  message(WARNING "CHOLMOD not found or KLU not found (install libsuitesparse-dev); the barrier solver is left out")
endif()
