# The Windows cross-build (MinGW-w64, cmake/toolchains/mingw-w64-x86_64.cmake),
# included from the root CMakeLists.txt when WIN32. Everything Windows-specific
# about targets defined elsewhere is here:
# - jni.h of the Linux JDK with our Windows jni_md.h (jint is a long);
# - DLL names as deployed (KXJVM170.dll, kxshr170.dll, kxrth170.dll: no "lib")
#   and the MinGW runtime linked statically, so the DLLs need only the system;
# - the module's exports with their ordinals (resources/kxjvm170.def), its
#   string table and version information (resources/kxjvm170.rc);
# - kxshr170's import library made by dlltool from a NONAME .def, so that the
#   module (and every test) imports the shared library by ordinal.

if(NOT EXISTS "${KX_JAVA_HOME}/include/jni.h")
  message(FATAL_ERROR "No jni.h in ${KX_JAVA_HOME}/include (set KX_JAVA_HOME to a JDK)")
endif()
add_library(kx_jni_headers INTERFACE)
target_include_directories(kx_jni_headers SYSTEM INTERFACE
  "${CMAKE_SOURCE_DIR}/os/windows/jni" "${KX_JAVA_HOME}/include")

set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")
add_link_options(-static -static-libgcc -static-libstdc++)

# COM interfaces (IUnknown and everything derived from it) have no virtual
# destructor by design.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-non-virtual-dtor>)

get_filename_component(kx_mingw_bin "${CMAKE_CXX_COMPILER}" DIRECTORY)
find_program(KX_WINDRES NAMES x86_64-w64-mingw32-windres HINTS "${kx_mingw_bin}" REQUIRED)
find_program(KX_DLLTOOL NAMES x86_64-w64-mingw32-dlltool HINTS "${kx_mingw_bin}" REQUIRED)
find_program(KX_OBJDUMP NAMES x86_64-w64-mingw32-objdump HINTS "${kx_mingw_bin}" REQUIRED)

# kx_windows_ordinal_import_library(<target> <imports.def>)
#   Replaces the import library that the linker writes for the DLL <target>
#   with one made by dlltool from <imports.def> (NAME @ordinal NONAME lines):
#   whatever links <target> then imports it by ordinal only.
function(kx_windows_ordinal_import_library target def_file)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${KX_DLLTOOL}" --input-def "${def_file}"
            --dllname "$<TARGET_FILE_NAME:${target}>"
            --output-lib "$<TARGET_LINKER_FILE:${target}>"
    COMMENT "Import library of $<TARGET_FILE_NAME:${target}> by ordinal"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${def_file}")
endfunction()

# Resource scripts are compiled by windres from UTF-8 source (-c 65001). The
# string table's entries live in resources/string_table.inc: windres keeps
# only the #define lines of files named *.h. The rule leaves out the compile
# options: the project's warning flags are not options windres knows.
enable_language(RC)
set(CMAKE_RC_COMPILE_OBJECT
  "<CMAKE_RC_COMPILER> -c 65001 -O coff <DEFINES> <INCLUDES> -i <SOURCE> -o <OBJECT>")

# Runs when the root directory is done, when every target exists.
function(kx_windows_configure_targets)
  if(TARGET kxjvm170)
    set_target_properties(kxjvm170 PROPERTIES OUTPUT_NAME KXJVM170)
    target_sources(kxjvm170 PRIVATE "${CMAKE_SOURCE_DIR}/resources/kxjvm170.def")
    target_sources(kxjvm170 PRIVATE "${CMAKE_SOURCE_DIR}/resources/kxjvm170.rc")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL kx_windows_configure_targets)
