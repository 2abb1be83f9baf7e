# Installs BUILD_DIR under the prefix /usr into the staging folder STAGE (DESTDIR) and checks
# that the desktop finds what it needs: the programs, the menu entry whose command and icon
# are installed files, the icon at every size, the AppStream metadata, the manual pages, the
# copyright file and the changelog. The Debian tools that
# validate the entry and the metadata are used when present.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(share ${STAGE}/usr/share)
set(desktop ${share}/applications/fr.tolka.Tolka.desktop)
set(metainfo ${share}/metainfo/fr.tolka.Tolka.metainfo.xml)
set(expected ${STAGE}/usr/bin/tolka ${STAGE}/usr/bin/tolka-cli ${desktop} ${metainfo}
             ${share}/icons/hicolor/scalable/apps/tolka.svg ${share}/man/man1/tolka.1.gz
             ${share}/man/man1/tolka-cli.1.gz ${share}/doc/tolka/copyright ${share}/doc/tolka/changelog.gz)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected ${share}/icons/hicolor/${size}x${size}/apps/tolka.png)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(STRINGS ${desktop} exec REGEX "^Exec=")
file(STRINGS ${desktop} icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec}")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
if(NOT EXISTS ${STAGE}/usr/bin/${exec})
  message(FATAL_ERROR "the menu entry runs '${exec}', which is not installed")
endif()
if(NOT EXISTS ${share}/icons/hicolor/scalable/apps/${icon}.svg)
  message(FATAL_ERROR "the menu entry shows icon '${icon}', which is not installed")
endif()
file(READ ${metainfo} text)
if(NOT text MATCHES "<launchable type=\"desktop-id\">fr.tolka.Tolka.desktop</launchable>")
  message(FATAL_ERROR "the metadata does not name the menu entry")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate refused the menu entry")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${metainfo} RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate refused the metadata")
  endif()
endif()

# The manual page of tolka-cli documents every command that `tolka-cli --help` lists, so that a
# new command cannot ship undocumented.
execute_process(COMMAND ${STAGE}/usr/bin/tolka-cli --help OUTPUT_VARIABLE help ERROR_VARIABLE help_err
                RESULT_VARIABLE status)
string(APPEND help "${help_err}")
string(REGEX MATCHALL "\n  [a-z][a-z-]*" listed "${help}")
if(NOT listed)
  message(FATAL_ERROR "tolka-cli --help lists no command:\n${help}")
endif()
file(READ ${CMAKE_CURRENT_LIST_DIR}/../../resources/linux/man/tolka-cli.1 page)
string(REPLACE "\\-" "-" page "${page}")
foreach(entry IN LISTS listed)
  string(STRIP "${entry}" command)
  if(NOT page MATCHES "\n\\.B[IR]? \"?${command}[ \n]")
    message(FATAL_ERROR "the manual page tolka-cli(1) does not document the command '${command}'")
  endif()
endforeach()
