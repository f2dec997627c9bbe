// The main function of the Google Benchmark programs: the library's own, except that a benchmark that
// reports an error (SkipWithError) or runs no iteration fails the program, and that with OBEL_BENCH_SMOKE=1
// every benchmark runs a single iteration (BenchRun.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchRun.h"

namespace {

// Shows the runs through the reporter the command line chose and keeps the ones that failed.
class FailureCountingReporter : public benchmark::BenchmarkReporter {
public:
    explicit FailureCountingReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) failures_.push_back(r.benchmark_name() + ": " + r.error_message);
            else if (r.iterations == 0 && r.run_type == Run::RT_Iteration)
                failures_.push_back(r.benchmark_name() + ": no iteration ran");
        }
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }

    const std::vector<std::string>& failures() const { return failures_; }

private:
    benchmark::BenchmarkReporter* shown_;
    std::vector<std::string> failures_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    // Benchmarks without an iteration count of their own stop after their first iteration too.
    std::string oneIteration = "--benchmark_min_time=0";
    if (obelbench::smoke() && args.size() >= 1) args.insert(args.begin() + 1, oneIteration.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    std::unique_ptr<benchmark::BenchmarkReporter> shown(benchmark::CreateDefaultDisplayReporter());
    FailureCountingReporter reporter(shown.get());
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (ran == 0) {
        std::fprintf(stderr, "%s: no benchmark ran\n", argc > 0 ? argv[0] : "bench");
        return 1;
    }
    for (const std::string& f : reporter.failures()) std::fprintf(stderr, "benchmark failed: %s\n", f.c_str());
    return reporter.failures().empty() ? 0 : 1;
}
