# SPDX-License-Identifier: GPL-3.0-or-later
# One interface target carries the warning flags; every project target links it.
add_library(velmora_warnings INTERFACE)
if(MSVC)
  target_compile_options(velmora_warnings INTERFACE /W4)
else()
  target_compile_options(velmora_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wpedantic -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports std::optional members as maybe-uninitialized at -O2 where they cannot
    # be; the warning is noise in optimised builds.
    target_compile_options(velmora_warnings INTERFACE -Wno-maybe-uninitialized)
  endif()
  if(VELMORA_WERROR)
    target_compile_options(velmora_warnings INTERFACE -Werror)
  endif()
endif()
