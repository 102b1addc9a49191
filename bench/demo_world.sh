# Sourced by the benchmark scripts that run the client in the demo world (idle_window.sh,
# memory.sh): a scratch folder cleaned at exit with every process started here, the demo install
# in it, the test shard playing the demo world on loopback, and a virtual X server.
# Needs $build (the build folder) set before it is sourced.

# demo_world_begin NAME: makes $work (/tmp/zq-NAME.XXXXXX) with the demo install, and a config and
# state folder; what is added to $pids is stopped and the folder removed at exit.
demo_world_begin() {
  work=$(mktemp -d "/tmp/zq-$1.XXXXXX")
  pids=()
  trap demo_world_cleanup EXIT
  "$build/testkit/zq-datagen" demo "$work/demo" >/dev/null
  mkdir -p "$work/config" "$work/state"
}

demo_world_cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}

# demo_world_shard: the test shard plays the demo world; sets $port.
demo_world_shard() {
  "$build/testkit/zq-testshard" --data "$work/demo" --world-play --port-file "$work/port" >"$work/shard.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
  port=$(cat "$work/port")
}

# demo_world_xvfb WHO: a virtual X server on a display number nobody uses; sets $display.
demo_world_xvfb() {
  command -v Xvfb >/dev/null || { echo "$1: Xvfb is not installed" >&2; exit 1; }
  display=$((100 + $$ % 400))
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
}
