#!/usr/bin/env bash
# The client's start to its main menu, against `zq --version` in the same run: the headless client
# on the demo install (its first launch over, so no intro) is timed from its launch to the
# presentation of its first frame, the moment a player sees the main menu, which the client logs
# on the calendar clock ("the first frame was presented at"); `zq --version` is timed from launch to
# exit. Both are run RUNS times, alternately, pinned to one core; the medians and their ratio are
# printed (the rule: at most 300 ms on a quiet machine, at most 1.5 times --version).
# The client also writes each presented frame as a PNG, and the earlier measure, the launch to the
# first frame's file, is printed too: it adds the bench's own encoding of that frame (about 4 ms of
# 640 x 480), which no player waits for.
#
#   bench/start.sh BUILD_DIR [RUNS] [CPU]
#
# BUILD_DIR holds src/zq and testkit/zq-datagen.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-15}
cpu=${3:-6}
work=$(mktemp -d /tmp/zq-start.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/testkit/zq-datagen" demo "$work/demo" >/dev/null
mkdir -p "$work/config" "$work/state"
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" SDL_AUDIODRIVER=dummy
zq=(taskset -c "$cpu" "$build/src/zq")
# The first launch plays the intro; the runs measure the ones after it.
"${zq[@]}" --headless --data "$work/demo" --exit-after-ms 0 >/dev/null 2>&1

log="$work/state/zq/ZQReport0.log"
now() { date +%s.%N; }
starts=()
files=()
versions=()
for i in $(seq "$runs"); do
  shots="$work/shots$i"
  mkdir -p "$shots"
  t0=$(now)
  "${zq[@]}" --headless --data "$work/demo" --screenshot-dir "$shots" --exit-after-ms 200 >/dev/null 2>&1
  # (A build older than the log line gives the file measure alone.)
  shown=$(sed -n 's/.*the first frame was presented at \([0-9.]*\) s\..*/\1/p' "$log" | head -1)
  if [ -n "$shown" ]; then starts+=("$(awk -v a="$t0" -v b="$shown" 'BEGIN {print (b - a) * 1000}')"); fi
  first=$(ls "$shots" | sort | head -1)
  files+=("$(awk -v a="$t0" -v b="$(stat -c %.9Y "$shots/$first")" 'BEGIN {print (b - a) * 1000}')")
  t0=$(now)
  "${zq[@]}" --version >/dev/null
  versions+=("$(awk -v a="$t0" -v b="$(now)" 'BEGIN {print (b - a) * 1000}')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
f=$(median "${files[@]}")
v=$(median "${versions[@]}")
if [ "${#starts[@]}" -eq "$runs" ]; then
  s=$(median "${starts[@]}")
  awk -v s="$s" -v v="$v" -v n="$runs" 'BEGIN {
    printf "start to the main menu %.1f ms, zq --version %.1f ms (medians of %d): ratio %.2f\n", s, v, n, s / v }'
else
  echo "start to the main menu: not logged by this build"
fi
awk -v f="$f" -v v="$v" -v n="$runs" 'BEGIN {
  printf "start to the first frame'"'"'s PNG file (with its encoding) %.1f ms, zq --version %.1f ms (medians of %d): ratio %.2f\n", f, v, n, f / v }'
