# Fails when LIBRARY imports a libstdc++ symbol that allocates behind the
# module's back.
execute_process(COMMAND nm -D -C --undefined-only ${LIBRARY}
  OUTPUT_VARIABLE imports RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*(basic_string|basic_ostream|basic_istream|basic_ios|locale|basic_stringbuf)[^\n]*" found "${imports}")
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "${LIBRARY} imports library classes that allocate with another heap:\n${found}")
endif()
