# Checks that every C++ object of an MSVC build is compiled for the same C
# runtime, RUNTIME (such as -MT), as CMake's compile_commands.json in BUILD
# lists them; mixed runtimes make MSVC's linker fail (LNK2038).
#
#   cmake -DBUILD=build-msvc -DRUNTIME=-MT -P check-msvc-runtime.cmake
file(READ "${BUILD}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
if(count EQUAL 0)
  message(FATAL_ERROR "no compile commands in ${BUILD}")
endif()
math(EXPR last "${count} - 1")
set(checked 0)
foreach(i RANGE ${last})
  string(JSON source GET "${commands}" ${i} file)
  if(NOT source MATCHES "\\.cpp$")
    continue()
  endif()
  string(JSON command GET "${commands}" ${i} command)
  string(REGEX MATCHALL "[-/]M[TD]d?( |$)" runtimes "${command}")
  string(STRIP "${runtimes}" runtimes)
  string(REPLACE "/" "-" runtimes "${runtimes}")
  if(NOT runtimes STREQUAL RUNTIME)
    message(FATAL_ERROR "${source} is compiled with '${runtimes}', not ${RUNTIME}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
message(STATUS "all ${checked} C++ objects are compiled with ${RUNTIME}")
