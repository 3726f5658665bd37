#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

// Runs the command once per iteration as a whole process and records its
// time and peak memory under `key` in the run's results, for the summary
// to set beside its floor. An iteration fails the benchmark when the
// command ends with another status than 0, or when `expected` is given
// and its standard output does not hold it (an empty `expected`
// asks only for the status).
void runAndRecord(benchmark::State& state, const QString& key, const std::vector<std::string>& command,
                  const std::string& expected);
// The same for a command whose exit status up to `highestStatus` says it
// did its work (nadbavka-letters's 1: letters made, with lines to tell of).
void runAndRecordUpTo(benchmark::State& state, const QString& key, const std::vector<std::string>& command,
                      int highestStatus);
