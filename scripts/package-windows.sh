#!/usr/bin/env bash
# Builds Tavenor's Windows packages on Linux: the portable zip (the program with its data, to run
# from any folder), the installer (NSIS, Debian's makensis) and the Windows Installer package for
# deployment (msitools' wixl), all in build-windows/package/.
#
#   bash scripts/package-windows.sh          build both
#   bash scripts/package-windows.sh --test   build both, then install under wine and check
#
# The test runs in a wine prefix of its own on a virtual desktop (scripts/virtual_desktop.py):
# the installer silently (/S), the installed program started and closed by its close box, which
# stores the colour in %APPDATA%\Orvelin\Tavenor\Color.dat, and the uninstaller silently, which
# must remove the program and leave Color.dat. TAVENOR_BUILD_DIR chooses another build folder.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

build_dir="${TAVENOR_BUILD_DIR:-$top/build-windows}"
cores="$(nproc)"
jobs="${TAVENOR_WINDOWS_JOBS:-$(( cores < 6 ? cores : 6 ))}"
version="$(sed -n 's/^project(Tavenor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
package_dir="$build_dir/package"
stage="$package_dir/Tavenor"
zip_file="$package_dir/Tavenor-$version-windows.zip"
setup_file="$package_dir/Tavenor-$version-instalator.exe"
msi_file="$package_dir/Tavenor-$version.msi"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# The build of scripts/build-windows.sh, when there is one: the same configuration, stripped here.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" "${launcher[@]}" >/dev/null
ninja -C "$build_dir" -j "$jobs" tavenor tavenor_com tavenor_data close_window window_probe

# The program and its data, as the portable zip and the installer carry them.
rm -rf "$package_dir"
mkdir -p "$stage/bmp" "$stage/glyphs"
x86_64-w64-mingw32-strip -o "$stage/tavenor.exe" "$build_dir/tavenor.exe"
x86_64-w64-mingw32-strip -o "$stage/tavenor.com" "$build_dir/tavenor.com"
cp "$build_dir/names.dat" "$build_dir/tavenor.png" "$stage/"
cp "$build_dir"/bmp/*.bmp "$stage/bmp/"
cp "$build_dir"/glyphs/*.bmp "$stage/glyphs/"

# The zip holds one folder, Tavenor\, so that it unpacks as a whole.
(cd "$package_dir" && /usr/bin/python3 -m zipfile -c "$zip_file" Tavenor)
# The wizard's picture, of the program's own icon (scripts/wizard_picture.py).
wizard_picture="$package_dir/wizard.bmp"
/usr/bin/python3 "$top/scripts/wizard_picture.py" "$top/data/windows/tavenor.ico" "$wizard_picture"
makensis -V2 -INPUTCHARSET UTF8 "-DSTAGE=$stage" "-DOUTFILE=$setup_file" "-DVERSION=$version" \
  "-DICON=$top/data/windows/tavenor.ico" "-DWIZARD=$wizard_picture" "$top/data/windows/installer.nsi"
rm -f "$wizard_picture"

# The Windows Installer package: wixl takes the sources relative to the folder it runs in, and the
# bitmaps' components are listed by its wixl-heat. A second package of a later version, for the
# test of the major upgrade only, is made beside it.
build_msi() {
  local msi_version="$1" output="$2"
  (cd "$package_dir" &&
   cp "$top/data/windows/tavenor.ico" "$top/data/windows/tavenor.wxs" . &&
   (cd Tavenor && find bmp -type f | LC_ALL=C sort |
      wixl-heat --var var.BmpStage --directory-ref BmpFolder --component-group Bitmaps -p bmp/ --win64) > bmp.wxs &&
   (cd Tavenor && find glyphs -type f | LC_ALL=C sort |
      wixl-heat --var var.GlyphsStage --directory-ref GlyphsFolder --component-group Glyphs -p glyphs/ --win64) > glyphs.wxs &&
   wixl -a x64 -D Version="$msi_version" -D Win64=yes -D Stage=Tavenor -D BmpStage=Tavenor/bmp \
     -D GlyphsStage=Tavenor/glyphs -D Icon=tavenor.ico -o "$output" tavenor.wxs bmp.wxs glyphs.wxs &&
   rm -f tavenor.ico tavenor.wxs bmp.wxs glyphs.wxs)
}
build_msi "$version" "$msi_file"
echo "Windows packages: $zip_file, $setup_file, $msi_file"

if [ "${1:-}" != "--test" ]; then
  exit 0
fi
upgrade_msi="$(mktemp -d "${TMPDIR:-/tmp}/tavenor-upgrade.XXXXXX")/Tavenor-$version.1.msi"
build_msi "$version.1" "$upgrade_msi"
status=0
/usr/bin/python3 "$top/scripts/virtual_desktop.py" run -- \
  /usr/bin/python3 "$top/tests/windows/package_test.py" "$setup_file" "$zip_file" "$build_dir/tests/close_window.exe" \
  "$msi_file" "$upgrade_msi" || status=$?
rm -rf "$(dirname "$upgrade_msi")"
exit "$status"
