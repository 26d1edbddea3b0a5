// Console reporter that also keeps each benchmark's fastest time per
// iteration (seconds), so a program can print its ratio lines from the
// quietest runs of a noisy machine. Times are kept by function name (the
// fastest over all its arguments) and by the name with its arguments
// ("BM_Read/4096"); runs that failed are left out. The median of a name's
// runs is kept too, for figures taken over interleaved repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> fastest;
    std::map<std::string, std::vector<double>> all;

    // Seconds per iteration of the fastest run of name; 0 when none ran.
    double Fastest(const std::string& name) const {
        auto it = fastest.find(name);
        return it == fastest.end() ? 0.0 : it->second;
    }

    // Seconds per iteration of the median run of name (the mean of the
    // middle two for an even count); 0 when none ran.
    double Median(const std::string& name) const {
        auto it = all.find(name);
        if (it == all.end() || it->second.empty())
            return 0.0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const size_t n = t.size();
        return n % 2 ? t[n / 2] : 0.5 * (t[n / 2 - 1] + t[n / 2]);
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
        all[name].push_back(t);
        auto it = fastest.find(name);
        if (it == fastest.end() || t < it->second)
            fastest[name] = t;
    }
};
