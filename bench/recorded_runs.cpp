#include "recorded_runs.h"

#include "child_process.h"
#include "results.h"

#include <algorithm>

void runAndRecord(benchmark::State& state, const QString& key, const std::vector<std::string>& command,
                  const std::string& expected)
{
    long peak = 0;
    for (auto _ : state) {
        const ChildRun run = runChild(command);
        if (run.status != 0 || run.output.find(expected) == std::string::npos) {
            state.SkipWithError(("the program failed: " + run.output).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        Results::instance().add(key, run.seconds);
        Results::instance().add(key + QStringLiteral("|peak"), double(run.peakKilobytes) / 1024 / 1000);
        peak = std::max(peak, run.peakKilobytes);
    }
    state.counters["peak_MiB"] = double(peak) / 1024;
}
