# The Debian package: `cpack -G DEB` in a build folder makes tavenor_<version>_<arch>.deb, which
# installs the program under /usr (bin/tavenor, share/tavenor/ with names.dat, bmp/ and glyphs/,
# the desktop entry and the icons). The program finds its data from its own place, so the package
# works from whatever prefix the build was configured with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavenor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tým Tavenor")
set(CPACK_PACKAGE_CONTACT "Tým Tavenor")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Budík, minutka a časovač vypnutí počítače")
set(CPACK_PACKAGE_DESCRIPTION
  "Tavenor je malý budík a časovač vypnutí s českým rozhraním. Drží jeden alarm v určitou dobu nebo za určitou dobu; když nastane, zobrazí zprávu, nebo odhlásí uživatele, uspí, restartuje, vypne či hybernuje počítač (přes systemd-logind). Umí upozornit předem, přehrát zvuk a odpočítávat v oznamovací oblasti.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the executable links (Qt widgets and D-Bus, GStreamer) come from dpkg-shlibdeps; what it loads at run time it must
# be told: the Qt platform plugins (xcb, wayland), GStreamer's playbin, WAV/MP3 and MIDI elements,
# the General MIDI soundfont the MIDI synthesiser reads, and a font with the Czech letters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, timgm6mb-soundfont, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "systemd")
include(CPack)
