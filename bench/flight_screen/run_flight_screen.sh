#!/usr/bin/env bash
# Runs the flight screen under Xvfb against the simulated plane and the loopback tile server,
# with a private settings folder (consent given, every map server pointed at the tile server).
#   run_flight_screen.sh measure            RUNS (3) turns of: the empty window, then the flight
#                                           screen with a 100,000-point two-hour track in view, each
#                                           dragged and wheeled by the same pointer script for PAN
#                                           (20) s; each run's figures, then min/median/max over
#                                           the runs: frame rates and their ratio, the longest
#                                           frame, frames over 50 ms, the map's CPU per frame
#   run_flight_screen.sh idle               connected to a plain simulated plane and left alone on
#                                           the flight screen: the process's CPU (utime+stime from
#                                           /proc) over IDLE (60) s, after SETTLE (20) s, with
#                                           IDLE_TRACK (0) points in the flown track; then the
#                                           same for an empty window whose label changes 5 times
#                                           a second (the floor of this machine's stack)
#   run_flight_screen.sh shots LOCALE [DIR] one screenshot per arrangement (top, left, right)
#                                           for LOCALE (en_US or zh_CN), the plane switching to
#                                           AUTO part way
#   run_flight_screen.sh start [LOCALE]     start-to-first-paint only: one run with empty caches
#                                           (a first start), then RUNS (7) runs with the caches it
#                                           left (an ordinary start); each figure, the median of
#                                           the ordinary starts and the load average; alongside,
#                                           the same for a window with one label (the floor of
#                                           this machine's Qt Quick stack), run in turn with them
# Environment: DISPLAY_NUM (55), SIM_PORT (11500), TILE_PORT (11501), BUILD (build/default), RUNS (7 for
# start, 3 for measure), PAN (20), IDLE (60), SETTLE (20), IDLE_TRACK (0).
set -euo pipefail
cd "$(dirname "$0")/../.."
mode="${1:-measure}"
locale="${2:-en_US}"
shotdir="${3:-/tmp/flight-screen-shots}"
display="${DISPLAY_NUM:-55}"
simPort="${SIM_PORT:-11500}"
tilePort="${TILE_PORT:-11501}"
bin="${BUILD:-build/default}/bin"

work="$(mktemp -d /tmp/flight-screen.XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if ! xdpyinfo -display ":$display" >/dev/null 2>&1; then
  Xvfb ":$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do xdpyinfo -display ":$display" >/dev/null 2>&1 && break; sleep 0.1; done
fi
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"

"$bin/skyvane-tile-server" --port "$tilePort" >/dev/null 2>&1 &
pids+=($!)

# settings ARRANGEMENT: top | left | right
settings() {
  local vertical=false left=true
  case "$1" in left) vertical=true ;; right) vertical=true; left=false ;; esac
  local dir="$XDG_CONFIG_HOME/Skyvane"
  mkdir -p "$dir"
  cat >"$dir/skyvane.ini" <<EOF
[General]
privacy_is_agreed=true
isVerticalStatusBar=$vertical
isStatusBarOnLeft=$left
map_wmts_url=http://127.0.0.1:$tilePort
map_street_url=http://127.0.0.1:$tilePort
map_street_mirror_url=http://127.0.0.1:$tilePort
map_topo_url=http://127.0.0.1:$tilePort
EOF
}

# A fresh simulated plane: armed, a 12-item mission, AUTO (mode 10) after the given ms.
sim() {
  "$bin/skyvane-sim" --tcp "$simPort" --armed --mission 12 --mode-after "$1:10" >/dev/null 2>&1 &
  simPid=$!
  pids+=($simPid)
  sleep 0.5
}

case "$mode" in
measure)
  settings top
  pan="${PAN:-20}"
  results="$work/results"
  : >"$results"
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  for run in $(seq "${RUNS:-3}"); do
    "$bin/empty_window_start" --pan "$pan" 2>/dev/null | sed -n 's/^RESULT /RESULT empty /p' | tee -a "$results"
    sim 25000
    LANG=en_US.UTF-8 "$bin/flight_screen_perf" --connect "127.0.0.1:$simPort" --track 100000 --pan "$pan" \
      --quit-after $((pan + 120)) 2>"$work/stderr.log" | tee "$work/run.log" | grep -v '^RESULT' || true
    if grep -q '^RESULT' "$work/run.log"; then
      grep '^RESULT' "$work/run.log" | sed 's/^RESULT /RESULT app /' | tee -a "$results"
    else
      echo "run $run: the flight screen gave no figures"
      tail -20 "$work/stderr.log"
    fi
    kill "$simPid" 2>/dev/null || true
    wait "$simPid" 2>/dev/null || true
    echo "run $run done; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  done
  # key=value fields of the RESULT lines -> min/median/max over the runs.
  summary() { # WHO KEY
    grep "^RESULT $1 " "$results" | tr ' ' '\n' | sed -n "s/^$2=//p" | sort -g |
      awk '{v[NR]=$1} END {if (NR) printf "min %s median %s max %s (%d runs)", v[1], v[int((NR+1)/2)], v[NR], NR}'
  }
  ratios=$(paste <(grep '^RESULT app ' "$results" | tr ' ' '\n' | sed -n 's/^fps=//p') \
    <(grep '^RESULT empty ' "$results" | tr ' ' '\n' | sed -n 's/^fps=//p') |
    awk '{printf "%.2f\n", $1 / $2}' | sort -g |
    awk '{v[NR]=$1} END {if (NR) printf "min %s median %s max %s", v[1], v[int((NR+1)/2)], v[NR]}')
  echo "== over ${RUNS:-3} runs of $pan s"
  echo "empty window frames per s:       $(summary empty fps)"
  echo "flight screen frames per s:      $(summary app fps)"
  echo "flight screen / empty window:    $ratios"
  echo "empty window longest frame ms:   $(summary empty max_ms)"
  echo "flight screen longest frame ms:  $(summary app max_ms)"
  echo "flight screen frames over 50 ms: $(summary app over50)"
  echo "flight screen item sync CPU ms per frame p50: $(summary app sync_p50); p99: $(summary app sync_p99)"
  echo "empty window item sync CPU ms per frame p50:  $(summary empty sync_p50); p99: $(summary empty sync_p99)"
  echo "map CPU ms per frame p50: $(summary app map_p50); p99: $(summary app map_p99)"
  echo "flight screen process CPU % while panned: $(summary app cpu_pct)"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  ;;
idle)
  settings top
  "$bin/skyvane-sim" --tcp "$simPort" >/dev/null 2>&1 &
  simPid=$!
  pids+=($simPid)
  sleep 0.5
  LANG=en_US.UTF-8 "$bin/flight_screen_perf" --connect "127.0.0.1:$simPort" --track "${IDLE_TRACK:-0}" \
    --quit-after $((${SETTLE:-20} + ${IDLE:-60} + 60)) >"$work/idle.log" 2>"$work/stderr.log" &
  app=$!
  pids+=($app)
  for _ in $(seq 600); do grep -q '^start to first painted' "$work/idle.log" && break; sleep 0.1; done
  sleep "${SETTLE:-20}"
  ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
  t0=$(ticks)
  s0=$(date +%s.%N)
  sleep "${IDLE:-60}"
  t1=$(ticks)
  s1=$(date +%s.%N)
  hz=$(getconf CLK_TCK)
  awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v hz="$hz" 'BEGIN {
    printf "idle on the flight screen, connected: %.2f s CPU over %.1f s = %.1f %% of one core\n",
      (t1 - t0) / hz, s1 - s0, 100 * (t1 - t0) / hz / (s1 - s0) }'
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  # The floor on the same stack: a window whose one label changes as often as the values do.
  "$bin/empty_window_start" --idle "${IDLE:-60}" 2>/dev/null | sed -n 's/.*cpu_pct=\(.*\)/empty window, a label changing 5 times a second: \1 % of one core/p'
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  ;;
start)
  settings top
  firstPaint() {
    LANG="$locale.UTF-8" "$bin/flight_screen_perf" --first-paint-only --quit-after 30 2>/dev/null |
      sed -n 's/^start to first painted flight screen: \([0-9]*\) ms$/\1/p'
  }
  floor() {
    "$bin/empty_window_start" 2>/dev/null | sed -n 's/^start to first painted empty window: \([0-9]*\) ms$/\1/p'
  }
  median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "first start (empty caches): $(firstPaint) ms; empty window: $(floor) ms"
  figures=()
  floors=()
  for _ in $(seq "${RUNS:-7}"); do
    figures+=("$(firstPaint)")
    floors+=("$(floor)")
  done
  echo "flight screen, ordinary starts: ${figures[*]} ms, median $(median "${figures[@]}") ms"
  echo "empty window, same turns:       ${floors[*]} ms, median $(median "${floors[@]}") ms"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  ;;
shots)
  mkdir -p "$shotdir"
  for arrangement in top left right; do
    settings "$arrangement"
    sim 12000
    LANG="$locale.UTF-8" "$bin/flight_screen_perf" --connect "127.0.0.1:$simPort" --track 0 --quit-after 40 \
      >/dev/null 2>"$work/stderr-$arrangement.log" &
    app=$!
    pids+=($app)
    sleep 9
    import -display ":$display" -window root "$shotdir/$locale-$arrangement-1.png"
    sleep 16
    import -display ":$display" -window root "$shotdir/$locale-$arrangement-2-auto.png"
    kill "$app" "$simPid" 2>/dev/null || true
    wait "$app" "$simPid" 2>/dev/null || true
    sleep 0.5
  done
  echo "screenshots in $shotdir"
  ;;
*)
  echo "usage: $0 measure | idle | shots LOCALE [DIR] | start [LOCALE]" >&2
  exit 2
  ;;
esac
