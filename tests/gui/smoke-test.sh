#!/usr/bin/env bash
# Smoke test of the windowed program on a virtual X display:
#   smoke-test.sh <program folder> <data file>
# The program is started on the data file with settings of its own; its main
# window must appear titled "ZORVIK - ...<file name>" within 60 s, SIGTERM
# must end it with exit code 0 within 30 s (the sanitizer build's leak check
# at the exit symbolizes the suppressed system leaks, which takes seconds on
# a loaded machine), and its error output must hold
# no sanitizer report. A message box (caption "Zorvik") fails the test at
# once: nobody is there to answer it.
set -euo pipefail

if [ "${1:-}" != "--on-display" ]; then
  bin=${1:?program folder}
  document=${2:?data file}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export ZORVIK_SETTINGS_DIR="$work/settings"
  # The default files of the program folder, so that no first-start box comes.
  "$bin/zorvik-smoke-defaults"
  status=0
  # xvfb-run ends its server without waiting for it, and a server still
  # closing removes the socket of a new one on its display. Each smoke test
  # starts its search at a display number of its own: one residue modulo 4
  # per test, plus a random multiple of 4 for runs side by side.
  xvfb-run -a -n $((100 + 4 * (RANDOM % 200))) -s "-screen 0 1280x1024x24" "$0" --on-display "$bin" "$document" "$work" || status=$?
  exit "$status"
fi

bin=$2
document=$3
work=$4
log="$work/zorvik.stderr"
name=$(basename "$document")

# The chart draws without OpenGL; the virtual display's GL driver is not loaded,
# since the sanitizer cannot name the allocations it keeps after it is unloaded.
QT_XCB_GL_INTEGRATION=none "$bin/zorvik" "$document" 2>"$log" &
pid=$!

fail() {
  echo "smoke test: $*" >&2
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "--- program's error output:" >&2
  cat "$log" >&2
  exit 1
}

# Waits (polling the display) for the main window, failing at once on a box.
deadline=$((SECONDS + 60))
while :; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
  windows=$(xwininfo -root -tree 2>/dev/null || true)
  if grep -q '"Zorvik":' <<<"$windows"; then
    fail "a message box appeared"
  fi
  if grep -qF "\"ZORVIK - " <<<"$windows" && grep -F "\"ZORVIK - " <<<"$windows" | grep -qF "$name\":"; then
    break
  fi
  ((SECONDS < deadline)) || fail "no window titled 'ZORVIK - ...$name' within 60 s"
  sleep 0.2
done
echo "smoke test: $(grep -F "\"ZORVIK - " <<<"$windows" | head -n 1 | sed 's/^ *//')"

kill -TERM "$pid"
deadline=$((SECONDS + 30))
while kill -0 "$pid" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the program did not end within 30 s of SIGTERM"
  sleep 0.1
done
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer" "$log"; then
  fail "sanitizer report"
fi
echo "smoke test: ended with exit code 0 after SIGTERM"
