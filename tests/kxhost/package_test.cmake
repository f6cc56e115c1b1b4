# Run by CTest: install the build into a fresh prefix, build the example host
# against the installed package, and run what was installed.
#   -DKX_BUILD_DIR, -DKX_SOURCE_DIR, -DKX_WORK_DIR, -DKX_CXX_FLAGS, -DKX_JAVA_FEATURE
#   (the test JDK's feature release, which java.version begins with)
cmake_minimum_required(VERSION 3.25)

function(run_step what)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_output what expected)
  string(FIND "${step_output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: expected '${expected}' in:\n${step_output}")
  endif()
endfunction()

set(prefix "${KX_WORK_DIR}/prefix")
file(REMOVE_RECURSE "${KX_WORK_DIR}")

run_step("install" ${CMAKE_COMMAND} --install "${KX_BUILD_DIR}" --prefix "${prefix}")
foreach(file bin/kxhost share/man/man1/kxhost.1 include/kxjvm170/ikx_javavm.h
    include/kxjvm170/kxjvm.hpp
    include/kxjvm170/kx/calls_inl.hpp)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

run_step("configure the example" ${CMAKE_COMMAND} -S "${KX_SOURCE_DIR}/examples"
  -B "${KX_WORK_DIR}/example" "-DCMAKE_PREFIX_PATH=${prefix}"
  "-DCMAKE_CXX_FLAGS=${KX_CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${KX_CXX_FLAGS}")
run_step("build the example" ${CMAKE_COMMAND} --build "${KX_WORK_DIR}/example")
run_step("run the example" "${KX_WORK_DIR}/example/example_host")
expect_output("example host" "java.version = ${KX_JAVA_FEATURE}")
run_step("run the example in the C++ face" "${KX_WORK_DIR}/example/example_face")
expect_output("face example" "java.version = ${KX_JAVA_FEATURE}")
expect_output("face example" "\na7\n")
expect_output("face example"
  "Java exception: java.lang.NumberFormatException: For input string: \"x\" (code -1001)")

# The installed kxhost finds the installed module through its RUNPATH.
run_step("installed kxhost" "${prefix}/bin/kxhost" call java.lang.Math max "(II)I" 3 7)
expect_output("installed kxhost" "7")

file(GLOB pc_dirs "${prefix}/lib*/pkgconfig" "${prefix}/lib/*/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "${pc_dirs}")
find_program(pkg_config pkg-config REQUIRED)
run_step("pkg-config" ${pkg_config} --cflags kxjvm170)
expect_output("pkg-config --cflags" "/include")
run_step("pkg-config module" ${pkg_config} --variable=module kxjvm170)
string(STRIP "${step_output}" module)
file(REAL_PATH "${module}" module)
if(NOT EXISTS "${module}" OR NOT module MATCHES "/libkxjvm170.so$")
  message(FATAL_ERROR "pkg-config names no installed module: '${module}'")
endif()
