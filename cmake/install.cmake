include(CMakePackageConfigHelpers)
install(TARGETS vexlin EXPORT vexlinTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES include/vexlin.h include/vexlin_plugin.h include/vexlin_slots.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT vexlinTargets NAMESPACE vexlin:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vexlin)
configure_package_config_file(cmake/vexlinConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/vexlinConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vexlin)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/vexlinConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vexlinConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/vexlinConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vexlin)
configure_file(cmake/vexlin.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vexlin.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vexlin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
