#!/usr/bin/env bash
# Checks on a real GNOME 43 session (scripts/desktops/session.sh, Wayland, headless) what only
# gnome-shell decides:
# - the AppIndicator extension turned on while Tavenor runs: the icon comes (the time it took is
#   printed), and with a budík armed its label shows the countdown;
# - "Zobrazit" on the warning's notice, chosen in gnome-shell's own notification (which sends no
#   activation token) while another window covers the dialog and has the focus: the dialog ends on
#   top of the stack with the focus, and the notice stays (resident) until the dialog closes.
#
#     bash tests/desktops/gnome_tray_and_notice.sh TAVENOR [FOLDER]
#
# TAVENOR is a build tree's or an installed tavenor. The session and everything started for the
# check are ended at the end. Exit status 0 when every check holds, 1 when one fails, 77 when the
# session cannot be brought up here.
set -uo pipefail

here=$(cd "$(dirname "$0")/../../scripts/desktops" && pwd)
tavenor=$(readlink -f "${1:?usage: $0 TAVENOR [FOLDER]}")
base=${2:-$(mktemp -d /tmp/tavenor-gnome-check.XXXXXX)}
failed=0

check() { # what, then the command whose success it is
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failed=1; fi
}

GNOME_EXTENSIONS="['unsafe@tavenor-checks']" bash "$here/session.sh" gnome up "$base"
status=$?
[ $status -eq 0 ] || exit $status
trap 'bash "$here/session.sh" down "$base" > /dev/null' EXIT
# shellcheck disable=SC1091
. "$base/env.sh"
export QT_QPA_PLATFORM=wayland

shell_eval() {
  gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval "$1" | sed -e "s/^(true, '\"\?//" -e "s/\"\?')$//"
}
started() { # name, then the command, in the background; "down" ends it
  setsid "${@:2}" > "$base/log/$1.log" 2>&1 < /dev/null &
  echo "$1 $!" >> "$base/pids"
}
wait_until() { # seconds, then the command that must succeed
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -ge $end ] && return 1; sleep 0.05; done
}

# A copy of the build tree's program (its data beside it), so that the check leaves it as it was.
program=$tavenor
if [ -f "$(dirname "$tavenor")/names.dat" ]; then
  mkdir -p "$base/program"
  cp -r "$tavenor" "$(dirname "$tavenor")"/{names.dat,tavenor.png,bmp,glyphs} "$base/program/" 2>/dev/null
  printf 15780518 > "$base/program/Color.dat"
  program=$base/program/tavenor
fi

started tavenor "$program"
wait_until 30 bash -c 'gdbus call --session -d cz.orvelin.Tavenor -o /cz/orvelin/Tavenor -m cz.orvelin.Tavenor1.Status > /dev/null 2>&1'
shell_eval 'Main.overview.hide()' > /dev/null
"$program" --budik 23:59 --zprava "Kontrola" > /dev/null

# The tray comes later: the AppIndicator extension is turned on now.
registered() {
  gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null \
    | grep -q StatusNotifierItem
}
t0=$(date +%s%N)
gsettings set org.gnome.shell enabled-extensions "['unsafe@tavenor-checks', 'ubuntu-appindicators@ubuntu.com']"
check "the icon registered within 2 s of the extension's start" wait_until 2 registered
echo "     registered after $(( ($(date +%s%N) - t0) / 1000000 )) ms"
label() { shell_eval 'Object.keys(Main.panel.statusArea).filter(k => k.startsWith("appindicator-")).map(k => Main.panel.statusArea[k]._indicator.label).join("|")'; }
stacking() { shell_eval 'global.display.sort_windows_by_stacking(global.display.list_all_windows()).map(w => w.title + (w.has_focus() ? "*" : "")).join(" < ")'; }
notices() { shell_eval 'Main.messageTray.getSources().filter(s => s.title == "cz.orvelin.Tavenor").map(s => s.notifications.length).join()'; }
export -f shell_eval label stacking notices
check "the panel shows the countdown as the icon's label" wait_until 5 bash -c 'label | grep -Eq "[0-9]+:[0-9]{2}:[0-9]{2}"'
echo "     label: $(label)"
"$program" --zrusit > /dev/null

# The warning, covered by a window that has the focus; "Zobrazit" in gnome-shell's notification.
"$program" --minutka 45s --upozornit 40s > /dev/null
check "the warning dialog opens" wait_until 15 bash -c 'stacking | grep -q Upozorn' 
started cover weston-fullscreen -w 1280 -h 800
check "a covering window takes the focus" wait_until 10 bash -c 'stacking | grep -q "Fullscreen\*$"' 
echo "     before: $(stacking)"
shell_eval 'let n = Main.messageTray.getSources().find(s => s.title == "cz.orvelin.Tavenor").notifications[0]; n.actions.find(a => a.label == "Zobrazit").callback(); "chosen"' > /dev/null
check "after Zobrazit the dialog is on top with the focus" wait_until 5 bash -c 'stacking | grep -q "Upozorn[^<]*\*$"' 
echo "     after:  $(stacking)"
check "the notice stays until the dialog closes" bash -c '[ "$(notices)" = 1 ]' 
"$program" --zrusit > /dev/null

exit $failed
