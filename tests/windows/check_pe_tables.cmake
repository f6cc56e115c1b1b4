# Checks the export and import tables of the Windows DLLs with objdump -p:
#   KXJVM170.dll exports exactly KX_CreateJavaVM @1, DllRegisterServer @2,
#   DllUnregisterServer @3, KX_SetJavaVMDebugMode @4 and names itself
#   KXJVM170.dll; it imports from kxshr170.dll by ordinal only, exactly the
#   twelve functions it uses, and needs no MinGW runtime DLL;
#   kxshr170.dll exports the twelve functions by their ordinals (and the
#   diagnostic export); kxrth170.dll exports KX_RTGetJvmWebConfig by name.
# The module's resources (read back with windres) hold the string table 1000
# to 1008 and the version information.
# Run with -DOBJDUMP=... -DWINDRES=... -DMODULE=... -DSHARED=... -DRUNTIME=...
cmake_minimum_required(VERSION 3.25)

set(failures "")
macro(fail message)
  string(APPEND failures "  ${message}\n")
endmacro()

function(dump file out)
  execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump -p ${file} failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# "ordinal name" pairs of the export table, sorted by ordinal.
function(exports text out)
  string(REGEX MATCH "Ordinal Base ([0-9]+)" base "${text}")
  set(base "${CMAKE_MATCH_1}")
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[ *[0-9]+\\] [^\n]+\n)*)" table "${text}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_0-9]+" entries "${CMAKE_MATCH_1}")
  set(pairs "")
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "\\[ *([0-9]+)\\] ([A-Za-z_0-9]+)" _ "${entry}")
    math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
    # Zero-padded so that the text sort is the numeric one.
    string(LENGTH "${ordinal}" width)
    math(EXPR pad_width "5 - ${width}")
    string(REPEAT "0" ${pad_width} pad)
    list(APPEND pairs "${pad}${ordinal} ${CMAKE_MATCH_2}")
  endforeach()
  list(SORT pairs)
  list(TRANSFORM pairs REPLACE "^0+" "")
  set(${out} "${pairs}" PARENT_SCOPE)
endfunction()

# The import section of one DLL: the lines after its "DLL Name:" up to the
# next blank line.
function(imports_of text dll out)
  string(TOLOWER "${text}" lower)
  string(TOLOWER "${dll}" dll)
  string(FIND "${lower}" "dll name: ${dll}\n" start)
  if(start EQUAL -1)
    set(${out} "<none>" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "\n\n" end)
  string(SUBSTRING "${rest}" 0 ${end} section)
  set(${out} "${section}" PARENT_SCOPE)
endfunction()

# ---- KXJVM170.dll ----
dump("${MODULE}" module)
exports("${module}" module_exports)
set(expected_module "1 KX_CreateJavaVM;2 DllRegisterServer;3 DllUnregisterServer;4 KX_SetJavaVMDebugMode")
if(NOT module_exports STREQUAL expected_module)
  fail("KXJVM170.dll exports [${module_exports}], expected [${expected_module}]")
endif()
if(NOT module MATCHES "\nName[ \t]+[0-9a-fA-F]+ KXJVM170\\.dll\n")
  fail("the export directory of KXJVM170.dll does not name it KXJVM170.dll")
endif()

imports_of("${module}" "kxshr170.dll" shared_imports)
if(shared_imports STREQUAL "<none>")
  fail("KXJVM170.dll does not import kxshr170.dll")
else()
  string(REGEX MATCHALL "\n\t[0-9a-fA-F]+\t +[0-9a-fA-F]+ +[^\n]*" lines "${shared_imports}")
  set(ordinals "")
  foreach(line IN LISTS lines)
    # An import by ordinal has the top bit set and no name.
    if(NOT line MATCHES "\n\t8000000000000[0-9a-fA-F]+\t +0*([0-9a-fA-F]+) +<none>")
      string(STRIP "${line}" line)
      fail("kxshr170.dll is imported by name: ${line}")
      continue()
    endif()
    math(EXPR ordinal "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
    list(APPEND ordinals ${ordinal})
  endforeach()
  list(SORT ordinals COMPARE NATURAL)
  set(expected_ordinals 101 103 162 472 521 522 918 961 964 1004 1086 1157)
  if(NOT ordinals STREQUAL expected_ordinals)
    fail("KXJVM170.dll imports kxshr170.dll ordinals [${ordinals}], expected [${expected_ordinals}]")
  endif()
endif()
imports_of("${module}" "kxrth170.dll" runtime_imports)
if(NOT runtime_imports STREQUAL "<none>")
  fail("KXJVM170.dll imports kxrth170.dll at load time; it looks it up at run time")
endif()

# No DLL of the MinGW runtime: it is linked statically.
foreach(file IN ITEMS "${MODULE}" "${SHARED}" "${RUNTIME}")
  dump("${file}" text)
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${text}")
  foreach(name IN LISTS names)
    if(name MATCHES "(libgcc|libstdc|libwinpthread|mingw)")
      fail("${file} needs ${name}")
    endif()
  endforeach()
endforeach()

execute_process(COMMAND "${WINDRES}" -i "${MODULE}" -O rc OUTPUT_VARIABLE resources RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("windres cannot read the resources of KXJVM170.dll")
endif()
foreach(id IN ITEMS 1000 1001 1002 1003 1004 1005 1006 1007 1008)
  if(NOT resources MATCHES "\n  ${id}, \"")
    fail("KXJVM170.dll has no string ${id}")
  endif()
endforeach()
foreach(entry IN ITEMS "FILEVERSION 17, 0, 0, 0" "VALUE \"OriginalFilename\", \"KXJVM170.dll\""
                       "VALUE \"FileDescription\", \"Corvenna Java VM Service\"")
  string(FIND "${resources}" "${entry}" found)
  if(found EQUAL -1)
    fail("the version information of KXJVM170.dll lacks ${entry}")
  endif()
endforeach()

# ---- kxshr170.dll ----
dump("${SHARED}" shared)
exports("${shared}" shared_exports)
set(expected_shared
  "101 GetPathDirectory;103 GetPathFileName;162 ReadProductSetting;472 CreateString;521 OpenDefaultRegistry;522 OpenRegistryKey;918 ToNarrowString;961 SharedAlloc;964 SharedFree;1004 SuppressJvmDetach;1086 UseJvmWebConfig;1157 GetSpecialFolder;2000 SharedDiagnostic")
if(NOT shared_exports STREQUAL expected_shared)
  fail("kxshr170.dll exports [${shared_exports}], expected [${expected_shared}]")
endif()

# ---- kxrth170.dll ----
dump("${RUNTIME}" runtime)
exports("${runtime}" runtime_exports)
if(NOT runtime_exports MATCHES "^[0-9]+ KX_RTGetJvmWebConfig$")
  fail("kxrth170.dll exports [${runtime_exports}], expected KX_RTGetJvmWebConfig alone")
endif()

if(failures)
  message(FATAL_ERROR "PE tables differ:\n${failures}")
endif()
message(STATUS "KXJVM170.dll: ${module_exports}")
message(STATUS "KXJVM170.dll imports kxshr170.dll by ordinal: ${ordinals}")
message(STATUS "kxshr170.dll: ${shared_exports}")
