#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Tavenor.
# Used by both README commands and by CI; safe to run again (it only installs what is missing).
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 qt6-translations-l10n
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libsystemd-dev
  # run time: sound and fonts
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  timgm6mb-soundfont fonts-dejavu-core
  # a sound server of the tests' own, to see that an ended sound leaves no stream
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio
  # run and test without a display
  xvfb xauth x11-utils imagemagick trayer dbus dbus-daemon dbus-x11 python3-dbusmock libglib2.0-bin
  at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0 python3-xlib
  # the desktop's session: a session manager built on libSM, a window manager for minimizing,
  # Wayland (a headless compositor and Qt's Wayland plugin)
  libsm-dev openbox weston qt6-wayland
  # a real Xfce session for the desktop check of the sleep hold (tests/desktops/)
  xfce4-session xfce4-power-manager xfwm4
  # generated sound files for the tests
  sox libsox-fmt-mp3 lame
  # a faked clock for the daylight-saving test
  faketime
  # benchmarks (scripts/bench.sh): the map waiter, arithmetic
  libx11-dev bc
  # packaging
  dpkg-dev fakeroot file
  # the package's checks: lintian, the AppStream and desktop-entry validators, binutils' readelf
  lintian appstream desktop-file-utils binutils
  # the Wayland platform plugin the package recommends
  qt6-wayland
  # the Windows build (scripts/build-windows.sh): the cross compiler, and wine to run its tests
  g++-mingw-w64-x86-64-posix wine64
  # the Windows packages (scripts/package-windows.sh): the NSIS installer, the Windows Installer
  # package (msitools' wixl), and wine's own fonts for the system's boxes, menus and window
  # frames under wine
  nsis msitools wixl fonts-wine
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
