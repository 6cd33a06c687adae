#!/usr/bin/env bash
# Brings a real desktop session up headless, for checking Tavenor against what the desktop itself
# does (the mocks in tests/support/mocks behave as these were seen to), and ends it again.
#
#     scripts/desktops/session.sh gnome|kde|xfce up FOLDER
#     scripts/desktops/session.sh down FOLDER
#
# "up" installs the desktop's Debian packages that the machine lacks, then starts, each in a
# process group of its own and each waited for until it answers a call of its own interface:
# - a private system bus with python3-dbusmock's logind (seat0, user root, session c1, active) and
#   upower, and for GNOME a small mock of the display manager (without one gnome-shell makes no
#   screen shield); a session bus of the session's own;
# - gnome: gnome-session --builtin with Debian's GNOME session less the parts that need X or that
#   end at once without hardware (XSettings, UsbProtection), its shell being
#   gnome-shell --headless --virtual-monitor on Wayland (no Xwayland). A tiny extension turns the
#   shell's unsafe mode on, so that org.gnome.Shell.Eval answers checks. GNOME_EXTENSIONS (a
#   gsettings list) replaces the enabled extensions, e.g.
#   "['unsafe@tavenor-checks', 'ubuntu-appindicators@ubuntu.com']";
# - kde: kwin_wayland --virtual, kded5, plasmashell and PowerDevil (org_kde_powerdevil);
# - xfce: Xvfb, xfce4-session (xfwm4, and xfce4-power-manager from its autostart entry).
# SESSION_PACKAGES=installed installs nothing: with a package missing, "up" ends with status 77.
# FOLDER (made if missing) then holds env.sh (the session's environment, to be sourced: buses,
# display, XDG folders, home), log/ with each part's output, and pids (what "down" ends). The
# session runs until "down", which ends every group that "up" started, the last first.
#
# Without systemd or a real logind on the machine: the sessions run as root, in the one session
# that the mocked logind has. A program started from this environment is like one started from a
# terminal: it has no app-…-scope, so the desktop knows it only by what it says itself.
set -euo pipefail

usage() {
  echo "usage: $0 gnome|kde|xfce up FOLDER | $0 down FOLDER" >&2
  exit 2
}

# How long any part may take to answer on a loaded machine; each wait ends as soon as it answers.
answer_bound=90

say() { echo "session: $*" >&2; }

# The Debian packages of each desktop, beyond what scripts/install-deps.sh installs.
packages_gnome=(gnome-shell gnome-session gjs dconf-gsettings-backend xdg-desktop-portal xdg-desktop-portal-gtk
  gnome-shell-extension-appindicator)
packages_kde=(kwin-wayland plasma-workspace plasma-workspace-wayland plasma-desktop powerdevil qtwayland5 kded5)
packages_xfce=(xfce4-session xfce4-power-manager xfwm4 xvfb)
packages_common=(dbus-daemon python3-dbusmock libglib2.0-bin)

install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # A test run installs nothing: it is skipped where scripts/install-deps.sh has not installed the
  # desktop.
  if [ "${SESSION_PACKAGES:-}" = installed ]; then
    say "not installed: ${missing[*]}"
    exit 77
  fi
  say "installing ${missing[*]}"
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  # A machine whose package lists were never read knows no candidate.
  if apt-cache policy "${missing[0]}" 2>/dev/null | grep -q 'Candidate: (none)' \
      || [ -z "$(apt-cache policy "${missing[0]}" 2>/dev/null)" ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >&2
}

# Starts a command in a process group of its own, its output in log/NAME.log, and notes the group
# in the pids file.
start() {
  local name=$1; shift
  setsid "$@" > "$base/log/$name.log" 2>&1 < /dev/null &
  echo "$name $!" >> "$base/pids"
}

# Asks until the command succeeds (a call that the part answers); fails with the part's log when
# the bound is reached.
wait_answer() {
  local what=$1 log=$2; shift 2
  local end=$((SECONDS + answer_bound))
  until "$@" > /dev/null 2>&1; do
    if [ $SECONDS -ge $end ]; then
      say "no answer from $what after $answer_bound s"
      [ -z "$log" ] || { echo "--- $log ---" >&2; tail -n 40 "$base/log/$log.log" >&2 || true; }
      exit 1
    fi
    sleep 0.1
  done
}

system_call() { gdbus call --address "$system_address" "$@"; }
session_call() { gdbus call --session "$@"; }

start_buses() {
  # The "system" bus is a bus of the session's own: the mocks on it answer for logind and upower.
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  system_address=$(sed -n 1p <<< "$out")
  echo "system-bus $(sed -n 2p <<< "$out")" >> "$base/pids"
  export DBUS_SYSTEM_BUS_ADDRESS=$system_address
  start logind /usr/bin/python3 -m dbusmock --system --template logind
  start upower /usr/bin/python3 -m dbusmock --system --template upower
  wait_answer "the logind mock" logind system_call -d org.freedesktop.login1 -o /org/freedesktop/login1 \
    -m org.freedesktop.login1.Manager.ListSessions
  wait_answer "the upower mock" upower system_call -d org.freedesktop.UPower -o /org/freedesktop/UPower \
    -m org.freedesktop.UPower.EnumerateDevices
  local mock=(-d org.freedesktop.login1 -o /org/freedesktop/login1 -m org.freedesktop.DBus.Mock)
  system_call "${mock[@]}.AddSeat" seat0 > /dev/null
  system_call "${mock[@]}.AddUser" 0 root true > /dev/null
  system_call "${mock[@]}.AddSession" c1 seat0 0 root true > /dev/null
  system_call -d org.freedesktop.UPower -o /org/freedesktop/UPower -m org.freedesktop.DBus.Mock.AddAC \
    mock_AC 'Mock AC' > /dev/null
}

write_environment() {
  local desktop=$1
  {
    echo "export HOME=$base/home XDG_RUNTIME_DIR=$base/run"
    echo "export XDG_CONFIG_HOME=$base/home/.config XDG_DATA_HOME=$base/home/.local/share XDG_CACHE_HOME=$base/home/.cache"
    echo "export DBUS_SYSTEM_BUS_ADDRESS=$system_address"
    echo "export XDG_SESSION_ID=c1 XDG_SEAT=seat0 XDG_SESSION_CLASS=user"
    echo "export LANG=C.UTF-8 TZ=Europe/Prague"
    echo "unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER XAUTHORITY"
    case $desktop in
      gnome) echo "export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome DESKTOP_SESSION=gnome" ;;
      kde) echo "export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=KDE DESKTOP_SESSION=plasmawayland"
           echo "export KDE_FULL_SESSION=true KDE_SESSION_VERSION=5" ;;
      xfce) echo "export XDG_CURRENT_DESKTOP=XFCE XDG_SESSION_TYPE=x11 XDG_SESSION_DESKTOP=xfce DESKTOP_SESSION=xfce" ;;
    esac
  } > "$base/env.sh"
  # shellcheck disable=SC1091
  . "$base/env.sh"
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  echo "session-bus $(sed -n 2p <<< "$out")" >> "$base/pids"
  echo "export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<< "$out")" >> "$base/env.sh"
  # shellcheck disable=SC1091
  . "$base/env.sh"
}

up_gnome() {
  start gdm-mock /usr/bin/python3 -m dbusmock --system org.gnome.DisplayManager /org/gnome/DisplayManager/Manager \
    org.gnome.DisplayManager.Manager
  local gdm=(-d org.gnome.DisplayManager -o /org/gnome/DisplayManager/Manager)
  wait_answer "the display manager's mock" gdm-mock system_call "${gdm[@]}" -m org.freedesktop.DBus.Introspectable.Introspect
  system_call "${gdm[@]}" -m org.freedesktop.DBus.Mock.AddProperty org.gnome.DisplayManager.Manager Version "<'43.0'>" > /dev/null
  system_call "${gdm[@]}" -m org.freedesktop.DBus.Mock.AddMethod org.gnome.DisplayManager.Manager RegisterSession \
    'a{sv}' '' '' > /dev/null
  write_environment gnome
  local display=tavenor-gnome-0
  echo "export WAYLAND_DISPLAY=$display" >> "$base/env.sh"
  local shell=(/usr/bin/gnome-shell --headless --no-x11 --wayland-display=$display --virtual-monitor 1280x800)

  local extension=$XDG_DATA_HOME/gnome-shell/extensions/unsafe@tavenor-checks
  mkdir -p "$extension"
  cat > "$extension/metadata.json" <<'JSON'
{"uuid": "unsafe@tavenor-checks", "name": "unsafe mode", "description": "Opens Eval to checks", "shell-version": ["43"]}
JSON
  cat > "$extension/extension.js" <<'JS'
function init() {}
function enable() { global.context.unsafe_mode = true; }
function disable() {}
JS
  gsettings set org.gnome.shell enabled-extensions "${GNOME_EXTENSIONS:-['unsafe@tavenor-checks']}"
  gsettings set org.gnome.shell welcome-dialog-last-shown-version '99'
  gsettings set org.gnome.desktop.screensaver lock-enabled false
  gsettings set org.gnome.desktop.session idle-delay 0

  # gnome-session starts the shell by its desktop entry: ours runs it headless.
  mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME/gnome-session/sessions"
  sed -e "s|^Exec=.*|Exec=${shell[*]}|" /usr/share/applications/org.gnome.Shell.desktop \
    > "$XDG_DATA_HOME/applications/org.gnome.Shell.desktop"
  local required
  required=$(sed -n 's/^RequiredComponents=//p' /usr/share/gnome-session/sessions/gnome.session | tr ';' '\n' \
    | grep -v -e UsbProtection -e XSettings | grep . | tr '\n' ';')
  printf '[GNOME Session]\nName=GNOME (headless)\nRequiredComponents=%s\n' "$required" \
    > "$XDG_CONFIG_HOME/gnome-session/sessions/tavenor-headless.session"
  cd "$HOME"
  start gnome-session gnome-session --builtin --session=tavenor-headless
  wait_answer "gnome-shell" gnome-session session_call -d org.gnome.Shell -o /org/gnome/Shell \
    -m org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion
  wait_answer "gnome-session's running phase" gnome-session \
    bash -c 'gdbus call --session -d org.gnome.SessionManager -o /org/gnome/SessionManager \
      -m org.gnome.SessionManager.IsSessionRunning | grep -q true'
}

up_kde() {
  write_environment kde
  local display=tavenor-kde-0
  echo "export WAYLAND_DISPLAY=$display" >> "$base/env.sh"
  # The installed kwin_wayland carries the file capability cap_sys_resource, which a container's
  # bounding set may lack: exec then fails with EPERM. A copy carries no capability.
  cp /usr/bin/kwin_wayland "$base/kwin_wayland"
  kbuildsycoca5 > "$base/log/sycoca.log" 2>&1 || true
  cd "$HOME"
  start kwin "$base/kwin_wayland" --virtual --socket "$display" --width 1280 --height 800
  wait_answer "kwin" kwin session_call -d org.kde.KWin -o /KWin -m org.freedesktop.DBus.Properties.Get \
    org.kde.KWin showingDesktop
  WAYLAND_DISPLAY=$display start kded5 kded5
  wait_answer "kded5" kded5 session_call -d org.kde.kded5 -o /kded -m org.kde.kded5.loadedModules
  WAYLAND_DISPLAY=$display start plasmashell plasmashell
  WAYLAND_DISPLAY=$display start powerdevil /usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil
  wait_answer "PowerDevil" powerdevil session_call -d org.freedesktop.PowerManagement \
    -o /org/freedesktop/PowerManagement/Inhibit -m org.freedesktop.PowerManagement.Inhibit.HasInhibit
  wait_answer "plasmashell" plasmashell session_call -d org.kde.plasmashell -o /PlasmaShell \
    -m org.freedesktop.DBus.Properties.Get org.kde.PlasmaShell editMode
}

up_xfce() {
  write_environment xfce
  # Xvfb says its display number on the descriptor once it takes connections.
  setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp +extension DPMS 3> "$base/display" > "$base/log/xvfb.log" 2>&1 < /dev/null &
  echo "xvfb $!" >> "$base/pids"
  wait_answer "Xvfb" xvfb grep -q . "$base/display"
  echo "export DISPLAY=:$(head -n 1 "$base/display")" >> "$base/env.sh"
  # shellcheck disable=SC1091
  . "$base/env.sh"
  cd "$HOME"
  start xfce4-session xfce4-session
  wait_answer "xfce4-session" xfce4-session session_call -d org.xfce.SessionManager -o /org/xfce/SessionManager \
    -m org.xfce.Session.Manager.GetState
  wait_answer "xfce4-power-manager" xfce4-session session_call -d org.freedesktop.PowerManagement \
    -o /org/freedesktop/PowerManagement/Inhibit -m org.freedesktop.PowerManagement.Inhibit.HasInhibit
}

alive() { [ -e "/proc/$1" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null; }
group_alive() { pgrep -g "$1" > /dev/null 2>&1; }

down() {
  [ -f "$base/pids" ] || return 0
  local name pid
  # Each part is the leader of its group; its group holds what it started (gnome-session's and the
  # buses' children), ended with it.
  while read -r name pid; do
    if group_alive "$pid"; then kill -TERM -- "-$pid" 2> /dev/null && say "ended $name ($pid)"; fi
  done < <(tac "$base/pids")
  local end=$((SECONDS + 10))
  while read -r name pid; do
    while group_alive "$pid" && [ $SECONDS -lt $end ]; do sleep 0.1; done
    if group_alive "$pid"; then kill -KILL -- "-$pid" 2> /dev/null && say "killed $name ($pid)"; fi
  done < <(tac "$base/pids")
  : > "$base/pids"
}

[ $# -ge 2 ] || usage
if [ "$1" = down ]; then
  base=$(realpath -m "$2")
  down
  exit 0
fi
desktop=$1
[ "${2:-}" = up ] && [ $# -eq 3 ] || usage
case $desktop in gnome | kde | xfce) ;; *) usage ;; esac
base=$(realpath -m "$3")
packages_var="packages_$desktop[@]"
install_packages "${packages_common[@]}" "${!packages_var}"

mkdir -p "$base/home" "$base/run" "$base/log"
chmod 700 "$base/run"
: >> "$base/pids"
# Whatever fails on the way up ends what was started so far.
trap 'status=$?; [ $status -eq 0 ] || down; exit $status' EXIT
started=$SECONDS
start_buses
"up_$desktop"
say "$desktop is up after $((SECONDS - started)) s; . $base/env.sh for its environment"
