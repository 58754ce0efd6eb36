#!/usr/bin/env bash
# By-hand check of the real speech engine: starts a private PulseAudio server with a null sink in
# a temporary folder, records the sink's monitor while skyvane-speech-check speaks two English
# and two Chinese texts, and measures the recording. Everything it starts it stops again by PID.
#   scripts/check-speech.sh [build-dir]      (default build/default; exit 77 = cannot run here)
# SKYVANE_SPEECH_ENGINES chooses the engine (default here: speechd, the one with Chinese voices).
set -uo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/default}/bin/skyvane-speech-check"
for tool in pulseaudio pactl parec python3; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is not installed"; exit 77; }
done
[ -x "$bin" ] || { echo "missing $bin: build the target skyvane-speech-check first"; exit 1; }

work="$(mktemp -d /tmp/skyvane-speech-XXXXXX)"
export HOME="$work" XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
pa=""; rec=""
cleanup() {
  [ -n "$rec" ] && kill "$rec" 2>/dev/null
  # The speech-dispatcher daemon the engine spawned ignores SIGTERM; it lives in our folder.
  for f in "$XDG_RUNTIME_DIR"/speech-dispatcher/pid/*; do
    [ -f "$f" ] && kill -9 "$(cat "$f")" 2>/dev/null
  done
  [ -n "$pa" ] && kill "$pa" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
  -L "module-null-sink sink_name=skyvane_null" \
  -L "module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1" >"$work/pulse.log" 2>&1 &
pa=$!
export PULSE_SERVER="unix:$work/pulse.sock"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then
  echo "skip: the private PulseAudio server did not start:"; tail -5 "$work/pulse.log"; exit 77
fi
echo "PulseAudio sink: $(pactl list short sinks | head -1)"

parec -d skyvane_null.monitor --file-format=wav "$work/speech.wav" &
rec=$!
SKYVANE_SPEECH_ENGINES="${SKYVANE_SPEECH_ENGINES:-speechd}" "$bin"
rc=$?
sleep 0.5
kill "$rec" 2>/dev/null; wait "$rec" 2>/dev/null; rec=""

python3 - "$work/speech.wav" <<'PY'
import math, struct, sys, wave
w = wave.open(sys.argv[1]); rate = w.getframerate(); ch = w.getnchannels()
frames = w.readframes(w.getnframes())
s = struct.unpack('<%dh' % (len(frames) // 2), frames)
win = rate // 20 * ch
loud = sum(1 for i in range(0, len(s) - win + 1, win)
           if math.sqrt(sum(x * x for x in s[i:i + win]) / win) > 32768 * 10 ** (-50 / 20))
rms = math.sqrt(sum(x * x for x in s) / max(1, len(s)))
peak = max((abs(x) for x in s), default=0)
db = lambda v: 20 * math.log10(v / 32768) if v > 0 else float('-inf')
print(f"recording: {len(s) / ch / rate:.2f} s, RMS {db(rms):.1f} dBFS, peak {db(peak):.1f} dBFS, "
      f"non-silent {loud * 0.05:.2f} s (50 ms windows above -50 dBFS)")
sys.exit(0 if loud * 0.05 >= 0.5 else 4)
PY
audio=$?
echo "engine exit $rc, recording check exit $audio (recording kept in $work/speech.wav)"
[ "$rc" -eq 0 ] && [ "$audio" -eq 0 ]
