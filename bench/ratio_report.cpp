/*
 * Collects timings while the benchmarks run and turns them into a comparison table once they are
 * done. ReportRuns may be called many times, and each call files its usable runs in samples_ under
 * operation and thread count, then variant, then repetition index. Finalize reads that map
 * afterwards and has PrintRow print one line per operation and thread count. The repetition index
 * is what lets a variant be matched with the reference.
 */
#include "bench/ratio_report.h"

#include <algorithm>
#include <cstdio>

namespace kx_bench {
namespace {

// Takes a copy because sorting reorders it. An even count averages the two middle values: {4, 1,
// 3, 2} gives 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  std::vector<Run> shown;
  for (const Run& run : runs) {
    const bool repeated = run.repetitions > 1;
    if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : !repeated) {
      shown.push_back(run);
    }
    if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
    const std::string& name = run.run_name.function_name;
    // Splits at the last slash, so "a/b/c" is operation "a/b", variant "c".
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    const double calls = static_cast<double>(run.iterations);
    // Seconds become nanoseconds per call: 0.002 s over 1,000,000 iterations is 2 ns.
    samples_[{name.substr(0, slash), run.threads}][name.substr(slash + 1)][run.repetition_index] = {
        run.real_accumulated_time * 1e9 / calls, run.cpu_accumulated_time * 1e9 / calls};
  }
  if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

void RatioReporter::PrintRow(const std::string& operation, int64_t threads,
                             const Variants& variants) {
  auto reference = variants.find(reference_);
  std::printf("%-15s %7lld", operation.c_str(), static_cast<long long>(threads));
  for (const auto& [variant, repetitions] : variants) {
    std::vector<double> ratios, wall, cpu;
    for (const auto& [repetition, sample] : repetitions) {
      wall.push_back(sample.wallNs);
      cpu.push_back(sample.cpuNs);
      if (reference == variants.end()) continue;
      // A repetition the reference lacks still counts towards the times, but yields no ratio.
      auto paired = reference->second.find(repetition);
      if (paired != reference->second.end())
        ratios.push_back(sample.wallNs / paired->second.wallNs);
    }
    const double wallNs = Median(wall);
    char cell[64];
    // This is the median of the paired ratios, not the ratio of the medians: times 10, 30, 12
    // against 5, 10, 12 give 2.00x, not 1.20x. Without any pair it prints 0.00x.
    std::snprintf(cell, sizeof cell, "%5.2fx %6.1f/%6.1f ns %6.2f M/s", Median(ratios), wallNs,
                  Median(cpu), wallNs > 0 ? 1e3 / wallNs : 0.0);
    std::printf("  %-34s", cell);
  }
  std::printf("\n");
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  size_t repetitions = 0;
  std::set<std::string> variants;
  for (const auto& [row, byVariant] : samples_) {
    for (const auto& [variant, samples] : byVariant) {
      // Skipped runs can leave the counts uneven, so the heading states the largest.
      repetitions = std::max(repetitions, samples.size());
      variants.insert(variant);
    }
  }
  std::printf(
      "\nMedians over %zu repetitions. Per variant: the time per call as a ratio to %s\n"
      "in the same repetition (for the thread counts its inverse is the throughput\n"
      "ratio), the wall and CPU time per call (CPU summed over the threads), and the\n"
      "calls per second of all threads.\n\n",
      repetitions, reference_.c_str());
  std::printf("%-15s %7s", "operation", "threads");
  for (const std::string& variant : variants) std::printf("  %-34s", variant.c_str());
  std::printf("\n");
  for (const auto& [row, byVariant] : samples_) PrintRow(row.first, row.second, byVariant);
  std::fflush(stdout);
}

}  // namespace kx_bench
