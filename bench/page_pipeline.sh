#!/usr/bin/env bash
# Whole runs of `jichuan-search --page` against one bulk conversion of the same
# file by `iconv -c -f utf-8 -t cp936`, the floor of any program that reads a
# page and converts it. Prints each figure and PASS or FAIL per target:
#   - a page of about 50 MB made of the real result pages repeated:
#     peak memory (GNU time's maximum resident set) at most twice the page
#     plus 16 MiB, and CPU time (user + system) at most 1.5 times iconv's;
#   - the largest real result page alone: CPU time at most 1.5 times iconv's;
#   - the same page alone, run after run: CPU time at most iconv's (1.0
#     times), the median of PAIRS runs of each, one after the other;
#   - start-up: `jichuan-search --version` against iconv of an empty file,
#     the median of PAIRS pairs, at most 1.0 times;
#   - pages of open "<h3 " blocks (one empty row each) of 4 MB and of 1 MB:
#     the larger at most 4.5 times the CPU time of the smaller;
#   - a page of 50 MB of open "<h3 " blocks (12.5 million empty rows): peak
#     memory at most 432 MiB, which a run holding every row as strings of
#     its own passes.
# CPU times are the least of RUNS alternating runs of each program: other work
# on the machine disturbs that figure least; the medians of pairs are of the
# ratio within each pair, whose two runs meet much the same load. Pages are
# built in a temporary folder and removed at the end. Measure a release build.
#
# usage: bench/page_pipeline.sh [JICHUAN_SEARCH_BINARY] [RUNS] [PAIRS]
#   default binary build-release/bin/jichuan-search, default 7 runs (the
#   small page gets ten times as many) and 30 pairs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build-release/bin/jichuan-search}
runs=${2:-7}
pairs=${3:-30}
fixtures=${JICHUAN_SERP_FIXTURES:-$root/../shared/fixtures/serp}

fail() {
  echo "page_pipeline: $*" >&2
  exit 2
}
[[ -x $binary ]] || fail "no program at $binary (build the release preset)"
[[ -x /usr/bin/time ]] || fail "GNU time is not installed (scripts/install-deps)"
command -v iconv >/dev/null || fail "iconv is not installed"
command -v python3 >/dev/null || fail "python3 is not installed"
compgen -G "$fixtures/*.html" >/dev/null || fail "no real result pages in $fixtures"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- the pages ----

# The real pages one after another until the file holds at least $2 bytes.
repeat_real_pages() {
  local file=$1 size=$2
  : >"$file"
  while (($(stat -c %s "$file") < size)); do cat "$fixtures"/*.html >>"$file"; done
}

# "<h3 " repeated to $2 bytes: every block open, one empty row each.
open_blocks() {
  python3 -c 'import sys; sys.stdout.write("<h3 " * (int(sys.argv[1]) // 4))' "$2" >"$1"
}

repeat_real_pages "$work/large.html" $((50 * 1000 * 1000))
small=$(ls -S "$fixtures"/*.html | head -n 1)
open_blocks "$work/open-1mb.html" 1000000
open_blocks "$work/open-4mb.html" 4000000
open_blocks "$work/open-50mb.html" $((50 * 1000 * 1000))
: >"$work/empty.html"

# ---- measuring ----

# Least CPU seconds (user + system) of each of two commands over COUNT
# alternating runs, output discarded; the commands are given as two shell
# words each, split on "|".
least_cpu_times() {
  python3 - "$@" <<'PY'
import os, resource, subprocess, sys
count = int(sys.argv[1])
commands = [command.split("|") for command in sys.argv[2:]]
least = [float("inf")] * len(commands)
def cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime
with open(os.devnull, "wb") as null:
    for _ in range(count):
        for i, command in enumerate(commands):
            before = cpu()
            subprocess.run(command, stdout=null, check=False)
            least[i] = min(least[i], cpu() - before)
print(" ".join(f"{seconds:.6f}" for seconds in least))
PY
}

# The median over COUNT pairs of the ratio of the first command's CPU seconds
# (user + system) to the second's, the two run one after the other; the
# commands are given as for least_cpu_times.
median_cpu_ratio() {
  python3 - "$@" <<'PY'
import os, resource, statistics, subprocess, sys
count = int(sys.argv[1])
first, second = (command.split("|") for command in sys.argv[2:4])
def cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime
def cost(command, null):
    before = cpu()
    subprocess.run(command, stdout=null, check=False)
    return cpu() - before
ratios, totals = [], [0.0, 0.0]
with open(os.devnull, "wb") as null:
    for _ in range(count):
        ours, theirs = cost(first, null), cost(second, null)
        totals[0] += ours
        totals[1] += theirs
        # A run too short for the clock's tick shows as zero: one tick then.
        ratios.append(max(ours, 1e-3) / max(theirs, 1e-3))
print(f"{statistics.median(ratios):.2f} {totals[0] / count:.6f} {totals[1] / count:.6f}")
PY
}

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

verdict() { awk -v value="$1" -v target="$2" 'BEGIN { print (value <= target ? "PASS" : "FAIL") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }

ours() { echo "$binary|--page|$1"; }
floor() { echo "iconv|-c|-f|utf-8|-t|cp936|$1"; }

failures=0
report() {  # what, value, target, unit
  local result
  result=$(verdict "$2" "$3")
  [[ $result == PASS ]] || failures=$((failures + 1))
  printf '%-58s %10s  (target <= %s%s)  %s\n' "$1" "$2$4" "$3" "$4" "$result"
}

# A warm-up run each, so every file is in the page cache.
for page in "$work/large.html" "$small" "$work/open-1mb.html" "$work/open-4mb.html"; do
  "$binary" --page "$page" >/dev/null 2>&1 || true
  iconv -c -f utf-8 -t cp936 "$page" >/dev/null 2>&1 || true
done

large_bytes=$(stat -c %s "$work/large.html")
small_bytes=$(stat -c %s "$small")
rows=$("$binary" --page "$work/large.html" | wc -l)
echo "large page: $large_bytes bytes of real pages repeated, $rows rows"
echo "small page: $(basename "$small"), $small_bytes bytes"

peak=$(peak_kib "$binary" --page "$work/large.html")
iconv_peak=$(peak_kib iconv -c -f utf-8 -t cp936 "$work/large.html")
peak_target=$(((2 * large_bytes + 16 * 1024 * 1024) / 1024))
echo "peak memory: jichuan-search $peak KiB, iconv $iconv_peak KiB"
report "large page: peak memory of jichuan-search" "$peak" "$peak_target" " KiB"

read -r large_ours large_iconv < <(least_cpu_times "$runs" "$(ours "$work/large.html")" \
  "$(floor "$work/large.html")")
echo "large page CPU: jichuan-search $(ms "$large_ours"), iconv $(ms "$large_iconv")"
report "large page: CPU time jichuan-search / iconv" "$(ratio "$large_ours" "$large_iconv")" 1.5 ""

read -r small_ours small_iconv < <(least_cpu_times $((runs * 10)) "$(ours "$small")" \
  "$(floor "$small")")
echo "small page CPU: jichuan-search $(ms "$small_ours"), iconv $(ms "$small_iconv")"
report "small page: CPU time jichuan-search / iconv" "$(ratio "$small_ours" "$small_iconv")" 1.5 ""

read -r small_ratio small_mean small_iconv_mean < <(median_cpu_ratio "$pairs" "$(ours "$small")" \
  "$(floor "$small")")
echo "small page CPU, mean of $pairs pairs: jichuan-search $(ms "$small_mean"), iconv $(ms "$small_iconv_mean")"
report "small page: CPU time jichuan-search / iconv, median pair" "$small_ratio" 1.0 ""

read -r start_ratio start_mean start_iconv_mean < <(median_cpu_ratio "$pairs" \
  "$binary|--version" "$(floor "$work/empty.html")")
echo "start-up CPU, mean of $pairs pairs: jichuan-search --version $(ms "$start_mean"), iconv of an empty file $(ms "$start_iconv_mean")"
report "start-up: CPU time --version / iconv of an empty file" "$start_ratio" 1.0 ""

read -r open_1 open_4 < <(least_cpu_times "$runs" "$(ours "$work/open-1mb.html")" \
  "$(ours "$work/open-4mb.html")")
echo "open \"<h3 \" blocks CPU: 1 MB $(ms "$open_1"), 4 MB $(ms "$open_4")"
report "open blocks: CPU time 4 MB / 1 MB" "$(ratio "$open_4" "$open_1")" 4.5 ""

# A run that gives up (out of memory) is measured too, up to where it stopped.
open_peak=$(peak_kib "$binary" --page "$work/open-50mb.html" || true)
echo "open \"<h3 \" blocks, 50 MB: peak memory $open_peak KiB"
report "open blocks 50 MB: peak memory of jichuan-search" "$open_peak" $((432 * 1024)) " KiB"

((failures == 0)) || exit 1
