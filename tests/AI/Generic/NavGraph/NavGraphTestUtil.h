// A graph object whose points, level box and CreateAllGraphs a test sets,
// and the AI log lines of each test.
#pragma once

#include "AI/Generic/NodesWorldSup.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Opens the inner state of a navigation graph to tests, which lay out its points by hand and
// script what its loading and building steps return. SetGraphs fills the same arrays the base
// class works on, while the overrides log their calls or hand them to a function of the test. The
// fixture below sorts debug lines into lists by channel for the length of one test.
class TestGraph : public CNodesWorldSup {
public:
    explicit TestGraph(const GraphFileKind& kind = kGraphFiles3D) : CNodesWorldSup(kind) {}

    // Loads graphs of these points, without links, as the loader lays them out.
    void SetGraphs(const std::vector<std::vector<V3D>>& graphs, bool values = false) {
        // Frees the old arrays first, because the pointers to them are overwritten below.
        ReleaseGraphMemory();
        size_t total = 0;
        for (const auto& g : graphs)
            total += g.size();
        // calloc zeroes the points, so they start without links, and an empty graph still gets a
        // block of one.
        m_points = static_cast<PointVis*>(std::calloc(total ? total : 1, sizeof(PointVis)));
        m_numPointVis = int(total);
        if (values)
            m_linkValues = static_cast<float**>(std::calloc(total ? total : 1, sizeof(float*)));
        m_numGraphs = 0;
        int base = 0;
        for (const auto& g : graphs) {
            for (size_t i = 0; i < g.size(); ++i)
                m_points[base + int(i)].position = g[i];
            // Slots are windows into one shared array: graphs of 3 and 2 points start at 0 and 3.
            m_graphs[m_numGraphs] = GraphSlot{m_points + base, m_numGraphs, int(g.size())};
            ++m_numGraphs;
            base += int(g.size());
        }
    }
    void SetLevelBox(const V3D& minimum, const V3D& maximum) {
        m_levelMin = minimum;
        m_levelMax = maximum;
    }
    void SetFolder(const char* folder) { std::snprintf(m_levelFolder, sizeof(m_levelFolder), "%s", folder); }
    PointVis* At(int i) { return m_points + i; }
    // One beyond the last point, an address to compare with and not to read.
    PointVis* Past() { return m_points + m_numPointVis; }

    // Fails unless the test has supplied createAll.
    bool CreateAllGraphs() override { return createAll ? createAll(this) : false; }
    bool Load() override {
        ++loads;
        return loadResult;
    }
    // Notes the graph number in place of building, so built shows which graphs were asked for and
    // in what order.
    bool IniNodesWorldCoreWrite1(GraphInfo* info) override {
        built.push_back(info->graphNumber);
        return true;
    }
    bool Guarded(const std::function<bool()>& step) { return RunGuarded(step); }

    std::function<bool(TestGraph*)> createAll;
    int loads = 0;
    bool loadResult = true;
    std::vector<int> built;
};

// Lines of the AI channels (the graph log too) written during a test.
class GraphLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDebugSink(&GraphLogTest::Sink, this);
        SetDebugChannelOn(DEBUG_CH_AI_TRACE, true);
    }
    // The sink holds a pointer to this fixture, so it has to go before the object dies.
    void TearDown() override {
        SetDebugChannelOn(DEBUG_CH_AI_TRACE, false);
        SetDebugSink(nullptr, nullptr);
    }
    static void Sink(DebugChannel channel, const char* text, void* user) {
        auto* self = static_cast<GraphLogTest*>(user);
        if (channel == DEBUG_CH_AI)
            self->reports.push_back(text);
        else if (channel == DEBUG_CH_AI_TRACE)
            self->trace.push_back(text);
        else
            self->others.push_back(text);
    }
    // Counts lines, not occurrences: a line that holds part twice adds 1.
    static int Count(const std::vector<std::string>& lines, const char* part) {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> reports; // errors reported
    std::vector<std::string> trace;   // graph log and debug output
    std::vector<std::string> others;
};
