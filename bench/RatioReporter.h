// Console reporter that also keeps each benchmark's fastest time per
// iteration (seconds, by function name), so a program can print its ratio
// lines from the quietest runs of a noisy machine.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> fastest;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0)
                continue;
            double t = r.real_accumulated_time / static_cast<double>(r.iterations);
            auto it = fastest.find(r.run_name.function_name);
            if (it == fastest.end() || t < it->second)
                fastest[r.run_name.function_name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
