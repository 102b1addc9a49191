#!/usr/bin/env bash
# Where the client's memory goes in the demo world: the test shard playing the demo world on
# loopback (as bench/idle_window.sh serves it), the client headless in the village at 800 x 600, or
# with --window in a real window on a virtual X server with software GL. After a settling time it
# prints the resident memory (VmRSS), its parts from /proc/PID/smaps_rollup (anonymous and
# file-backed), and the mappings that hold the most, largest first.
#
#   bench/memory.sh BUILD_DIR [--window] [SETTLE_SECONDS]
#
# BUILD_DIR holds src/zq, testkit/zq-testshard and testkit/zq-datagen.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
window=0
if [ "${1:-}" = "--window" ]; then window=1; shift; fi
settle=${1:-8}

source "$(dirname "$0")/demo_world.sh"
demo_world_begin memory
demo_world_shard

args=(--data "$work/demo" --config "$work/config" --world 1056,1056,0 --world-size 800x600 --world-server "$port"
  --exit-after-ms $(((settle + 5) * 1000)))
if [ "$window" = 1 ]; then
  demo_world_xvfb memory
  DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 XDG_STATE_HOME="$work/state" SDL_AUDIODRIVER=dummy \
    "$build/src/zq" "${args[@]}" >"$work/zq.out" 2>&1 &
else
  XDG_STATE_HOME="$work/state" SDL_AUDIODRIVER=dummy "$build/src/zq" --headless "${args[@]}" >"$work/zq.out" 2>&1 &
fi
zq=$!
pids+=($zq)
sleep "$settle"
[ -n "${MEMORY_SMAPS:-}" ] && cp "/proc/$zq/smaps" "$MEMORY_SMAPS"

awk '/^VmRSS|^VmHWM|^RssAnon|^RssFile|^RssShmem/ {printf "%s %.1f MB\n", $1, $2 / 1024}' "/proc/$zq/status"
awk '/^(Anonymous|Private_Dirty|Private_Clean|Shared_Clean|Shared_Dirty):/ {printf "  %s %.1f MB\n", $1, $2 / 1024}' \
  "/proc/$zq/smaps_rollup"
# Each mapping's resident size, its name (or [anon] for an unnamed one), largest first.
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anon]"; next }
     /^Rss:/ { rss[name] += $2 }
     END { for (n in rss) if (rss[n] >= 512) printf "%8.1f MB  %s\n", rss[n] / 1024, n }' "/proc/$zq/smaps" | sort -rn | head -25
