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

  # The manual pages, the copyright file and the changelog, as Debian lays them out: pages and
  # changelog compressed without a time stamp, so that the package is the same at each build.
  find_program(TOLKA_GZIP gzip REQUIRED)
  set(tolka_doc_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  set(tolka_packaging_files)
  foreach(page tolka tolka-cli)
    configure_file(resources/linux/man/${page}.1 ${tolka_doc_dir}/${page}.1 @ONLY)
    add_custom_command(OUTPUT ${tolka_doc_dir}/${page}.1.gz
                       COMMAND ${TOLKA_GZIP} -9nf -k ${tolka_doc_dir}/${page}.1
                       DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/man/${page}.1 VERBATIM)
    list(APPEND tolka_packaging_files ${tolka_doc_dir}/${page}.1.gz)
    install(FILES ${tolka_doc_dir}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  add_custom_command(OUTPUT ${tolka_doc_dir}/changelog.gz
                     COMMAND ${TOLKA_GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog > ${tolka_doc_dir}/changelog.gz
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog VERBATIM)
  list(APPEND tolka_packaging_files ${tolka_doc_dir}/changelog.gz)
  add_custom_target(tolka_packaging_files ALL DEPENDS ${tolka_packaging_files})
  install(FILES debian/copyright docs/guide-utilisateur.md ${tolka_doc_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolka)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME tolka)
  set(CPACK_PACKAGE_VENDOR Tolka)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Retraitements comptables et tableaux de coûts des établissements de santé")
  # The extended description, one paragraph per line of at most 80 characters.
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
         "Tolka est l'application du contrôleur de gestion d'un établissement de santé.\n"
         "Il y saisit les retraitements comptables d'un exercice, section d'imputation\n"
         "par section et sous-section par sous-section ; Tolka calcule les tableaux de\n"
         "coûts (tableaux 1, 1B et 2, répartition des unités d'œuvre, synthèse,\n"
         "tableau final) et les tableaux d'effectifs, les écrit en fichiers CSV et en\n"
         "pages HTML, les remet en un classeur Excel et en un document PDF à imprimer,\n"
         "garde des sauvegardes de sa base, l'exporte dans une archive ZIP et reprend\n"
         "les bases Access de l'ancien programme.\n"
         "\n"
         "Le paquet contient l'application graphique, tolka, et l'outil en ligne de\n"
         "commande, tolka-cli, qui fait les mêmes traitements dans des scripts.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Équipe Tolka <paquets@tolka.fr>")
  set(CPACK_PACKAGE_CONTACT "paquets@tolka.fr")
  # Binaries without their symbol tables; the Release build carries no debug information.
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  # The libraries come from dpkg-shlibdeps; the plugins that Qt loads at run time do not
  # show there: the SQLite driver and the display platforms.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
  # French texts of Qt's own dialogs, and the browser opening of the generated pages.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
  include(CPack)
endif()
