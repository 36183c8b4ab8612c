#!/usr/bin/env bash
# Smoke test of Drevolta on a virtual X display:
#   smoke-test.sh <program folder> <data file> <python client folder>
# With settings and a runtime folder of its own, the main program is
# registered and Drevolta started on a copy of the data file (its
# cross-sections weighted fast, so that the input check has nothing to say
# and no box waits for an answer). Its main window must be titled
# "Drevolta - ...<file name>" within 120 s, and a client must then find one
# final depth resolution at least; SIGTERM must end it with exit code 0, its
# Zorvik must end too, and its error output must hold no sanitizer report.
set -euo pipefail

if [ "${1:-}" != "--on-display" ]; then
  bin=${1:?program folder}
  document=${2:?data file}
  client=${3:?python client folder}
  work=$(mktemp -d /tmp/drevolta-smoke.XXXXXX)
  trap 'rm -rf "$work"' EXIT
  export ZORVIK_SETTINGS_DIR="$work/settings"
  export XDG_RUNTIME_DIR="$work/run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  "$bin/zorvik-smoke-defaults"
  "$bin/zorvik" -RegServerPerUser
  "$bin/drevolta" -RegServerPerUser
  sed 's|<zorvik:energyspreadcrosssection>mean<|<zorvik:energyspreadcrosssection>point<|' \
    "$document" >"$work/$(basename "$document")"
  status=0
  # xvfb-run ends its server without waiting for it, and a server still
  # closing removes the socket of a new one on its display. Each smoke test
  # starts its search at a display number of its own: one residue modulo 4
  # per test, plus a random multiple of 4 for runs side by side.
  xvfb-run -a -n $((101 + 4 * (RANDOM % 200))) -s "-screen 0 1280x1024x24" "$0" --on-display "$bin" "$work/$(basename "$document")" \
    "$work" "$client" || status=$?
  exit "$status"
fi

bin=$2
document=$3
work=$4
client=$5
log="$work/drevolta.stderr"
name=$(basename "$document")

QT_XCB_GL_INTEGRATION=none "$bin/drevolta" "$document" 2>"$log" &
pid=$!

fail() {
  echo "smoke test: $*" >&2
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "--- program's error output:" >&2
  cat "$log" >&2
  exit 1
}

# The window's title names the file once it is opened and calculated.
deadline=$((SECONDS + 120))
while :; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
  windows=$(xwininfo -root -tree 2>/dev/null || true)
  if grep -q '"Zorvik":' <<<"$windows"; then
    fail "a message box appeared"
  fi
  if grep -F "\"Drevolta - " <<<"$windows" | grep -qF "$name\":"; then
    break
  fi
  ((SECONDS < deadline)) || fail "no window titled 'Drevolta - ...$name' within 120 s"
  sleep 0.2
done
echo "smoke test: $(grep -F "\"Drevolta - " <<<"$windows" | head -n 1 | sed 's/^ *//')"

# The result window's final depth resolutions, through the program's own class.
count=$(PYTHONPATH="$client" python3 -c '
import zorvik_automation as za
r = za.create("Drevolta.DepthResolutions")
print(r.Count())
') || fail "no answer of Drevolta.DepthResolutions"
[ "$count" -ge 1 ] || fail "no final depth resolution ($count)"
echo "smoke test: $count final depth resolutions"

zorvik=$(ls "$XDG_RUNTIME_DIR/zorvik" | sed -n 's/^Zorvik-\([0-9]*\)\.sock$/\1/p' | head -n 1)
[ -n "$zorvik" ] || fail "no Zorvik serves the program"

kill -TERM "$pid"
deadline=$((SECONDS + 30))
while kill -0 "$pid" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the program did not end within 30 s of SIGTERM"
  sleep 0.1
done
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
deadline=$((SECONDS + 30))
while kill -0 "$zorvik" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "its Zorvik ($zorvik) did not end within 30 s"
  sleep 0.1
done
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer" "$log"; then
  fail "sanitizer report"
fi
echo "smoke test: ended with exit code 0 after SIGTERM, and its Zorvik ended"
