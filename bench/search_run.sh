#!/usr/bin/env bash
# Benchmarks of jichuan-search's runs of many searches against a small scripted
# loopback server (nginx cannot easily answer late):
#   1. --resolve of 20 redirect links, each answered after 0.5 s, finishes
#      within 3.5 s (the links are asked four at a time);
#   2. a run of 5 keywords with --delay 0 costs no more wall time than 5
#      single searches of the same page;
#   3. memory stays flat in the number of keywords: the peak resident size of
#      a run of 5,000 keywords is at most 1.2 times that of a run of 50.
# Prints the figures and PASS or FAIL per target; exits 1 when one fails.
#
# usage: bench/search_run.sh [JICHUAN_SEARCH_BINARY] [RUNS]
#   default binary build-release/bin/jichuan-search, default 5 runs of each.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/loopback_engine.sh"
binary=${1:-$root/build-release/bin/jichuan-search}
runs=${2:-5}
fixtures=${JICHUAN_SERP_FIXTURES:-$root/../shared/fixtures/serp}

[[ -x $binary ]] || { echo "search_run: no program at $binary (build the release preset)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "search_run: python3 is needed for the server" >&2; exit 2; }

make_work

page=$root/samples/sample-page.html
[[ -f $fixtures/baidu-2018-http-ip.html ]] && page=$fixtures/baidu-2018-http-ip.html

# /s?wd=links: a page of 20 links to /link; /s otherwise: the result page;
# /link?url=N: 302 to a target after 0.5 s. Each request has its own thread.
cat >"$work/server.py" <<'PY'
import http.server, sys, time, urllib.parse
page = open(sys.argv[1], "rb").read()
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args): pass
    def answer(self, code, body=b"", location=None):
        self.send_response(code)
        if location: self.send_header("Location", location)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        port = self.server.server_address[1]
        if url.path == "/link":
            time.sleep(0.5)
            self.answer(302, location="http://target.example/" + query.get("url", [""])[0])
        elif query.get("wd") == ["links"]:
            links = "".join('<h3 class="t"><a href="http://127.0.0.1:%d/link?url=%d">r%d</a></h3>\n'
                            % (port, i, i) for i in range(20))
            self.answer(200, ("<html>" + links + "</html>").encode())
        else:
            self.answer(200, page)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
start_engine "$page"

failed=0
report() {  # name figure target verdict
  printf '%-44s %12s  target %-12s %s\n' "$1" "$2" "$3" "$4"
  [[ $4 == PASS ]] || failed=1
}

# 1. Resolving 20 slow links.
times=()
for _ in $(seq "$runs"); do
  start=$(now)
  rows=$("$binary" --engine "$engine" --resolve --delay 0 --timeout 10 links |
    grep -c 'http://target.example/')
  times+=($(($(now) - start)))
  [[ $rows == 20 ]] || { echo "search_run: only $rows of 20 targets found" >&2; exit 1; }
done
resolve=$(median "${times[@]}")
verdict=FAIL
((resolve <= 3500000000)) && verdict=PASS
report "--resolve of 20 links answered after 0.5 s" "$(seconds "$resolve") s" "<= 3.5 s" $verdict

# 2. Five keywords in one run against five single runs.
printf 'kw1\nkw2\nkw3\nkw4\nkw5\n' >"$work/keywords"
listed=() singles=()
for _ in $(seq "$runs"); do
  start=$(now)
  "$binary" --engine "$engine" --keywords "$work/keywords" --delay 0 >/dev/null
  listed+=($(($(now) - start)))
  start=$(now)
  for k in kw1 kw2 kw3 kw4 kw5; do "$binary" --engine "$engine" "$k" >/dev/null; done
  singles+=($(($(now) - start)))
done
list_time=$(median "${listed[@]}")
single_time=$(median "${singles[@]}")
ratio=$(awk -v a="$list_time" -v b="$single_time" 'BEGIN { printf "%.2f", a / b }')
verdict=FAIL
((list_time <= single_time)) && verdict=PASS
report "5 keywords --delay 0 / 5 single searches" "$ratio" "<= 1.00" $verdict
echo "  (one run of 5: $(seconds "$list_time") s; 5 runs of 1: $(seconds "$single_time") s;" \
  "page $(basename "$page"), median of $runs)"

# 3. Peak resident size (KiB, GNU time) of runs of many keywords.
[[ -x /usr/bin/time ]] || { echo "search_run: GNU time (package time) is needed" >&2; exit 2; }
peak_kib() {
  seq -f 'kw%g' "$1" >"$work/many"
  /usr/bin/time -f %M -o "$work/peak" \
    "$binary" --engine "$engine" --keywords "$work/many" --delay 0 >/dev/null
  cat "$work/peak"
}
few=$(peak_kib 50)
many=$(peak_kib 5000)
ratio=$(awk -v a="$many" -v b="$few" 'BEGIN { printf "%.2f", a / b }')
verdict=FAIL
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.2) }' && verdict=PASS
report "peak memory, 5,000 keywords / 50" "$ratio" "<= 1.20" $verdict
echo "  (50 keywords: $few KiB; 5,000 keywords: $many KiB; page $(basename "$page"))"
exit $failed
