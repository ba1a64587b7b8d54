# SPDX-License-Identifier: GPL-3.0-or-later
# Read by ctest after the files of gtest_discover_tests: every test found
# there runs inside the wine_server fixture, with the one wineserver that
# Wine.StartServer starts and Wine.StopServer ends. Each discovered program
# leaves its tests in a variable NAME_TESTS; a program not built leaves
# none, and ctest reports it as not built.
get_cmake_property(variables VARIABLES)
foreach(variable IN LISTS variables)
  if(variable MATCHES "_TESTS$" AND ${variable})
    set_tests_properties(${${variable}} PROPERTIES FIXTURES_REQUIRED wine_server)
  endif()
endforeach()
