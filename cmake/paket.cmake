# Packages made by cpack in the build folder: on Linux the Debian package
# netzkamm_VERSION-1_ARCH.deb, laid out under /usr, its library dependencies
# found by dpkg-shlibdeps; in the Windows build the installer
# netzkamm-VERSION-win64.exe.
set(CPACK_PACKAGE_NAME netzkamm)
set(CPACK_PACKAGE_VENDOR "${NETZKAMM_HERSTELLER}")
set(CPACK_PACKAGE_CONTACT "${NETZKAMM_HERSTELLER} <netzkamm@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Auswertung der Logdatei des Netzkamm-Proxys")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # NSIS: both programs under Program Files, the window in the Start menu, an
  # uninstaller. The installer itself is 64-bit: a 32-bit one would need the
  # 32-bit layer of Windows (or of Wine) just to start.
  set(CPACK_GENERATOR NSIS)
  # CPack cuts the arguments it passes to makensis at blanks, so the target
  # is set by a small wrapper
  find_program(MAKENSIS makensis)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/makensis-amd64
    CONTENT "#!/bin/sh\nexec '${MAKENSIS}' '-XTarget amd64-unicode' \"$@\"\n")
  file(CHMOD ${PROJECT_BINARY_DIR}/makensis-amd64 PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_NSIS_EXECUTABLE ${PROJECT_BINARY_DIR}/makensis-amd64)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Netzkamm)
  set(CPACK_NSIS_PACKAGE_NAME Netzkamm)
  set(CPACK_NSIS_DISPLAY_NAME Netzkamm)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Netzkamm)
  set(CPACK_PACKAGE_EXECUTABLES netzkamm-auswertung "Netzkamm Logdateiauswertung")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\netzkamm-auswertung.exe")
  set(CPACK_NSIS_MUI_ICON "${PROJECT_BINARY_DIR}/window_win32/bilder/programmsymbol.ico")
  set(CPACK_NSIS_MUI_UNIICON "${PROJECT_BINARY_DIR}/window_win32/bilder/programmsymbol.ico")
  set(CPACK_NSIS_URL_INFO_ABOUT "${PROJECT_HOMEPAGE_URL}")
  set(CPACK_NSIS_CONTACT "netzkamm@example.org")
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
  # CPack names the Start menu's entry for removal "Uninstall": renamed to German
  # once it is made, and deleted under that name again
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "Delete '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Netzkamm deinstallieren.lnk'
  Rename '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Uninstall.lnk' '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Netzkamm deinstallieren.lnk'")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Netzkamm deinstallieren.lnk'")
else()
  set(CPACK_GENERATOR DEB)
  # the long description below the summary line
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zählt die WWW-Anfragen einer Logdatei, summiert die geladenen Byte und listet
die Downloads über einer Größengrenze, nach Größe sortiert, mit ihrem Anteil
an allen Byte. netzkamm-auswertung zeigt das in einem Fenster,
netzkamm-bericht gibt es für Skripte als Text, CSV oder JSON aus.")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Qt's own dialogs and buttons in German
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
endif()
include(CPack)
