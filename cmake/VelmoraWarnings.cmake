# SPDX-License-Identifier: GPL-3.0-or-later
# One interface target carries the warning flags; every project target links it.
add_library(velmora_warnings INTERFACE)
if(MSVC)
  target_compile_options(velmora_warnings INTERFACE /W4)
else()
  target_compile_options(velmora_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wpedantic -Wimplicit-fallthrough)
  if(VELMORA_WERROR)
    target_compile_options(velmora_warnings INTERFACE -Werror)
  endif()
endif()
