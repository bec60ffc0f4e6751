#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the console table and keeps each benchmark's per-iteration time: its single run, or
// its median over repetitions, for the summary after the table.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    SummaryReporter();
    void ReportRuns(const std::vector<Run>& reports) override;

    // The times in the order given.
    void printTimes(const std::vector<std::string>& order) const;
    // "label = figure (goal <= goal: met)", or why it was not measured.
    void printRatio(const char* numerator, const char* denominator, double goal) const;
    // The same for a ratio that has no goal, shown for scale.
    void printRatio(const char* numerator, const char* denominator) const;
    // The ratio of two counters of one benchmark, with their values and the goal.
    void printCounterRatio(const char* name, const char* numerator, const char* denominator,
                           double goal) const;
    // How many times the baseline's rate `name` runs at: "A runs at R x B's rate (goal >= G:
    // met)", each figure's rate after it "on this machine, at this load".
    void printRateRatio(const char* name, const char* baseline, double goal) const;
    // "name per frame / denominator = figure (goal ...)" for a benchmark whose iteration
    // plays as many frames as its counter says.
    void printRatioPerFrame(const char* name, const char* framesCounter, const char* denominator,
                            double goal) const;
    // How many `frame` iterations one `work` iteration costs per 1,000 of its `items`, against
    // a goal of less than `goal`.
    void printPerThousand(const char* work, const char* frame, double items, double goal) const;

  private:
    struct Result {
        double time;  // in unit
        benchmark::TimeUnit unit;
    };
    std::map<std::string, Result> results;
    std::map<std::string, std::map<std::string, double>> counters;
    bool medians = false;

    // Seconds per iteration, 0 when the benchmark did not run.
    double seconds(const std::string& name) const;
};
