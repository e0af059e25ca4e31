# Shared by the benchmarks that run jichuan-search against a scripted engine
# on the loopback; sourced by them after `set -euo pipefail`.

# Makes the scratch folder $work, removed on exit together with the server
# start_engine started.
make_work() {
  work=$(mktemp -d)
  server_pid=
  trap stop_work EXIT
}

stop_work() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}

# Starts `python3 $work/server.py ARGS...`, which prints the port it listens
# on, and sets $engine to its search address.
start_engine() {
  python3 "$work/server.py" "$@" >"$work/port" &
  server_pid=$!
  for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.05; done
  engine="http://127.0.0.1:$(cat "$work/port")/s?wd="
}

now() { date +%s%N; }
# The median of the arguments (nanoseconds).
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
