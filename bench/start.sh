#!/usr/bin/env bash
# The client's start to its main menu, against `zq --version` in the same run: the headless client
# on the demo install (its first launch over, so no intro) writes each presented frame as a PNG, and
# the start is the time from launching it to the first frame's file; `zq --version` is timed from
# launch to exit. Both are run RUNS times, alternately, pinned to one core; the medians and their
# ratio are printed (the rule: at most 300 ms on a quiet machine, at most 1.5 times --version).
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

now() { date +%s.%N; }
starts=()
versions=()
for i in $(seq "$runs"); do
  shots="$work/shots$i"
  mkdir -p "$shots"
  t0=$(now)
  "${zq[@]}" --headless --data "$work/demo" --screenshot-dir "$shots" --exit-after-ms 200 >/dev/null 2>&1
  first=$(ls "$shots" | sort | head -1)
  starts+=("$(awk -v a="$t0" -v b="$(stat -c %.9Y "$shots/$first")" 'BEGIN {print (b - a) * 1000}')")
  t0=$(now)
  "${zq[@]}" --version >/dev/null
  versions+=("$(awk -v a="$t0" -v b="$(now)" 'BEGIN {print (b - a) * 1000}')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
s=$(median "${starts[@]}")
v=$(median "${versions[@]}")
awk -v s="$s" -v v="$v" -v n="$runs" 'BEGIN {
  printf "start to the main menu %.1f ms, zq --version %.1f ms (medians of %d): ratio %.2f\n", s, v, n, s / v }'
