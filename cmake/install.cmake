# What `cmake --install` puts in place, and the Debian package made from it (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS tolka tolka-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
  set(TOLKA_APP_ID fr.tolka.Tolka)
  install(FILES resources/linux/${TOLKA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(resources/linux/${TOLKA_APP_ID}.metainfo.xml.in ${TOLKA_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${TOLKA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES resources/tolka.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES resources/icons/tolka-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tolka.png)
  endforeach()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME tolka)
  set(CPACK_PACKAGE_VENDOR Tolka)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Retraitements comptables et tableaux de coûts des établissements de santé")
  set(CPACK_PACKAGE_DESCRIPTION "Tolka enregistre les retraitements comptables d'un exercice, calcule les tableaux de coûts et d'effectifs, les écrit en fichiers CSV et en pages HTML et exporte sa base dans une archive ZIP.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tolka <tolka@localhost>")
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  # The libraries come from dpkg-shlibdeps; the plugins that Qt loads at run time do not
  # show there: the SQLite driver and the display platforms.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
  # French texts of Qt's own dialogs, and the browser opening of the generated pages.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
  include(CPack)
endif()
