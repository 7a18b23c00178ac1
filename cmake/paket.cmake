# The Debian package: cpack in the build folder makes netzkamm_VERSION-1_ARCH.deb,
# laid out under /usr, its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME netzkamm)
set(CPACK_PACKAGE_VENDOR "${NETZKAMM_HERSTELLER}")
set(CPACK_PACKAGE_CONTACT "${NETZKAMM_HERSTELLER} <netzkamm@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Auswertung der Logdatei des Netzkamm-Proxys")
# the long description below the summary line
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Zählt die WWW-Anfragen einer Logdatei, summiert die geladenen Byte und listet
die Downloads über einer Größengrenze, nach Größe sortiert, mit ihrem Anteil
an allen Byte. netzkamm-auswertung zeigt das in einem Fenster,
netzkamm-bericht gibt es für Skripte als Text, CSV oder JSON aus.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs and buttons in German
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
