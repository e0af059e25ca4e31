// ConvertUtf8ToAnsi on a result-like page, against the floor of any correct
// conversion: one bulk iconv call from UTF-8 to CP936 over the same bytes.
#include "search/byte_text.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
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

void BM_ConvertUtf8ToAnsi(benchmark::State& state) {
  const jichuan::ByteText page(ResultLikePage());
  for (auto _ : state) benchmark::DoNotOptimize(jichuan::ConvertUtf8ToAnsi(page));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.View().size()));
}
BENCHMARK(BM_ConvertUtf8ToAnsi)->Unit(benchmark::kMicrosecond);

void BM_BulkIconvFloor(benchmark::State& state) {
  const std::string& page = ResultLikePage();
  iconv_t cd = iconv_open("CP936", "UTF-8");
  std::string out(page.size(), '\0');
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(page.data());
    size_t in_left = page.size();
    char* to = out.data();
    size_t to_left = out.size();
    iconv(cd, &in, &in_left, &to, &to_left);
    benchmark::DoNotOptimize(to);
  }
  iconv_close(cd);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_BulkIconvFloor)->Unit(benchmark::kMicrosecond);

// Prints the ratio of the two mean times after the runs (target: at most 2).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const double time = run.GetAdjustedRealTime();
      if (run.benchmark_name().find("ConvertUtf8ToAnsi") != std::string::npos) convert_ = time;
      if (run.benchmark_name().find("BulkIconvFloor") != std::string::npos) floor_ = time;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (convert_ > 0 && floor_ > 0) {
      std::printf("ConvertUtf8ToAnsi / bulk iconv floor = %.2f (target <= 2)\n", convert_ / floor_);
    }
  }

 private:
  double convert_ = 0, floor_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
