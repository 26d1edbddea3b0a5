// Console reporter that also keeps each benchmark's fastest time per
// iteration (seconds), so a program can print its ratio lines from the
// quietest runs of a noisy machine. Times are kept by function name (the
// fastest over all its arguments) and by the name with its arguments
// ("BM_Read/4096"); runs that failed are left out.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> fastest;

    // Seconds per iteration of the fastest run of name; 0 when none ran.
    double Fastest(const std::string& name) const {
        auto it = fastest.find(name);
        return it == fastest.end() ? 0.0 : it->second;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0 || r.error_occurred)
                continue;
            double t = r.real_accumulated_time / static_cast<double>(r.iterations);
            Keep(r.run_name.function_name, t);
            if (!r.run_name.args.empty())
                Keep(r.run_name.function_name + "/" + r.run_name.args, t);
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    void Keep(const std::string& name, double t) {
        auto it = fastest.find(name);
        if (it == fastest.end() || t < it->second)
            fastest[name] = t;
    }
};
