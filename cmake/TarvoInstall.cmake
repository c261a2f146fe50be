include(CMakePackageConfigHelpers)

install(TARGETS ${TARVO_MODULE_TARGETS} EXPORT tarvoTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY tarvo/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarvo
  FILES_MATCHING PATTERN "*.h")
install(EXPORT tarvoTargets NAMESPACE tarvo:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tarvo)

configure_package_config_file(cmake/tarvoConfig.cmake.in
  "${CMAKE_CURRENT_BINARY_DIR}/tarvoConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tarvo)
write_basic_package_version_file("${CMAKE_CURRENT_BINARY_DIR}/tarvoConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/tarvoConfig.cmake"
  "${CMAKE_CURRENT_LIST_DIR}/TarvoLinkDependencies.cmake"
  "${CMAKE_CURRENT_BINARY_DIR}/tarvoConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tarvo)
