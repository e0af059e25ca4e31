// Benchmark programs whose targets are ratios of two benchmarks' times.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace jichuan::bench {

struct Ratio {
  std::string what;
  std::string numerator;  // a benchmark's name with its arguments, as "BM_Scan/4"
  std::string denominator;
  double target;  // the ratio should stay at or below it
};

// The console report, then each ratio, on the least CPU time of each
// benchmark's repetitions: other work on the machine disturbs that figure least.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      const double time = run.GetAdjustedCPUTime();
      const auto [known, added] = times_.try_emplace(name, time);
      if (!added) known->second = std::min(known->second, time);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Ratio& ratio : ratios_) {
      const auto top = times_.find(ratio.numerator);
      const auto bottom = times_.find(ratio.denominator);
      if (top == times_.end() || bottom == times_.end() || bottom->second <= 0) continue;
      std::printf("%s = %.2f (target <= %.1f)\n", ratio.what.c_str(), top->second / bottom->second,
                  ratio.target);
    }
  }

 private:
  std::vector<Ratio> ratios_;
  std::map<std::string, double> times_;
};

// The whole main of such a program.
inline int RunBenchmarksWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace jichuan::bench
