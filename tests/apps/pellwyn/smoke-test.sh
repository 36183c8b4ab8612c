#!/usr/bin/env bash
# Smoke test of the log viewer on a virtual X display:
#   smoke-test.sh <program folder> <data file>
# The simulation writes the calculation log of the data file; the installed
# pellwyn, started on that log with settings and a runtime folder of the
# test's own (the main program registered there), must show its window
# titled "Pellwyn - <log>" within 60 s without a message box (caption
# "Zorvik"); SIGTERM must end it with exit code 0 and no sanitizer report,
# and the Zorvik it claimed must end after it.
set -euo pipefail

if [ "${1:-}" != "--on-display" ]; then
  bin=${1:?program folder}
  document=${2:?data file}
  work=$(mktemp -d /tmp/pellwyn-smoke-XXXXXX)
  trap 'rm -rf "$work"' EXIT
  export ZORVIK_SETTINGS_DIR="$work/settings"
  mkdir -m 0700 "$work/run"
  export XDG_RUNTIME_DIR="$work/run"
  "$bin/zorvik" -RegServerPerUser
  "$bin/pellwyn-smoke-log" "$document" "$work" || { echo "smoke test: no log written" >&2; exit 1; }
  status=0
  # xvfb-run ends its server without waiting for it, and a server still
  # closing removes the socket of a new one on its display. Each smoke test
  # starts its search at a display number of its own: one residue modulo 4
  # per test, plus a random multiple of 4 for runs side by side.
  xvfb-run -a -n $((102 + 4 * (RANDOM % 200))) -s "-screen 0 1280x1024x24" "$0" --on-display "$bin" "$work" || status=$?
  exit "$status"
fi

bin=$2
work=$3
log="$work/Zorvik.log"
stderr="$work/pellwyn.stderr"
export QT_XCB_GL_INTEGRATION=none

QT_QPA_PLATFORM=xcb "$bin/pellwyn" "$log" 2>"$stderr" &
pid=$!

fail() {
  echo "smoke test: $*" >&2
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "--- program's error output:" >&2
  cat "$stderr" >&2
  exit 1
}

# The Zorvik processes serving in the test's runtime folder.
zorvik_pids() {
  local s
  for s in "$XDG_RUNTIME_DIR"/zorvik/*.sock; do
    [ -e "$s" ] || continue
    s=${s##*-}
    echo "${s%.sock}"
  done
}

deadline=$((SECONDS + 60))
title="\"Pellwyn - $log\":"
while :; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
  windows=$(xwininfo -root -tree 2>/dev/null || true)
  grep -q '"Zorvik":' <<<"$windows" && fail "a message box appeared"
  grep -qF "$title" <<<"$windows" && break
  ((SECONDS < deadline)) || fail "no window titled 'Pellwyn - $log' within 60 s"
  sleep 0.2
done
echo "smoke test: $(grep -F "$title" <<<"$windows" | head -n 1 | sed 's/^ *//')"
servers=$(zorvik_pids)
[ -n "$servers" ] || fail "no Zorvik was claimed"

kill -TERM "$pid"
deadline=$((SECONDS + 30))
while kill -0 "$pid" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the program did not end within 30 s of SIGTERM"
  sleep 0.1
done
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer" "$stderr"; then
  fail "sanitizer report"
fi
echo "smoke test: ended with exit code 0 after SIGTERM"
# Released by the viewer, its Zorvik ends on its own.
for s in $servers; do
  deadline=$((SECONDS + 60))
  while kill -0 "$s" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "Zorvik $s did not end after the viewer"
    sleep 0.1
  done
done
echo "smoke test: the claimed Zorvik ended"
