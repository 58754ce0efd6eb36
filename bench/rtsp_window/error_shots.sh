#!/usr/bin/env bash
# Screenshots of the RTSP window's three error states (camera unreachable, stream not found,
# stream ended) in the real application under Xvfb, against the loopback RTSP server:
#   bench/rtsp_window/error_shots.sh LOCALE WIDTHxHEIGHT [DIR]
# Environment: DISPLAY_NUM (43), BUILD (build/default).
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

# shot NAME URL [SECONDS before the shot] [COMMAND run after the window has opened]
shot() {
  local name="$1" url="$2" wait="${3:-8}" during="${4:-}"
  "$bin/skyvane-app-look" --language "$locale" --rtsp "$url" --quit-after $(((wait + 3) * 1000)) >/dev/null 2>&1 &
  local app=$!
  if [ -n "$during" ]; then sleep 6; eval "$during"; fi
  sleep "$wait"
  import -window root "$dir/$name-$locale-$size.png"
  wait "$app" || true
  echo "$dir/$name-$locale-$size.png"
}

shot unreachable "rtsp://127.0.0.1:$(free_port)/camera"

port="$(free_port)"
"$bin/skyvane-rtsp-server" --port "$port" --size 640x360 >/dev/null 2>&1 &
server=$!
pids+=($server)
sleep 1
shot not-found "rtsp://127.0.0.1:$port/no-such-stream"
# Stopped while the window plays (killed 6 s after the window opened).
shot ended "rtsp://127.0.0.1:$port/test" 6 "kill $server"
