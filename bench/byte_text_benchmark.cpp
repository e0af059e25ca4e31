// ConvertUtf8ToAnsi on a result-like page, against the floor of any correct
// conversion: one bulk iconv call from UTF-8 to CP936 over the same bytes.
#include "search/byte_text.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// About 1 MB of markup and Chinese text, shaped like a result page.
const std::string& ResultLikePage() {
  static const std::string page = [] {
    std::string p = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>";
    while (p.size() < 1'000'000) {
      p += "<div class=\"result c-container\"><h3 class=\"t\"><a href=\"http://www.baidu.com/"
           "link?url=Xk3ab9\">霁川<em>商业情报</em>搜集系统_最新动态与行业分析报告</a></h3>"
           "<div class=\"c-abstract\">二〇二五年市场规模持续扩大，企业竞争格局发生深刻变化，"
           "专家认为未来三年内将迎来新的增长周期。</div></div>\n";
    }
    return p;
  }();
  return page;
}

// The saved real result pages joined, when they are beside the project.
const std::string& RealPages() {
  static const std::string pages = [] {
    std::string joined;
    const std::filesystem::path folder(JICHUAN_SERP_FIXTURES);
    if (!std::filesystem::is_directory(folder)) return joined;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".html") continue;
      std::ifstream file(entry.path(), std::ios::binary);
      joined.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return joined;
  }();
  return pages;
}

const std::string& PageFor(const benchmark::State& state) {
  return state.range(0) == 0 ? ResultLikePage() : RealPages();
}

void BM_ConvertUtf8ToAnsi(benchmark::State& state) {
  if (PageFor(state).empty()) return state.SkipWithError("no saved real pages beside the project");
  const jichuan::ByteText page(PageFor(state));
  for (auto _ : state) benchmark::DoNotOptimize(jichuan::ConvertUtf8ToAnsi(page));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.View().size()));
}
BENCHMARK(BM_ConvertUtf8ToAnsi)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_BulkIconvFloor(benchmark::State& state) {
  const std::string& page = PageFor(state);
  if (page.empty()) return state.SkipWithError("no saved real pages beside the project");
  iconv_t cd = iconv_open("CP936", "UTF-8");
  std::string out(page.size() * 2, '\0');
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(page.data());
    size_t in_left = page.size();
    char* to = out.data();
    size_t to_left = out.size();
    // Like any correct conversion, go on past a character GBK cannot hold.
    while (iconv(cd, &in, &in_left, &to, &to_left) == static_cast<size_t>(-1) && in_left > 0) {
      const auto lead = static_cast<unsigned char>(*in);
      const size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      const size_t skip = std::min(width, in_left);
      in += skip;
      in_left -= skip;
      *to++ = '?';
      --to_left;
    }
    benchmark::DoNotOptimize(to);
  }
  iconv_close(cd);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_BulkIconvFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  // Argument 0 is the result-like page, 1 the saved real pages.
  return jichuan::bench::RunBenchmarksWithRatios(
      argc, argv,
      {{"result-like page: ConvertUtf8ToAnsi / bulk iconv floor", "BM_ConvertUtf8ToAnsi/0",
        "BM_BulkIconvFloor/0", 2},
       {"saved real pages: ConvertUtf8ToAnsi / bulk iconv floor", "BM_ConvertUtf8ToAnsi/1",
        "BM_BulkIconvFloor/1", 2}});
}
