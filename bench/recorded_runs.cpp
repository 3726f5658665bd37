/*
 * Both public functions go through record(), which runs the command, checks how it ended and what
 * it printed, and only then stores its time and peak memory. The first failure stops the
 * benchmark.
 */
#include "recorded_runs.h"

#include "child_process.h"
#include "results.h"

#include <algorithm>
#include <sys/wait.h>

namespace {

void record(benchmark::State& state, const QString& key, const std::vector<std::string>& command,
            const std::string& expected, int highestStatus)
{
    long peak = 0;
    for (auto _ : state) {
        const ChildRun run = runChild(command);
        // A child killed by a signal fails here whatever highestStatus is.
        const bool ended = WIFEXITED(run.status) && WEXITSTATUS(run.status) <= highestStatus;
        // An empty expected text is found at position 0, so it always passes.
        if (!ended || run.output.find(expected) == std::string::npos) {
            state.SkipWithError(("the program failed: " + run.output).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        Results::instance().add(key, run.seconds);
        // KiB to MiB, then divided by 1000 because medianMs() multiplies by 1000: 51200 KiB is
        // stored as 0.05 and read back as 50.
        Results::instance().add(key + QStringLiteral("|peak"), double(run.peakKilobytes) / 1024 / 1000);
        peak = std::max(peak, run.peakKilobytes);
    }
    state.counters["peak_MiB"] = double(peak) / 1024;
}

} // namespace

void runAndRecord(benchmark::State& state, const QString& key, const std::vector<std::string>& command,
                  const std::string& expected)
{
    record(state, key, command, expected, 0);
}

void runAndRecordUpTo(benchmark::State& state, const QString& key, const std::vector<std::string>& command,
                      int highestStatus)
{
    record(state, key, command, std::string(), highestStatus);
}
