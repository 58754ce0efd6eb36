#!/usr/bin/env bash
# Screenshots of the RTSP window's three error states (camera unreachable, stream not found,
# stream ended) in the real application under Xvfb, against the loopback RTSP server:
#   bench/rtsp_window/error_shots.sh LOCALE WIDTHxHEIGHT [DIR]
# Environment: DISPLAY_NUM (43), BUILD (build/default), SHOTS ("unreachable not-found ended"),
# PLAY_S (20: seconds the stream plays before its server is stopped; a busy machine is slow to start it).
set -euo pipefail
cd "$(dirname "$0")/../.."
locale="${1:-en_US}"
size="${2:-1600x1000}"
dir="${3:-/tmp/rtsp-error-shots}"
display="${DISPLAY_NUM:-43}"
bin="${BUILD:-build/default}/bin"
mkdir -p "$dir"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo -display ":$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=":$display"

# A free port with nothing listening on it.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# shot NAME URL [COMMAND run PLAY_S s after the window opened]: the screen 3 s after the window has
# logged its error (the application is slow to draw on a busy machine).
shot() {
  local name="$1" url="$2" during="${3:-}" log="$dir/app-look.log"
  "$bin/skyvane-app-look" --language "$locale" --rtsp "$url" >"$log" 2>&1 &
  local app=$!
  # The flight screen is up and the window opened on it: fill the screen with the application.
  for _ in $(seq 900); do grep -q "skyvane-app-look: at" "$log" && break; sleep 0.1; done
  local win
  win="$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -1 || true)"
  if [ -n "$win" ]; then xdotool windowmove "$win" 0 0 windowsize "$win" "${size%x*}" "${size#*x}"; fi
  if [ -n "$during" ]; then sleep "${PLAY_S:-20}"; eval "$during"; fi
  for _ in $(seq 300); do grep -q "Video player: " "$log" && break; sleep 0.1; done
  sleep 3
  import -window root "$dir/$name-$locale-$size.png"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  echo "$dir/$name-$locale-$size.png"
}

shots="${SHOTS:-unreachable not-found ended}"
want() { [[ " $shots " == *" $1 "* ]]; }

if want unreachable; then shot unreachable "rtsp://127.0.0.1:$(free_port)/camera"; fi

port="$(free_port)"
"$bin/skyvane-rtsp-server" --port "$port" --size 640x360 >/dev/null 2>&1 &
server=$!
pids+=($server)
sleep 1
if want not-found; then shot not-found "rtsp://127.0.0.1:$port/no-such-stream"; fi
# Stopped while the window plays.
if want ended; then shot ended "rtsp://127.0.0.1:$port/test" "kill $server"; fi
