// The result page scan on a real result page, against the floor of any scan:
// one memmem pass that only counts "<h3 " over the same bytes (target: at most
// 5 times that); and on hostile pages of 1 MB and 4 MB, whose times must grow
// linearly (target: 4 MB at most 4.5 times 1 MB).
#include "search/page_scan.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using jichuan::ByteText;

constexpr size_t kMegabyte = 1'000'000;

// Counts rows and keeps their bytes alive only as long as the optimiser needs.
class DiscardedRows : public jichuan::ResultRows {
 public:
  void AppendRow(const ByteText& title, const ByteText& url) override {
    benchmark::DoNotOptimize(title.View().data());
    benchmark::DoNotOptimize(url.View().data());
    ++rows;
  }
  int64_t rows = 0;
};

// The saved real result pages (GBK), one after another; empty when absent.
std::string SavedResultPages() {
  const std::filesystem::path folder = JICHUAN_SERP_FIXTURES;
  if (!std::filesystem::is_directory(folder)) return {};
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".html") pages.push_back(entry.path());
  }
  std::sort(pages.begin(), pages.end());
  std::string all;
  for (const auto& page : pages) {
    std::ifstream in(page, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    all += jichuan::ConvertUtf8ToAnsi(ByteText(bytes.str())).Bytes();
  }
  return all;
}

// A made-up page in the same shape, for when the saved pages are absent.
std::string MadeUpResultPage() {
  std::string page = "<!DOCTYPE html><html><body><div id=\"content_left\">";
  for (int i = 0; page.size() < 300'000; ++i) {
    page +=
        "<div class=\"result c-container\"><h3 class=\"t\"><a href=\"http://www.baidu.com/"
        "link?url=Xk3ab9" +
        std::to_string(i) +
        "\" target=\"_blank\">\xF6\xA6\xB4\xA8<em>\xC9\xCC\xD2\xB5</em>\xC7\xE9\xB1\xA8</a>"
        "</h3><div class=\"c-abstract\">" +
        std::string(2000, 'x') + "</div></div>\n";
  }
  return page + "</div></body></html>";
}

// The real result pages (GBK), repeated to at least 1 MB.
const ByteText& RealPage() {
  static const ByteText page = [] {
    std::string one = SavedResultPages();
    if (one.empty()) {
      std::fprintf(stderr, "no saved result page: scanning a made-up one\n");
      one = MadeUpResultPage();
    }
    std::string repeated;
    while (repeated.size() < kMegabyte) repeated += one;
    return ByteText(std::move(repeated));
  }();
  return page;
}

void BM_ScanRealPage(benchmark::State& state) {
  const ByteText& page = RealPage();
  for (auto _ : state) {
    DiscardedRows rows;
    jichuan::ScanGbkPage(page, rows);
    benchmark::DoNotOptimize(rows.rows);
  }
  state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(BM_ScanRealPage)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_CountBlockStartsFloor(benchmark::State& state) {
  const std::string_view page = RealPage().View();
  for (auto _ : state) {
    int64_t count = 0;
    for (const char* at = page.data(); at != nullptr; ++count) {
      const size_t left = page.size() - static_cast<size_t>(at - page.data());
      at = static_cast<const char*>(memmem(at, left, "<h3 ", 4));
      if (at == nullptr) break;
      ++at;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_CountBlockStartsFloor)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// `unit` repeated between `head` and `tail` to about `size` bytes.
ByteText Repeated(const std::string& head, const std::string& unit, const std::string& tail,
                  size_t size) {
  std::string page = head;
  while (page.size() + unit.size() + tail.size() <= size) page += unit;
  return ByteText(page + tail);
}

// Every "<h3 " unclosed: one empty row each.
ByteText UnclosedBlocks(size_t size) { return Repeated("", "<h3 x", "", size); }

// One block of 100,000 tags per MB, each followed by a stray ">", so every cut
// after the first finds a ">" before the next "<".
ByteText ManyTags(size_t size) {
  return Repeated("<h3 class=\"t\"><a href=\"u\">", "<b>xyz>ab ", "</h3>", size);
}

// Nested blocks closed by one "</h3>", whose titles lose every tag: 250,000
// rows per MB of a dozen bytes each, from blocks of half a MB on average.
ByteText NestedBlocks(size_t size) { return Repeated("", "<h3 ", "> href=\"u\">x</h3>", size); }

// Nothing but "<": every byte starts a candidate "<h3 ".
ByteText LessThanSigns(size_t size) { return Repeated("", "<", "", size); }

// Runs of 999 lead bytes, each making the "<" after it a trail byte.
ByteText LeadRuns(size_t size) {
  return Repeated("<h3 class=\"t\">", std::string(999, '\x81') + "<", "</h3>", size);
}

template <ByteText (*MakePage)(size_t)>
void BM_Hostile(benchmark::State& state) {
  const ByteText page = MakePage(static_cast<size_t>(state.range(0)) * kMegabyte);
  for (auto _ : state) {
    DiscardedRows rows;
    jichuan::ScanGbkPage(page, rows);
    benchmark::DoNotOptimize(rows.rows);
  }
  state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(BM_Hostile<UnclosedBlocks>)
    ->Name("Hostile/UnclosedBlocks")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK(BM_Hostile<ManyTags>)
    ->Name("Hostile/ManyTags")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK(BM_Hostile<NestedBlocks>)
    ->Name("Hostile/NestedBlocks")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK(BM_Hostile<LessThanSigns>)
    ->Name("Hostile/LessThanSigns")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK(BM_Hostile<LeadRuns>)
    ->Name("Hostile/LeadRuns")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

std::vector<jichuan::bench::Ratio> Ratios() {
  std::vector<jichuan::bench::Ratio> ratios = {{"scan of a real page / memmem count of \"<h3 \"",
                                                "BM_ScanRealPage", "BM_CountBlockStartsFloor", 5}};
  for (const char* kind :
       {"UnclosedBlocks", "ManyTags", "LeadRuns", "LessThanSigns", "NestedBlocks"}) {
    const std::string name = std::string("Hostile/") + kind;
    ratios.push_back({name + " 4 MB / 1 MB", name + "/4", name + "/1", 4.5});
  }
  return ratios;
}

}  // namespace

int main(int argc, char** argv) {
  return jichuan::bench::RunBenchmarksWithRatios(argc, argv, Ratios());
}
