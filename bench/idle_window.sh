#!/usr/bin/env bash
# The client idle in the demo world in a real window: a virtual X server (Xvfb) with software GL,
# the test shard playing the demo world on loopback (as scripts/play serves it), the client in the village at 800 x 600. After a settling
# time it measures, over the measured seconds (30 by default), the processor time of the client
# and of its main thread as a share of one core, and its resident memory at the end; then each
# thread that used the processor.
#
#   bench/idle_window.sh BUILD_DIR [SECONDS] [CPU]
#
# BUILD_DIR holds src/zq, testkit/zq-testshard and testkit/zq-datagen. CPU (default 7) is the core
# the client is pinned to. Needs Xvfb (Debian: xvfb).
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-30}
cpu=${3:-7}
settle=8
source "$(dirname "$0")/demo_world.sh"
demo_world_begin idle
demo_world_xvfb idle_window
demo_world_shard

DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 XDG_STATE_HOME="$work/state" SDL_AUDIODRIVER=dummy \
  taskset -c "$cpu" "$build/src/zq" --data "$work/demo" --config "$work/config" --world 1056,1056,0 \
  --world-size 800x600 --world-server "$port" --exit-after-ms $(((settle + seconds + 5) * 1000)) \
  >"$work/zq.out" 2>&1 &
zq=$!
pids+=($zq)
sleep "$settle"
[ -n "${IDLE_PERF:-}" ] && (perf record -o "$IDLE_PERF" -F 499 -g -p "$zq" -- sleep 10 >/dev/null 2>&1 &)

ticks() { awk '{print $14 + $15}' "$1"; }
# Each thread's name and processor ticks, one a line.
threads() { for t in /proc/$zq/task/*; do printf '%s %s %s\n' "${t##*/}" "$(tr ' ' _ <"$t/comm")" "$(ticks "$t/stat")"; done; }
hz=$(getconf CLK_TCK)
p0=$(ticks "/proc/$zq/stat")
m0=$(ticks "/proc/$zq/task/$zq/stat")
threads >"$work/threads0"
t0=$(date +%s.%N)
sleep "$seconds"
p1=$(ticks "/proc/$zq/stat")
m1=$(ticks "/proc/$zq/task/$zq/stat")
threads >"$work/threads1"
t1=$(date +%s.%N)
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$zq/status")
renderer=$(grep -o "renderer [^ ]*" "$work/state/zq/ZQReport0.log" 2>/dev/null | head -1 || true)

awk -v p0="$p0" -v p1="$p1" -v m0="$m0" -v m1="$m1" -v t0="$t0" -v t1="$t1" -v hz="$hz" -v rss="$rss" \
  -v r="$renderer" 'BEGIN {
    wall = t1 - t0
    printf "idle in the demo world for %.1f s: process %.2f %% of a core, main thread %.2f %%, RSS %.1f MB %s\n",
      wall, 100 * (p1 - p0) / hz / wall, 100 * (m1 - m0) / hz / wall, rss / 1024, r
  }'
# The threads that used the processor, busiest first (a thread that began during the measurement
# counts from its start).
awk -v hz="$hz" -v wall="$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')" '
  NR == FNR { before[$1] = $3; next }
  { used = $3 - ($1 in before ? before[$1] : 0); if (used > 0) printf "  thread %s %s: %.2f %%\n", $1, $2, 100 * used / hz / wall }' \
  "$work/threads0" "$work/threads1" | sort -t: -k2 -rn
