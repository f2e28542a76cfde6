# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into STAGE_DIR and checks that the program, its menu
# entry, every icon size, the users' manual with its pictures and the example
# udev rule arrived, and on systems
# other than Windows its AppStream metadata, manual pages, copyright file and
# changelog too.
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
        bin/programator-cli
        share/applications/programator.desktop
        share/bash-completion/completions/programator-cli
        share/programator/60-programator-com1.rules)
    if(NOT EXISTS ${STAGE_DIR}/${expected})
        list(APPEND failures "missing ${expected}")
    endif()
endforeach()

# The users' manual as HTML, where the program looks for it (bin/ and then
# ../share/doc/programator/podrecznik), with every picture its page names.
set(manual share/doc/programator/podrecznik)
if(NOT EXISTS ${STAGE_DIR}/${manual}/index.html)
    list(APPEND failures "missing ${manual}/index.html")
else()
    file(READ ${STAGE_DIR}/${manual}/index.html page)
    string(REGEX MATCHALL "src=\"img/[^\"]+\\.png\"" sources "${page}")
    if(NOT sources)
        list(APPEND failures "${manual}/index.html shows no pictures")
    endif()
    foreach(source ${sources})
        string(REGEX REPLACE "^src=\"(.*)\"$" "\\1" picture "${source}")
        set(file ${STAGE_DIR}/${manual}/${picture})
        if(NOT EXISTS ${file})
            list(APPEND failures "missing ${manual}/${picture}, which the manual shows")
            continue()
        endif()
        file(READ ${file} signature HEX LIMIT 8)
        if(NOT signature STREQUAL "89504e470d0a1a0a")
            list(APPEND failures "${manual}/${picture} is no PNG")
        endif()
    endforeach()
endif()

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

if(APPSTREAM_ID)
    foreach(expected
            share/doc/programator/copyright
            share/metainfo/${APPSTREAM_ID}.metainfo.xml)
        if(NOT EXISTS ${STAGE_DIR}/${expected})
            list(APPEND failures "missing ${expected}")
        endif()
    endforeach()

    # gzip -9n: the header (RFC 1952) holds no file name (flag bit 3) and no
    # time stamp (bytes 4 to 7), and its extra flags byte says "slowest,
    # best compression".
    set(changelog share/doc/programator/changelog.gz)
    foreach(compressed ${changelog} share/man/man1/programator.1.gz
            share/man/pl/man1/programator.1.gz)
        if(NOT EXISTS ${STAGE_DIR}/${compressed})
            list(APPEND failures "missing ${compressed}")
            continue()
        endif()
        file(READ ${STAGE_DIR}/${compressed} header HEX OFFSET 0 LIMIT 9)
        if(NOT header STREQUAL "1f8b08000000000002")
            list(APPEND failures "${compressed} is not compressed with gzip -9n: header ${header}")
        endif()
    endforeach()

    # The newest changelog entry, and the newest AppStream release, must be
    # this version's.
    string(REPLACE "." "\\." version_pattern "${VERSION}")
    if(EXISTS ${STAGE_DIR}/${changelog})
        execute_process(COMMAND ${GZIP} -dc ${STAGE_DIR}/${changelog}
            RESULT_VARIABLE result OUTPUT_VARIABLE text)
        string(REGEX MATCH "^[^\n]*" first_line "${text}")
        if(NOT result EQUAL 0 OR NOT first_line MATCHES "^programator \\(${version_pattern}\\) ")
            list(APPEND failures "the changelog does not begin with version ${VERSION}: ${first_line}")
        endif()
    endif()
    set(metainfo ${STAGE_DIR}/share/metainfo/${APPSTREAM_ID}.metainfo.xml)
    if(EXISTS ${metainfo})
        file(READ ${metainfo} text)
        string(REGEX MATCH "<release version=\"[^\"]*\"" first_release "${text}")
        if(NOT first_release STREQUAL "<release version=\"${VERSION}\"")
            list(APPEND failures
                "the first AppStream release is not version ${VERSION}: ${first_release}")
        endif()
        if(APPSTREAMCLI)
            # The whole tree, so that the desktop entry the metadata launches
            # must be there too; every remark counts, down to the pedantic
            # ones. --no-net: the check looks at the files only.
            execute_process(
                COMMAND ${APPSTREAMCLI} validate-tree --no-net --pedantic ${STAGE_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
            # Two remarks are expected, each exactly: the project has no web
            # site to name as its homepage, and AppStream before 1.0 does not
            # know the <developer> element that 1.0 asks for instead of
            # <developer_name>.
            execute_process(COMMAND ${APPSTREAMCLI} --version OUTPUT_VARIABLE appstream_version)
            string(REGEX MATCH "[0-9]+\\.[0-9]+(\\.[0-9]+)?" appstream_version "${appstream_version}")
            set(expected_remarks "W: ${APPSTREAM_ID}:~: url-homepage-missing")
            if(appstream_version VERSION_LESS 1.0)
                list(APPEND expected_remarks "I: ${APPSTREAM_ID}:[0-9]+: unknown-tag developer")
            endif()
            set(remaining "${output}")
            foreach(remark ${expected_remarks})
                string(REGEX REPLACE "(^|\n) *${remark}(\n|$)" "\\1" remaining "${remaining}")
            endforeach()
            if(remaining MATCHES "(^|\n) *[EWIP]: "
               OR (NOT result EQUAL 0 AND remaining STREQUAL output))
                list(APPEND failures "appstreamcli validate-tree:\n${output}")
            endif()
        endif()
    endif()
endif()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The staged install is incomplete:\n  ${text}")
endif()
