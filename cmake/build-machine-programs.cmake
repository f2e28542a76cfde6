# SPDX-License-Identifier: GPL-3.0-or-later
# Included by the projects of programs that run on the build machine (Linux)
# for the Windows build, after their project(): they are refused under a
# cross toolchain, built as Release unless told otherwise, and take in the
# program's own project for its libraries, without its tests, building
# nothing of it that they do not link. (Set PROGRAMATOR_BUILD_WINDOW OFF
# before the include where no program needs the window.)
if(CMAKE_CROSSCOMPILING OR WIN32)
    message(FATAL_ERROR "These are programs for the build machine: configure without a cross toolchain")
endif()
if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release)
endif()

set(PROGRAMATOR_BUILD_TESTS OFF CACHE BOOL "" FORCE)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/.. programator EXCLUDE_FROM_ALL)
