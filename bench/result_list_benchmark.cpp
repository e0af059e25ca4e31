// The result list with 100,000 rows: filling it while it is shown, and drawing
// it scrolled to the middle. Runs on whatever Qt platform is set
// (QT_QPA_PLATFORM=offscreen needs no display).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <string>
#include <vector>

#include "app/result_list.h"
#include "search/byte_text.h"

namespace {

constexpr int kRows = 100'000;

std::vector<jichuan::ResultRow> SampleRows() {
  std::vector<jichuan::ResultRow> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(i);
    // "西昌新闻" in GBK, then the row number.
    rows.push_back({jichuan::ByteText("\xCE\xF7\xB2\xFD\xD0\xC2\xCE\xC5 " + n),
                    jichuan::ByteText("https://www.example.com/news/" + n + ".html")});
  }
  return rows;
}

void FillShownList(benchmark::State& state) {
  const std::vector<jichuan::ResultRow> rows = SampleRows();
  jichuan::ResultList list(nullptr);
  list.resize(1134, 495);
  list.show();
  for (auto _ : state) {
    list.Rows().RemoveAllRows();
    for (const jichuan::ResultRow& row : rows) list.Rows().AppendRow(row.title, row.url);
    QApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(FillShownList)->Unit(benchmark::kMillisecond);

void DrawScrolledList(benchmark::State& state) {
  jichuan::ResultList list(nullptr);
  list.resize(1134, 495);
  for (const jichuan::ResultRow& row : SampleRows()) list.Rows().AppendRow(row.title, row.url);
  list.show();
  int page = 0;
  for (auto _ : state) {
    list.verticalScrollBar()->setValue(kRows / 2 + (page++ % 100) * 20);
    benchmark::DoNotOptimize(list.grab());
  }
}
BENCHMARK(DrawScrolledList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
