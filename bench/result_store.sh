#!/usr/bin/env bash
# Benchmarks of jichuan-search's store against a small scripted loopback
# engine, --delay 0 throughout:
#   1. a run of 2,000 keywords of 10 rows each with --store costs at most 1.2
#      times the same run without it;
#   2. --new against a store of 1,000,000 results costs at most 1.2 times the
#      same run against an empty store;
#   3. --list of 1,000,000 results costs at most 2 times the sqlite3 shell's
#      -csv reading the same rows.
# Prints the figures and PASS or FAIL per target; exits 1 when one fails.
#
# usage: bench/result_store.sh [JICHUAN_SEARCH_BINARY] [RUNS]
#   default binary build-release/bin/jichuan-search, default 3 runs of each.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/loopback_engine.sh"
binary=${1:-$root/build-release/bin/jichuan-search}
runs=${2:-3}

[[ -x $binary ]] || { echo "result_store: no program at $binary (build the release preset)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "result_store: python3 is needed for the server" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "result_store: the sqlite3 shell is needed" >&2; exit 2; }
command -v ss >/dev/null || { echo "result_store: ss (iproute2) is needed" >&2; exit 2; }

make_work

# Every search is answered with the same page of 10 results whose links are
# the results' own addresses, so each keyword gives 10 results of its own.
# The server closes each connection first (HTTP/1.0), so the thousands of
# closed connections wait out their time on its side and never slow the
# client's choice of a port, which would make later runs dearer than earlier.
cat >"$work/server.py" <<'PY'
import http.server
rows = "".join('<h3 class="t"><a href="http://result%d.example/page?id=%d">Result %d</a></h3>\n'
               % (i, i, i) for i in range(10))
page = ("<html><body>" + rows + "</body></html>").encode()
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def log_message(self, *args): pass
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
start_engine
seq -f 'keyword%g' 2000 >"$work/keywords"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

failed=0
report() {  # name figure target limit
  local verdict=FAIL
  awk -v r="$2" -v l="$4" 'BEGIN { exit !(r <= l) }' && verdict=PASS
  printf '%-52s %8s  target %-8s %s\n' "$1" "$2" "$3" $verdict
  [[ $verdict == PASS ]] || failed=1
}

# The client closes each connection too, now and then before the server's
# close arrives, and a port it closed stays taken for a minute: thousands of
# them make choosing a port dear, so the later of two runs would pay for the
# earlier. Waits, a minute at most, until few are left.
settle() {
  local waited=0
  while (($(ss -Htan state time-wait | wc -l) > 8000 && waited < 130)); do
    sleep 0.5
    waited=$((waited + 1))
  done
}

# The wall time (ns) of one run of the 2,000 keywords, with the options given.
search_time() {
  local start
  settle
  start=$(now)
  "$binary" --engine "$engine" --keywords "$work/keywords" --delay 0 "$@" >/dev/null
  echo $(($(now) - start))
}

# 1. With and without a store, a new store each time.
plain=() stored=()
for i in $(seq "$runs"); do
  plain+=($(search_time))
  stored+=($(search_time --store "$work/fresh$i.sqlite"))
done
plain_time=$(median "${plain[@]}")
stored_time=$(median "${stored[@]}")
report "2,000 keywords x 10 rows, --store / without" "$(ratio "$stored_time" "$plain_time")" "<= 1.20" 1.2
echo "  (without: $(seconds "$plain_time") s; with --store: $(seconds "$stored_time") s; median of $runs)"

# A store of 1,000,000 results: a store made by the program, then filled with
# the shell under 100,000 other keywords, 10 results each, as runs leave them.
"$binary" --engine "$engine" --delay 0 --store "$work/big.sqlite" seed >/dev/null
sqlite3 "$work/big.sqlite" >/dev/null <<'SQL'
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999)
INSERT INTO results (keyword, identity, first_seen, last_seen, times_seen, first_run, last_run,
                     owner_run, delivered_run, page, rank, title, url, target, advertisement,
                     keyword_text, title_text, url_text, target_text)
SELECT CAST('stored' || (i / 10) AS BLOB), 'http://result' || (i % 10) || '.example/page?id=' || i,
       printf('2026-%02d-%02dT08:00:00Z', 1 + i % 12, 1 + i % 28), '2026-12-01T08:00:00Z', 1, 1, 1,
       1, 1, 1, 1 + i % 10, CAST('Result ' || i AS BLOB),
       CAST('http://result' || (i % 10) || '.example/page?id=' || i AS BLOB), NULL, 0,
       'stored' || (i / 10), 'Result ' || i, 'http://result' || (i % 10) || '.example/page?id=' || i,
       NULL
FROM n;
COMMIT;
SQL
count=$(sqlite3 "$work/big.sqlite" 'SELECT count(*) FROM results')

# 2. --new against the big store and against an empty one, each a fresh copy.
empty=() full=()
for i in $(seq "$runs"); do
  empty+=($(search_time --new --store "$work/empty$i.sqlite"))
  cp "$work/big.sqlite" "$work/big$i.sqlite"
  # On the disk, as a user's store is: else the run's first checkpoint would
  # pay for writing out the whole copy.
  sync "$work/big$i.sqlite"
  full+=($(search_time --new --store "$work/big$i.sqlite"))
  rm -f "$work/big$i.sqlite"*
done
empty_time=$(median "${empty[@]}")
full_time=$(median "${full[@]}")
report "--new, store of $count results / empty store" "$(ratio "$full_time" "$empty_time")" "<= 1.20" 1.2
echo "  (empty: $(seconds "$empty_time") s; $count results: $(seconds "$full_time") s; median of $runs)"

# 3. --list of the big store against the shell reading the same rows.
listed=() shell=()
for _ in $(seq "$runs"); do
  start=$(now)
  "$binary" --list --store "$work/big.sqlite" --format csv >"$work/list.csv"
  listed+=($(($(now) - start)))
  start=$(now)
  sqlite3 -readonly -csv "$work/big.sqlite" \
    "SELECT title_text, url_text, keyword_text, page, rank, target_text, advertisement,
            first_seen, last_seen, times_seen
     FROM results ORDER BY keyword, result" >"$work/shell.csv"
  shell+=($(($(now) - start)))
done
list_time=$(median "${listed[@]}")
shell_time=$(median "${shell[@]}")
lines=$(($(wc -l <"$work/list.csv") - 1))
[[ $lines -ge 1000000 ]] || { echo "result_store: --list wrote $lines rows" >&2; exit 1; }
report "--list of $lines results / sqlite3 -csv" "$(ratio "$list_time" "$shell_time")" "<= 2.00" 2
echo "  (--list: $(seconds "$list_time") s; sqlite3 -csv: $(seconds "$shell_time") s; median of $runs)"
exit $failed
