# Installs the fixture runtime as C:\Java\jre\bin\client\jvm.dll and
# ...\server\jvm.dll of the Wine prefix (the Java home that the JavaSoft key
# of registry_fill.cmake names), with two of the three deployment jars in
# C:\Java\jre\lib. Run with -DRUNTIME=... -DTARGET=<prefix>/drive_c/Java/jre/bin.
cmake_minimum_required(VERSION 3.25)
foreach(kind IN ITEMS client server)
  file(MAKE_DIRECTORY "${TARGET}/${kind}")
  file(COPY_FILE "${RUNTIME}" "${TARGET}/${kind}/jvm.dll")
endforeach()
file(MAKE_DIRECTORY "${TARGET}/../lib")
foreach(jar IN ITEMS deploy.jar plugin.jar)
  file(TOUCH "${TARGET}/../lib/${jar}")
endforeach()
