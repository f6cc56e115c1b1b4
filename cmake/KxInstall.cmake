# Installing: the module and its two companion libraries in the library
# directory (side by side, so the module's $ORIGIN lookup finds them), kxhost
# in bin (RUNPATH $ORIGIN/../lib, set in tools/kxhost) with its man page, the
# host header and the C++ face beside it, a CMake package
# (find_package(kxjvm170)) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS kxjvm170 kxshr170 kxrth170
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kxhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/tools/kxhost/kxhost.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/kxjvm170
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(kx_package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/kxjvm170")
configure_package_config_file(
  ${CMAKE_SOURCE_DIR}/cmake/kxjvm170-config.cmake.in
  ${CMAKE_BINARY_DIR}/package/kxjvm170-config.cmake
  INSTALL_DESTINATION ${kx_package_dir}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(
  ${CMAKE_BINARY_DIR}/package/kxjvm170-config-version.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/package/kxjvm170-config.cmake
  ${CMAKE_BINARY_DIR}/package/kxjvm170-config-version.cmake
  DESTINATION ${kx_package_dir})

# The .pc file finds its prefix from its own place, so that an install with
# "cmake --install --prefix" elsewhere stays usable.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(KX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH kx_pc_up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" kx_pc_up "${kx_pc_up}")
  set(KX_PC_PREFIX "\${pcfiledir}/${kx_pc_up}")
endif()
# jni.h of the JDK the package was built with; a consumer with another JDK
# puts its own include directories first.
set(KX_PC_JNI_CFLAGS "")
set(kx_pc_jni_dirs ${JNI_INCLUDE_DIRS})
list(REMOVE_DUPLICATES kx_pc_jni_dirs)
foreach(dir IN LISTS kx_pc_jni_dirs)
  string(APPEND KX_PC_JNI_CFLAGS " -I${dir}")
endforeach()
set(KX_PC_DL_LIBS "")
foreach(lib IN LISTS CMAKE_DL_LIBS)
  string(APPEND KX_PC_DL_LIBS "-l${lib}")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/kxjvm170.pc.in ${CMAKE_BINARY_DIR}/package/kxjvm170.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/kxjvm170.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
