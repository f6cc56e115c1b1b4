# Fills the Wine registry of the test run with "wine reg add" (through the
# wine-run script): the keys that the shared library's registry tests read
# and the product and Java keys of the configuration and bootstrap tests.
# Run with -DWINE_RUN=<build>/wine-run; each run replaces the keys.
cmake_minimum_required(VERSION 3.25)

# A reg call can fail while Wine's own start-up is still writing the
# registry in the background: it is tried again a few times before the fill
# counts as failed.
function(reg)
  foreach(attempt RANGE 1 5)
    execute_process(COMMAND "${WINE_RUN}" reg ${ARGN} RESULT_VARIABLE status OUTPUT_QUIET
                    ERROR_VARIABLE error)
    if(status EQUAL 0)
      return()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
  endforeach()
  message(FATAL_ERROR "reg ${ARGN} failed (${status}): ${error}")
endfunction()

# Each tree starts empty, so that a run never sees values of an earlier one.
foreach(key IN ITEMS "HKLM\\Software\\KxWinTest" "HKCU\\Software\\KxWinTest"
                     "HKLM\\Software\\Vorlane" "HKCU\\Software\\Vorlane"
                     "HKLM\\Software\\JavaSoft\\Java Runtime Environment")
  execute_process(COMMAND "${WINE_RUN}" reg delete "${key}" /f OUTPUT_QUIET ERROR_QUIET)
endforeach()

# The shared library's registry tests.
set(values "HKLM\\Software\\KxWinTest\\Values")
reg(add "${values}" /ve /d "the default" /f)
reg(add "${values}" /v alpha /d one /f)
reg(add "${values}" /v Beta /d "two words" /f)
reg(add "${values}" /v path /d "C:\\Java\\jre\\bin\\client" /f)
# Quoted here: an empty item of a list would vanish.
execute_process(COMMAND "${WINE_RUN}" reg add "${values}" /v empty /d "" /f RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "reg add ${values} /v empty failed")
endif()
reg(add "${values}" /v number /t REG_DWORD /d 5 /f)
reg(add "${values}" /v expand /t REG_EXPAND_SZ /d "%SystemRoot%" /f)
reg(add "${values}\\Child\\Grandchild" /v leaf /d deep /f)
reg(add "HKCU\\Software\\KxWinTest" /v user /d yes /f)

# The product's keys: Corvenna for the development tools and deployed
# applications (no KXRTConfig branch: the built-in defaults), no Lumisheet
# key at all (its tools must report it), Benchloft for Java hosts.
set(corvenna "HKLM\\Software\\Vorlane\\Corvenna\\17.0\\Java")
reg(add "${corvenna}" /v JDKLocation /d "C:\\KxNoJdk" /f)
reg(add "${corvenna}" /v JREBinLocation /d "C:\\KxNoJre\\bin" /f)
reg(add "${corvenna}\\KXIDEConfig\\KXSysclasspath" /v Count /d 1 /f)
reg(add "${corvenna}\\KXIDEConfig\\KXSysclasspath" /v 0 /d "C:\\ide\\lib\\ide.jar" /f)
reg(add "${corvenna}\\KXIDEConfig\\KXJVMconfig" /v Count /d 2 /f)
reg(add "${corvenna}\\KXIDEConfig\\KXJVMconfig" /v 0 /d "-Xmx256m" /f)
reg(add "${corvenna}\\KXIDEConfig\\KXJVMconfig" /v 1 /d "-Dide.option=from-KXJVMconfig" /f)
reg(add "${corvenna}\\KXIDEConfig\\KXJVMprops" /v ide.property /d "from KXJVMprops" /f)
reg(add "HKCU\\Software\\Vorlane\\Corvenna\\17.0\\ClassPath" /v Count /d 2 /f)
reg(add "HKCU\\Software\\Vorlane\\Corvenna\\17.0\\ClassPath" /v 0 /d "C:\\user\\first.jar" /f)
reg(add "HKCU\\Software\\Vorlane\\Corvenna\\17.0\\ClassPath" /v 1 /d "C:\\user\\second.jar" /f)
reg(add "HKLM\\Software\\Vorlane\\Benchloft\\2.0\\DBComponents\\Java" /v JDKLocation /d "C:\\KxNoJdk" /f)

# The Java runtime that deployed applications find without JAVA_HOME: the
# fixture runtime installed as C:\Java\jre\bin\client\jvm.dll.
set(javasoft "HKLM\\Software\\JavaSoft\\Java Runtime Environment")
reg(add "${javasoft}" /v CurrentVersion /d 1.8 /f)
reg(add "${javasoft}\\1.8" /v JavaHome /d "C:\\Java" /f)
