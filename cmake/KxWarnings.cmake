# Warnings on and clean: every target of the project gets these.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow
  -Wcast-align -Wformat=2 -Wundef
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
option(KX_WERROR "Treat warnings as errors" ON)
if(KX_WERROR)
  add_compile_options(-Werror)
endif()
