# Test helpers. Every test case runs in a process of its own (the module keeps
# process-wide state and a JVM can be created once per process).
find_package(GTest REQUIRED)
include(GoogleTest)
include(KxTestEnvironment)

set(KX_TEST_ROOT "${CMAKE_BINARY_DIR}/test-home")
file(MAKE_DIRECTORY "${KX_TEST_ROOT}/config" "${KX_TEST_ROOT}/data" "${KX_TEST_ROOT}/xdg-config")

# The feature release of the test JDK ("17", "25"), from its release file:
# what the tests expect java.version to begin with.
file(STRINGS "${KX_JAVA_HOME}/release" kx_java_version_line REGEX "^JAVA_VERSION=")
string(REGEX REPLACE "^JAVA_VERSION=\"([0-9]+).*" "\\1" KX_TEST_JAVA_FEATURE "${kx_java_version_line}")
if(NOT KX_TEST_JAVA_FEATURE MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No JAVA_VERSION in ${KX_JAVA_HOME}/release")
endif()

# The environment every test process starts with: nothing of the user's own
# configuration is read or written. Tests that need more set it themselves.
set(KX_TEST_ENV
  "KX170_CONFIG_DIR=${KX_TEST_ROOT}/config"
  "XDG_DATA_HOME=${KX_TEST_ROOT}/data"
  "XDG_CONFIG_HOME=${KX_TEST_ROOT}/xdg-config"
  "KX_TEST_JAVA_HOME=${KX_JAVA_HOME}"
  "KX_TEST_JAVA_FEATURE=${KX_TEST_JAVA_FEATURE}"
  "KX_TEST_OUT_DIR=${KX_OUTPUT_DIR}"
  "KX_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

set(KX_JVM_ASAN_OPTIONS "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")

# kx_test_environment(<target> [JVM] NAME=VALUE ...)
#   Compiles the assignments into the test program, whose main (kx_test_main)
#   sets them before any test runs, so the program has the same environment
#   under ctest, run by hand, and in the children it starts. (A list of
#   variables does not survive gtest_discover_tests' PROPERTIES.) JVM: under
#   the sanitizers the program keeps HotSpot's own SIGSEGV handling.
function(kx_test_environment target)
  cmake_parse_arguments(arg "JVM" "" "" ${ARGN})
  set(assignments ${arg_UNPARSED_ARGUMENTS})
  set(asan_hook "")
  if(arg_JVM AND KX_SANITIZE)
    list(APPEND assignments "ASAN_OPTIONS=${KX_JVM_ASAN_OPTIONS}")
    set(asan_hook "extern \"C\" __attribute__((visibility(\"default\"), used)) const char* __asan_default_options() { return \"${KX_JVM_ASAN_OPTIONS}\"; }\n")
  endif()
  kx_test_environment_source(${target} "${asan_hook}" ${assignments})
  target_link_libraries(${target} PRIVATE kx_test_main)
endfunction()

# kx_add_gtest(<target> SOURCES ... [LIBS ...] [JVM] [ENV NAME=VALUE ...]
#              [LABELS label] [TIMEOUT seconds])
#   LABELS replaces the default label, jvm or unit.
#   Every test case becomes a CTest test of its own (its own process).
function(kx_add_gtest target)
  cmake_parse_arguments(arg "JVM" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBS} kx_test_support GTest::gtest GTest::gmock)
  # One label: a list would be split like the environment is.
  if(arg_JVM)
    kx_test_environment(${target} JVM ${KX_TEST_ENV} ${arg_ENV})
    set(labels jvm)
  else()
    kx_test_environment(${target} ${KX_TEST_ENV} ${arg_ENV})
    set(labels unit)
  endif()
  if(arg_LABELS)
    set(labels ${arg_LABELS})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT ${arg_TIMEOUT})
endfunction()
