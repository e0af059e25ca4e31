#!/usr/bin/env bash
# Starts nginx servers, and makes test certificates with openssl, for test
# programs that cannot start a Linux program themselves (Windows programs under
# Wine), on request through a spool folder.
#   nginx_launcher.sh start SPOOL   starts the launcher in the background
#   nginx_launcher.sh stop SPOOL    stops it and every server it started
# A program asks by making a folder SPOOL/NAME/ with nginx.conf in it and then
# a file "start"; the launcher runs nginx there (its process id in "pid"), and
# writes "exited" when nginx ends on its own (a bad configuration, a port
# taken). A file "stop" makes the launcher stop that nginx and write "stopped".
# A folder with a file "names" and then "make" gets test certificates for those
# names (tests/make_test_certificates.sh), then "made", or "failed".
set -euo pipefail
command=${1:?start or stop}
spool=${2:?spool folder}

nginx_binary() {
  local candidate
  for candidate in /usr/sbin/nginx /usr/local/sbin/nginx /usr/bin/nginx; do
    [[ -x $candidate ]] && { echo "$candidate"; return; }
  done
}

stop_server() {
  local pid=$1 waited=0
  kill -TERM "$pid" 2>/dev/null || return 0
  while kill -0 "$pid" 2>/dev/null && ((waited < 250)); do
    sleep 0.02
    waited=$((waited + 1))
  done
  kill -KILL "$pid" 2>/dev/null || true
}

serve() {
  local nginx dir pid extra=""
  nginx=$(nginx_binary)
  # As root, nginx would switch to "nobody" unless told otherwise.
  ((EUID == 0)) && extra=" user root;"
  while true; do
    for dir in "$spool"/*/; do
      dir=${dir%/}
      [[ -d $dir ]] || continue
      if [[ -f $dir/make && ! -f $dir/made && ! -f $dir/failed ]]; then
        if "$(dirname "$0")/make_test_certificates.sh" "$dir" "$(<"$dir/names")"; then
          touch "$dir/made"
        else
          touch "$dir/failed"
        fi
      fi
      if [[ -f $dir/start && ! -f $dir/pid ]]; then
        "$nginx" -p "$dir/" -c "$dir/nginx.conf" -g "daemon off; master_process off;$extra" \
          </dev/null >/dev/null 2>&1 &
        echo $! >"$dir/pid"
      fi
      [[ -f $dir/pid ]] || continue
      pid=$(<"$dir/pid")
      if [[ -f $dir/stop && ! -f $dir/stopped ]]; then
        stop_server "$pid"
        touch "$dir/stopped"
      elif [[ ! -f $dir/stopped && ! -f $dir/exited ]] && ! kill -0 "$pid" 2>/dev/null; then
        touch "$dir/exited"
      fi
    done
    sleep 0.02
  done
}

case $command in
  start)
    [[ -n $(nginx_binary) ]] || { echo "nginx_launcher: nginx is not installed" >&2; exit 0; }
    "$0" stop "$spool"
    mkdir -p "$spool"
    # No descriptor of ctest's may stay open in the background.
    "$0" serve "$spool" </dev/null >/dev/null 2>&1 &
    echo $! >"$spool/launcher.pid"
    ;;
  serve)
    serve
    ;;
  stop)
    [[ -d $spool ]] || exit 0
    if [[ -f $spool/launcher.pid ]]; then
      kill -TERM "$(<"$spool/launcher.pid")" 2>/dev/null || true
    fi
    for pid_file in "$spool"/*/pid; do
      [[ -f $pid_file ]] && stop_server "$(<"$pid_file")"
    done
    rm -rf "$spool"
    ;;
  *)
    echo "usage: nginx_launcher.sh start|stop SPOOL" >&2
    exit 2
    ;;
esac
