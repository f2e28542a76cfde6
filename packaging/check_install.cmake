# Installs the build into STAGE_DIR and checks that the program, its menu
# entry, every icon size and the example udev rule arrived.
file(REMOVE_RECURSE ${STAGE_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE_DIR}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(failures)
foreach(expected
        bin/programator
        share/applications/programator.desktop
        share/programator/60-programator-com1.rules)
    if(NOT EXISTS ${STAGE_DIR}/${expected})
        list(APPEND failures "missing ${expected}")
    endif()
endforeach()

# A PNG holds its width and height as 32-bit big-endian numbers at byte 16.
foreach(size ${ICON_SIZES})
    set(icon ${STAGE_DIR}/share/icons/hicolor/${size}x${size}/apps/${ICON_NAME}.png)
    if(NOT EXISTS ${icon})
        list(APPEND failures "missing icon ${size}x${size}")
        continue()
    endif()
    file(READ ${icon} header HEX OFFSET 0 LIMIT 24)
    math(EXPR expected_hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING ${expected_hex} 2 -1 expected_hex)
    string(LENGTH ${expected_hex} length)
    while(length LESS 8)
        string(PREPEND expected_hex 0)
        math(EXPR length "${length} + 1")
    endwhile()
    string(TOLOWER ${expected_hex} expected_hex)
    if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452${expected_hex}${expected_hex}")
        list(APPEND failures "icon ${size}x${size} is not a ${size} x ${size} PNG: ${header}")
    endif()
endforeach()

file(READ ${STAGE_DIR}/share/applications/programator.desktop entry)
foreach(line
        "Name=Programator elektronicznej książki telefonicznej"
        "Icon=${ICON_NAME}"
        "Categories=Utility;")
    string(FIND "${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
        list(APPEND failures "the desktop entry lacks \"${line}\"")
    endif()
endforeach()
if(DESKTOP_FILE_VALIDATE)
    execute_process(
        COMMAND ${DESKTOP_FILE_VALIDATE} ${STAGE_DIR}/share/applications/programator.desktop
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT output STREQUAL "")
        list(APPEND failures "desktop-file-validate: ${output}")
    endif()
endif()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The staged install is incomplete:\n  ${text}")
endif()
