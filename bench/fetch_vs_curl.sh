#!/usr/bin/env bash
# Times whole runs of `jichuan-search --engine` against `curl -s -o /dev/null`
# of the same address on a local nginx serving a result page of about 1 MB,
# and prints the ratio of their mean times (target: at most 1.5).
#
# usage: bench/fetch_vs_curl.sh [JICHUAN_SEARCH_BINARY] [RUNS]
#   default binary build-release/bin/jichuan-search, default 50 runs each.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build-release/bin/jichuan-search}
runs=${2:-50}
fixtures=${JICHUAN_SERP_FIXTURES:-$root/../shared/fixtures/serp}

[[ -x $binary ]] || { echo "fetch_vs_curl: no program at $binary (build the release preset)" >&2; exit 2; }
command -v nginx >/dev/null || PATH=$PATH:/usr/sbin
command -v nginx >/dev/null || { echo "fetch_vs_curl: nginx is not installed" >&2; exit 2; }

work=$(mktemp -d)
# nginx started by root serves as an unprivileged worker, which must read the page.
chmod 755 "$work"
nginx_pid=
cleanup() {
  [[ -n $nginx_pid ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The page: real result pages one after another (the sample page when they are
# absent), cut at the last line end before 1 MiB.
make_page() {
  local sources=("$root/samples/sample-page.html")
  if compgen -G "$fixtures/*.html" >/dev/null; then sources=("$fixtures"/*.html); fi
  : >"$work/pages"
  while (($(stat -c %s "$work/pages") < 1048576)); do cat "${sources[@]}" >>"$work/pages"; done
  head -c 1048576 "$work/pages" | sed '$d' >"$work/page.html"
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_nginx() {
  local port=$1
  mkdir -p "$work/logs" "$work/temp"
  cat >"$work/nginx.conf" <<CONF
worker_processes 1;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work/temp;
  proxy_temp_path $work/temp;
  fastcgi_temp_path $work/temp;
  uwsgi_temp_path $work/temp;
  scgi_temp_path $work/temp;
  server {
    listen 127.0.0.1:$port;
    root $work;
    location = /s {
      default_type "text/html; charset=utf-8";
      try_files /page.html =404;
    }
  }
}
CONF
  nginx -p "$work" -c "$work/nginx.conf" -g 'daemon off;' &
  nginx_pid=$!
  for _ in $(seq 100); do
    curl -sf -o /dev/null "http://127.0.0.1:$port/s" && return 0
    sleep 0.05
  done
  echo "fetch_vs_curl: nginx did not start" >&2
  exit 1
}

# Mean nanoseconds per run of the command given, over COUNT runs.
time_runs() {
  local count=$1 start end
  shift
  start=$(date +%s%N)
  for ((i = 0; i < count; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / count))
}

milliseconds() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e6 }'; }

make_page
port=$(free_port)
start_nginx "$port"
prefix="http://127.0.0.1:$port/s?ie=gbk&wd="
rows=$("$binary" --engine "$prefix" jichuan | wc -l)

# A few untimed runs each, so both start from warm caches.
time_runs 5 "$binary" --engine "$prefix" jichuan >/dev/null
time_runs 5 curl -s -o /dev/null "${prefix}jichuan" >/dev/null
ours=$(time_runs "$runs" "$binary" --engine "$prefix" jichuan)
curls=$(time_runs "$runs" curl -s -o /dev/null "${prefix}jichuan")

echo "page $(stat -c %s "$work/page.html") bytes, $rows rows, $runs runs each"
echo "jichuan-search --engine: $(milliseconds "$ours") ms per run"
echo "curl -s -o /dev/null:    $(milliseconds "$curls") ms per run"
echo "ratio: $(awk -v a="$ours" -v b="$curls" 'BEGIN { printf "%.2f", a / b }') (target at most 1.5)"
