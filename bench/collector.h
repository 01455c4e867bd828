// A console reporter that also keeps each benchmark's fastest repetition, in
// nanoseconds per iteration, for the side-by-side summaries the benchmarks print.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class FastestRunCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    // The least of each benchmark's "instructions" counter, where it reports one.
    std::map<std::string, double> instructions;
    // Processor time instead of real time: fairer on a busy machine.
    bool cpu_time = false;

    // The fastest repetition is the least disturbed by other work on the machine.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const double in_unit = cpu_time ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
            const double t = in_unit / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
            auto it = ns.find(r.benchmark_name());
            if (it == ns.end() || t < it->second) ns[r.benchmark_name()] = t;
            const auto counted = r.counters.find("instructions");
            if (counted != r.counters.end() && counted->second.value > 0) {
                auto least = instructions.find(r.benchmark_name());
                if (least == instructions.end() || counted->second.value < least->second)
                    instructions[r.benchmark_name()] = counted->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
