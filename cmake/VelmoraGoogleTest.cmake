# SPDX-License-Identifier: GPL-3.0-or-later
# GoogleTest and GoogleMock as GTest::gtest, GTest::gtest_main and GTest::gmock: the
# installed package, or built from VELMORA_GTEST_SOURCE_DIR (whose CMake files name its
# targets the same) where none is installed for the target system, as in a cross build.
if(VELMORA_GTEST_SOURCE_DIR)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VELMORA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
