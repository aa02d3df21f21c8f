# SPDX-License-Identifier: GPL-3.0-or-later
# velmora_add_library(<name> SOURCES ... [DEPS ...])
# One static library per folder; includes are written from the project root
# ("contacts/contact_list.h"), and DEPS is the only way a folder reaches another.
function(velmora_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE velmora_warnings)
endfunction()

# velmora_add_interface_library(<name> HEADERS ... [DEPS ...])
# Headers only (interfaces between layers): nothing to compile, and what links it reaches
# these headers and DEPS, nothing more.
function(velmora_add_interface_library name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  add_library(${name} INTERFACE ${ARG_HEADERS})
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} INTERFACE ${ARG_DEPS})
endfunction()

# velmora_add_test(<name> SOURCES ... [DEPS ...] [QT_MAIN] [PROPERTIES <key> <value> ...])
# One GoogleTest executable per folder; every case is its own CTest test.
# QT_MAIN links a main that creates a QCoreApplication for tests that need an event loop.
# PROPERTIES are set on every case (after the default TIMEOUT, so they may replace it).
function(velmora_add_test name)
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_QT_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} velmora_qt_test_main GTest::gtest GTest::gmock velmora_warnings)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock velmora_warnings)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
