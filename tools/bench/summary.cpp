#include "bench/summary.h"

#include <cstdio>

SummaryReporter::SummaryReporter() : ConsoleReporter(OO_Tabular) {}

void SummaryReporter::ReportRuns(const std::vector<Run>& reports) {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.error_occurred || (!single && !median)) {
            continue;
        }
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) {
            name += "/" + run.run_name.args;
        }
        // A benchmark that measures the process's CPU time is judged by it, the others by
        // the time on the clock.
        const double time = run.run_name.time_type.find("process_time") != std::string::npos
                                ? run.GetAdjustedCPUTime()
                                : run.GetAdjustedRealTime();
        results[name] = Result{time, run.time_unit};
        for (const auto& [counter, value] : run.counters) {
            counters[name][counter] = value.value;
        }
        medians = medians || median;
    }
}

void SummaryReporter::printTimes(const std::vector<std::string>& order) const {
    std::printf("\nPer iteration, %s:\n", medians ? "medians of the repetitions" : "single runs");
    for (const std::string& name : order) {
        const auto found = results.find(name);
        if (found != results.end()) {
            std::printf("  %-30s %10.2f %s\n", name.c_str(), found->second.time,
                        benchmark::GetTimeUnitString(found->second.unit));
        }
    }
}

void SummaryReporter::printRatio(const char* numerator, const char* denominator,
                                 double goal) const {
    const double top = seconds(numerator);
    const double bottom = seconds(denominator);
    if (top <= 0.0 || bottom <= 0.0) {
        std::printf("%s / %s: not measured (both benchmarks must run)\n", numerator, denominator);
        return;
    }
    const double ratio = top / bottom;
    std::printf("%s / %s = %.3f (goal <= %.2f: %s)\n", numerator, denominator, ratio, goal,
                ratio <= goal ? "met" : "NOT met");
}

void SummaryReporter::printRatio(const char* numerator, const char* denominator) const {
    const double top = seconds(numerator);
    const double bottom = seconds(denominator);
    if (top > 0.0 && bottom > 0.0) {
        std::printf("%s / %s = %.2f\n", numerator, denominator, top / bottom);
    }
}

void SummaryReporter::printCounterRatio(const char* name, const char* numerator,
                                        const char* denominator, double goal) const {
    const auto found = counters.find(name);
    if (found == counters.end() || found->second.count(numerator) == 0 ||
        found->second.count(denominator) == 0 || found->second.at(denominator) <= 0.0) {
        std::printf("%s: %s / %s: not measured\n", name, numerator, denominator);
        return;
    }
    const double top = found->second.at(numerator);
    const double bottom = found->second.at(denominator);
    const double ratio = top / bottom;
    std::printf("%s: %s / %s = %.3f (%.1f / %.1f; goal <= %.2f: %s)\n", name, numerator,
                denominator, ratio, top, bottom, goal, ratio <= goal ? "met" : "NOT met");
}

void SummaryReporter::printRateRatio(const char* name, const char* baseline, double goal) const {
    const double time = seconds(name);
    const double base = seconds(baseline);
    if (time <= 0.0 || base <= 0.0) {
        std::printf("%s against %s: not measured (both benchmarks must run)\n", name, baseline);
        return;
    }
    const double ratio = base / time;
    std::printf(
        "%s runs at %.2f x %s's rate (goal >= %.2f: %s); on this machine, at this load, %.0f and "
        "%.0f per second\n",
        name, ratio, baseline, goal, ratio >= goal ? "met" : "NOT met", 1.0 / time, 1.0 / base);
}

void SummaryReporter::printRatioPerFrame(const char* name, const char* framesCounter,
                                         const char* denominator, double goal) const {
    const auto found = counters.find(name);
    const double bottom = seconds(denominator);
    if (found == counters.end() || found->second.count(framesCounter) == 0 || bottom <= 0.0 ||
        seconds(name) <= 0.0) {
        std::printf("%s per frame / %s: not measured (both benchmarks must run)\n", name,
                    denominator);
        return;
    }
    const double perFrame = seconds(name) / found->second.at(framesCounter);
    const double ratio = perFrame / bottom;
    std::printf("%s per frame / %s = %.3f (%.1f ns / %.1f ns; goal <= %.2f: %s)\n", name,
                denominator, ratio, perFrame * 1e9, bottom * 1e9, goal,
                ratio <= goal ? "met" : "NOT met");
}

void SummaryReporter::printPerThousand(const char* work, const char* frame, double items,
                                       double goal) const {
    const double workTime = seconds(work);
    const double frameTime = seconds(frame);
    if (workTime <= 0.0 || frameTime <= 0.0 || items <= 0.0) {
        std::printf("%s / %s: not measured\n", work, frame);
        return;
    }
    const double perThousand = workTime / frameTime / (items / 1000.0);
    std::printf("%s = %.1f of %s per 1,000 objects (goal < %.0f: %s)\n", work, perThousand, frame,
                goal, perThousand < goal ? "met" : "NOT met");
}

double SummaryReporter::seconds(const std::string& name) const {
    const auto found = results.find(name);
    if (found == results.end()) {
        return 0.0;
    }
    return found->second.time / benchmark::GetTimeUnitMultiplier(found->second.unit);
}
