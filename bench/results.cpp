/*
 * Gathers times in seconds under a name in one process-wide store, from which the summary reads
 * medians once the benchmarks have run.
 */
#include "results.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

Results& Results::instance()
{
    static Results results;
    return results;
}

void Results::addAll(const QString& name, const std::vector<double>& seconds)
{
    auto& all = times_[name];
    all.insert(all.end(), seconds.begin(), seconds.end());
}

double Results::medianMs(const QString& name) const
{
    const auto found = times_.find(name);
    if (found == times_.end() || found->second.empty())
        return -1;
    // Sorts a copy, so the stored times keep their order.
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this is the upper middle value: the third of four.
    return sorted[sorted.size() / 2] * 1000;
}

void runBenchmarks(int& argc, char** argv, void (*printSummary)())
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    std::fflush(stdout);
    benchmark::Shutdown();
}
