# Run by CTest: runs a host program, which must exit with 0 and print each
# of the texts given.  -DKX_PROGRAM=<file> -DKX_EXPECT=<text>|<text>...
# [-DKX_ARGUMENTS=<argument>|<argument>...]
string(REPLACE "|" ";" arguments "${KX_ARGUMENTS}")
execute_process(COMMAND "${KX_PROGRAM}" ${arguments}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${KX_PROGRAM} failed (${status}):\n${out}\n${err}")
endif()
string(REPLACE "|" ";" expected "${KX_EXPECT}")
foreach(text IN LISTS expected)
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${KX_PROGRAM}: expected '${text}' in:\n${out}")
  endif()
endforeach()
