#pragma once

#include <QString>
#include <map>
#include <vector>

// Times each benchmark measured, by name, for the summary printed after the run.
class Results {
public:
    static Results& instance();

    void add(const QString& name, double seconds) { times_[name].push_back(seconds); }
    void addAll(const QString& name, const std::vector<double>& seconds);
    // The median in milliseconds, or a negative number if nothing was measured.
    double medianMs(const QString& name) const;

private:
    std::map<QString, std::vector<double>> times_;
};

// Runs the benchmarks the command line selects, then prints the summary
// against the targets after Google Benchmark's own tables.
void runBenchmarks(int& argc, char** argv, void (*printSummary)());
