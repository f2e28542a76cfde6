# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the build folder with cpack, in WORK_DIR,
# and checks it with lintian at every level: an error or a warning fails the
# check, the rest of what lintian says is shown.
if(NOT LINTIAN)
    message("lintian is not installed: the package is not checked")
    return()
endif()

# The build folder's own package settings, with one change: cpack runs the
# build's install script itself instead of building the target "preinstall"
# first, so that the check never builds (and never relinks a test program
# that another test runs) when a source has changed since the build. The
# install then gets what cpack gives it: the package's prefix, and the strip
# that CPACK_STRIP_FILES asks for.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/CPackConfig.cmake "\
include(\"${BUILD_DIR}/CPackConfig.cmake\")
set(CPACK_INSTALL_CMAKE_PROJECTS \"\")
set(CPACK_INSTALL_SCRIPTS \"${BUILD_DIR}/cmake_install.cmake\")
set(CPACK_INSTALL_PREFIX \"\${CPACK_PACKAGING_INSTALL_PREFIX}\")
if(CPACK_STRIP_FILES)
    set(CMAKE_INSTALL_DO_STRIP 1)
endif()
")
execute_process(
    COMMAND ${CPACK} -G DEB --config ${WORK_DIR}/CPackConfig.cmake -B ${WORK_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack -G DEB failed (${result}):\n${output}")
endif()
file(GLOB packages ${WORK_DIR}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages instead of one: ${packages}")
endif()

execute_process(
    COMMAND ${LINTIAN} -EIL +pedantic --tag-display-limit 0 --fail-on error,warning ${packages}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR output MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian (${result}) on ${packages}:\n${output}${errors}")
endif()
message("lintian on ${packages}:\n${output}")
