// A console reporter that keeps every repetition of every benchmark and, at
// the end, prints for each operation and thread count the median over the
// repetitions of each variant's time ratio to a reference variant, measured
// in the same repetition of the same process, with the median wall and CPU
// time per call of every variant. With repetitions, the console shows only
// the medians of the runs themselves.
//
// Benchmarks are named "<operation>/<variant>". Run them with
// --benchmark_repetitions=N (N >= 5) and
// --benchmark_enable_random_interleaving=true, so the variants alternate and
// a noisy stretch of the machine hits every variant alike.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kx_bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::string reference) : reference_(std::move(reference)) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Sample {
    double wallNs;  // wall time per call over all threads (1 / throughput)
    double cpuNs;   // CPU time per call, summed over the threads
  };
  using Repetitions = std::map<int64_t, Sample>;
  using Variants = std::map<std::string, Repetitions>;

  void PrintRow(const std::string& operation, int64_t threads, const Variants& variants);

  std::string reference_;
  // By operation and thread count.
  std::map<std::pair<std::string, int64_t>, Variants> samples_;
};

}  // namespace kx_bench
