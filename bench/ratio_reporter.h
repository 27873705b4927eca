/*
 * Extends Google Benchmark's console reporter. ReportRuns stores each plain iteration run's wall
 * and processor time under its function name, converted to one chosen unit, and still prints the
 * usual lines. Finalize then prints a second table that pairs every name ending in the suffix with
 * the name that has "_raw" in place of that suffix. The map fills across all ReportRuns calls and
 * is read only in Finalize, so the table comes after every benchmark has run.
 */
#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vd::bench {

// The console report, then each benchmark named "<work><suffix>" against its
// raw sqlite3 twin "<work>_raw": the wall time, and the processor time, which a
// machine busy with other work inflates less; the ratio is of wall times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(std::string suffix, benchmark::TimeUnit unit) : suffix_(std::move(suffix)), unit_(unit) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregate rows such as mean or median, and runs with no iterations, are left out so
            // that only measured runs enter the map.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // Example: unit_ in milliseconds (multiplier 1e3) and a run in nanoseconds (1e9) give
            // a scale of 1e-6, so 2,500,000 ns becomes 2.5 ms.
            const double scale =
                benchmark::GetTimeUnitMultiplier(unit_) / benchmark::GetTimeUnitMultiplier(run.time_unit);
            times_[run.run_name.function_name] = {run.GetAdjustedRealTime() * scale,
                                                  run.GetAdjustedCPUTime() * scale};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const char* unit = benchmark::GetTimeUnitString(unit_);
        std::printf("\n%-16s %21s %21s %8s\n", "", "program", "raw sqlite3", "ratio");
        std::printf("%-16s %10s %10s %10s %10s %8s\n", "work", "wall", "cpu", "wall", "cpu", "(wall)");
        for (const auto& [name, program] : times_) {
            if (!name.ends_with(suffix_))
                continue;
            // With suffix "_tdm", "YearSummary_tdm" gives the work "YearSummary", which is paired
            // with "YearSummary_raw". A program run without a raw twin prints no line.
            const std::string work = name.substr(0, name.size() - suffix_.size());
            const auto raw = times_.find(work + "_raw");
            if (raw != times_.end())
                std::printf("%-16s %7.1f %s %7.1f %s %7.1f %s %7.1f %s %7.2fx\n", work.c_str(), program.wall,
                            unit, program.cpu, unit, raw->second.wall, unit, raw->second.cpu, unit,
                            program.wall / raw->second.wall);
        }
    }

private:
    struct Times {
        double wall;
        double cpu;
    };
    std::string suffix_;
    benchmark::TimeUnit unit_;
    std::map<std::string, Times> times_;
};

} // namespace vd::bench
