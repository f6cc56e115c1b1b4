# Test helpers. Every test case runs in a process of its own (the module keeps
# process-wide state and a JVM can be created once per process).
find_package(GTest REQUIRED)
include(GoogleTest)

set(KX_TEST_ROOT "${CMAKE_BINARY_DIR}/test-home")
file(MAKE_DIRECTORY "${KX_TEST_ROOT}/config" "${KX_TEST_ROOT}/data" "${KX_TEST_ROOT}/xdg-config")

# The environment every test process starts with: nothing of the user's own
# configuration is read or written. Tests that need more set it themselves.
set(KX_TEST_ENV
  "KX170_CONFIG_DIR=${KX_TEST_ROOT}/config"
  "XDG_DATA_HOME=${KX_TEST_ROOT}/data"
  "XDG_CONFIG_HOME=${KX_TEST_ROOT}/xdg-config"
  "KX_TEST_JAVA_HOME=${KX_JAVA_HOME}"
  "KX_TEST_OUT_DIR=${KX_OUTPUT_DIR}"
  "KX_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# kx_add_gtest(<target> SOURCES ... [LIBS ...] [JVM] [ENV ...])
#   JVM: the test starts a HotSpot JVM; under the sanitizers it then runs with
#   the options that let HotSpot keep its own SIGSEGV handling.
function(kx_add_gtest target)
  cmake_parse_arguments(arg "JVM" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBS} kx_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(env ${KX_TEST_ENV} ${arg_ENV})
  if(arg_JVM)
    if(KX_SANITIZE)
      list(APPEND env "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")
    endif()
    set(labels "jvm")
  else()
    set(labels "unit")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" LABELS "${labels}" TIMEOUT 120)
endfunction()
