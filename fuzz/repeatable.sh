#!/bin/sh
# fuzz_world_messages keeps its world from input to input, so every input must reach what it reaches
# when it runs first in a fresh process, whatever ran before it. This runs every seed alone, then all
# the seeds in one process in name order twice and in the reverse order twice, and compares the line
# each input writes to ZQ_FUZZ_DIGEST (a digest of what it left and drew, and of the back buffer and
# the values beside the objects it started with).
#
#   repeatable.sh REPLAYER CORPUS WORK_DIR
set -eu
replayer=$1
corpus=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
(cd "$corpus" && LC_ALL=C ls) >"$work/seeds"
count=$(wc -l <"$work/seeds")

while read -r seed; do
  if ! ZQ_FUZZ_DIGEST="$work/alone.$seed" "$replayer" "$corpus/$seed" >"$work/alone.$seed.log" 2>&1; then
    echo "repeatable: $seed alone failed:"
    tail -n 20 "$work/alone.$seed.log"
    exit 1
  fi
done <"$work/seeds"

# Runs the seeds in the order of the list file $1, twice, into the digest file $2.
run_in_order() {
  set --  "$1" "$2"
  list=$1
  digest=$2
  set --
  while read -r seed; do set -- "$@" "$corpus/$seed"; done <"$list"
  while read -r seed; do set -- "$@" "$corpus/$seed"; done <"$list"
  if ! ZQ_FUZZ_DIGEST="$digest" "$replayer" "$@" >"$digest.log" 2>&1; then
    echo "repeatable: the run in the order of $list failed:"
    tail -n 20 "$digest.log"
    exit 1
  fi
}

LC_ALL=C sort -r "$work/seeds" >"$work/seeds.reversed"
run_in_order "$work/seeds" "$work/forward"
run_in_order "$work/seeds.reversed" "$work/backward"

failed=0
for order in forward backward; do
  list="$work/seeds"
  [ $order = backward ] && list="$work/seeds.reversed"
  line=0
  for pass in 1 2; do
    while read -r seed; do
      line=$((line + 1))
      got=$(sed -n "${line}p" "$work/$order")
      want=$(cat "$work/alone.$seed")
      if [ "$got" != "$want" ]; then
        echo "repeatable: $seed differs when run $order (pass $pass, input $line of $((2 * count))):"
        echo "  alone: $want"
        echo "  $order: $got"
        failed=1
      fi
    done <"$list"
  done
done
[ $failed = 0 ] && echo "repeatable: $count seeds reach the same alone and after the others, in both orders"
exit $failed
