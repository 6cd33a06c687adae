# The Debian package: `cpack -G DEB` in a build folder makes tavenor_<version>_<arch>.deb, which
# installs the program under /usr (bin/tavenor, share/tavenor/ with names.dat, bmp/ and glyphs/,
# the desktop entry, the icons, the AppStream file, the manual page, and the copyright and
# changelog in share/doc/tavenor/). The program finds its data from its own place, so the package
# works from whatever prefix the build was configured with. tests/e2e/package_test.py checks it
# with lintian, appstreamcli and desktop-file-validate.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavenor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tým Tavenor")
set(CPACK_PACKAGE_CONTACT "Tým Tavenor <tavenor@orvelin.cz>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tým Tavenor <tavenor@orvelin.cz>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "alarm clock, kitchen timer and shutdown timer in Czech")
# The extended description, in lines short enough for the package tools; an empty line is a
# paragraph break.
set(CPACK_PACKAGE_DESCRIPTION [=[
Tavenor is a small desktop alarm clock and shutdown timer with a Czech
interface. It keeps one alarm, at a date and time or after a duration.
When the alarm comes it shows a message, or logs the user off, suspends,
restarts, powers off or hibernates the computer through systemd-logind.

It can warn beforehand with a countdown and a chance to cancel, play a
sound (MP3, WAV or MIDI), and count down the time left in the
notification area. The main window also shows the date and whose name
day it is.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The debug information goes into a package of its own, tavenor-dbgsym_<version>_<arch>.ddeb, as
# Debian's automatic debug packages have it: /usr/lib/debug/.build-id/<xx>/<rest>.debug, found by
# the executable's build ID. CPack strips the executable itself once it has taken the debug
# information out, so the files must reach it unstripped.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebugSymbolsPackage.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvelin.cz/tavenor")
# The libraries the executable links (Qt widgets, gui and D-Bus, GStreamer) come from
# dpkg-shlibdeps, libqt6gui6 with the xcb platform plugin among them. What it loads at run time it
# must be told: the Czech Qt translation it installs at start, GStreamer's playbin and its WAV and
# MP3 elements, and a font with the Czech letters. What only some uses need is recommended: the
# Wayland platform plugin, and for MIDI sounds the synthesiser's plugins with a General MIDI
# soundfont.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-translations-l10n, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, gstreamer1.0-plugins-bad, timgm6mb-soundfont, systemd")
include(CPack)
