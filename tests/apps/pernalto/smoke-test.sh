#!/usr/bin/env bash
# Smoke test of the Mott calculator on a virtual X display:
#   smoke-test.sh <program folder>
# 1. The main program's start command (through pernalto-smoke-start) starts
#    the installed Pernalto/pernalto; its window "Pernalto" must appear within
#    60 s, running in the user's cross-section folder; SIGTERM ends it.
# 2. Started directly, the program must end with exit code 0 after SIGTERM
#    and leave no sanitizer report.
set -euo pipefail

if [ "${1:-}" != "--on-display" ]; then
  bin=${1:?program folder}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export ZORVIK_SETTINGS_DIR="$work/settings"
  status=0
  # xvfb-run ends its server without waiting for it, and a server still
  # closing removes the socket of a new one on its display. Each smoke test
  # starts its search at a display number of its own: one residue modulo 4
  # per test, plus a random multiple of 4 for runs side by side.
  xvfb-run -a -n $((103 + 4 * (RANDOM % 200))) -s "-screen 0 1280x1024x24" "$0" --on-display "$bin" "$work" || status=$?
  exit "$status"
fi

bin=$2
work=$3
export QT_XCB_GL_INTEGRATION=none

fail() {
  echo "smoke test: $*" >&2
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null || true
  [ -f "$work/pernalto.stderr" ] && { echo "--- program's error output:" >&2; cat "$work/pernalto.stderr" >&2; }
  exit 1
}

# The window's id once a window titled "Pernalto" is mapped.
wait_for_window() {
  local deadline=$((SECONDS + 60)) line
  while :; do
    line=$(xwininfo -root -tree 2>/dev/null | grep -F '"Pernalto":' | head -n 1 || true)
    if [ -n "$line" ]; then
      awk '{print $1}' <<<"$line"
      return 0
    fi
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

wait_gone() {
  local deadline=$((SECONDS + 30))
  while kill -0 "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# 1. Started by the main program's command.
"$bin/pernalto-smoke-start" >"$work/start.out" || fail "the start command failed: $(cat "$work/start.out")"
program=$(sed -n 1p "$work/start.out")
folder=$(sed -n 2p "$work/start.out")
[ "$program" = "$bin/Pernalto/pernalto" ] || fail "started '$program', not the installed program"
window=$(wait_for_window) || fail "no window titled 'Pernalto' within 60 s"
pid=$(xprop -id "$window" _NET_WM_PID | awk '{print $NF}')
[[ "$pid" =~ ^[0-9]+$ ]] || fail "the window names no process"
[ "$(readlink -f "/proc/$pid/exe")" = "$(readlink -f "$program")" ] || fail "the window belongs to another program"
[ "$(readlink -f "/proc/$pid/cwd")" = "$(readlink -f "$folder")" ] || fail "working folder $(readlink -f "/proc/$pid/cwd"), not $folder"
echo "smoke test: window $window of process $pid in $folder"
kill -TERM "$pid"
wait_gone "$pid" || fail "the program did not end within 30 s of SIGTERM"
pid=""

# 2. Started directly: the exit code after SIGTERM.
(cd "$folder" && exec "$bin/Pernalto/pernalto") 2>"$work/pernalto.stderr" &
pid=$!
wait_for_window >/dev/null || fail "no window titled 'Pernalto' within 60 s (direct start)"
kill -TERM "$pid"
wait_gone "$pid" || fail "the program did not end within 30 s of SIGTERM (direct start)"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer" "$work/pernalto.stderr"; then
  fail "sanitizer report"
fi
echo "smoke test: ended with exit code 0 after SIGTERM"
