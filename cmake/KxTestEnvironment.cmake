# kx_test_environment_source(<target> <extra code> NAME=VALUE ...)
#   Adds to <target> a generated source that holds the assignments as
#   kKxTestEnvironment (null-terminated), which the test programs' main sets
#   before any test runs; <extra code> is appended as it stands. Shared by the
#   Linux suites (KxTesting.cmake) and the Wine suites (tests/windows).
function(kx_test_environment_source target extra)
  set(entries "")
  foreach(assignment IN LISTS ARGN)
    string(REPLACE "\\" "\\\\" escaped "${assignment}")
    string(REPLACE "\"" "\\\"" escaped "${escaped}")
    string(APPEND entries "    \"${escaped}\",\n")
  endforeach()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT
"// Generated: the environment this test program starts with.
extern const char* const kKxTestEnvironment[] = {
${entries}    nullptr};
${extra}" @ONLY)
  target_sources(${target} PRIVATE "${source}")
endfunction()
