# Private X servers for scripts; source it, then call stop_x_servers on exit.
#
#   start_xvfb SCREEN [ARGS...]        Xvfb with one screen, e.g. 320x240x24
#   start_xephyr WxH+X+Y...            nested Xephyr, a screen at each place
#
# Each start exports DISPLAY for the new server, with QT_QPA_PLATFORM=xcb and
# a private XDG_RUNTIME_DIR for the Qt programs run on it. -displayfd picks a
# free display without races, so servers may run side by side. -noreset: a
# server that resets when its last client leaves drops a program that
# connects during the reset.

x_server_start_s=60 # s, for a server to take connections on a busy machine
x_servers_dir=""
x_servers=()

stop_x_servers() {
  local pid
  for pid in "${x_servers[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  x_servers=()
  if [ -n "$x_servers_dir" ]; then
    rm -rf "$x_servers_dir"
  fi
  x_servers_dir=""
}

# start_x_server NAME ARGS...: starts the server and waits for its display.
start_x_server() {
  local server=$1 number count
  shift
  if [ -z "$x_servers_dir" ]; then
    x_servers_dir=$(mktemp -d)
    mkdir -m 700 "$x_servers_dir/runtime"
  fi
  count=${#x_servers[@]}
  mkfifo "$x_servers_dir/display$count"
  "$server" -displayfd 3 -nolisten tcp -noreset "$@" \
    3>"$x_servers_dir/display$count" 2>"$x_servers_dir/server$count.log" &
  x_servers+=("$!")
  if ! read -r -t "$x_server_start_s" number <"$x_servers_dir/display$count"; then
    echo "$server did not start within $x_server_start_s s:" >&2
    cat "$x_servers_dir/server$count.log" >&2
    return 1
  fi
  export DISPLAY=":$number" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$x_servers_dir/runtime"
}

start_xvfb() {
  local screen=$1
  shift
  start_x_server Xvfb -screen 0 "$screen" "$@"
}

# Xephyr draws its screens inside the current display. Plain Xvfb stacks
# its Xinerama screens at 0,0, where the toolkit sees one; Xephyr places
# each where it is told, and without RandR the toolkit takes them from
# Xinerama.
start_xephyr() {
  local screen size origin arguments=()
  for screen in "$@"; do
    size=${screen%%+*}
    origin=${screen#*+}
    arguments+=(-origin "${origin/+/,}" -screen "$size")
  done
  start_x_server Xephyr "${arguments[@]}" +xinerama -extension RANDR
}
