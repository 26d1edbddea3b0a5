// cAIMapValidator: the checks of a level's AI data for its designers. It
// collects numbered entries (text, error flag, points) from the navigation
// graphs' checks, the smart objects' collision check and the level script,
// keeps the per-level list of entities the checks skip, and reports the
// entries in a message box and the editor host's list, or to the graph log.
//
// The graphs, the smart objects, the script and the body test live in
// higher libraries: they reach the validator through sAIMapValidatorHooks,
// which the enemy library installs.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// What one navigation graph's check leaves for the validator.
struct sAIGraphCheckResult {
    bool checkOn = false; // the graph holds points
    int numGraphs = 0;
    std::vector<bool> versionOk; // per graph number
    std::vector<V3D> colliding;  // 3D: node, linked node, hit point per link; 2D: node, linked node
    std::vector<V3D> noLink;
    std::vector<V3D> oneWay; // both end points of each one-way link
};

struct sAIMapValidatorHooks {
    // Runs the check of the 3D (or 2D) graph; false when that graph does not exist.
    bool (*checkGraph)(bool threeD, sAIGraphCheckResult* out) = nullptr;
    // The smart objects' collision check (adds kind 3 entries).
    void (*checkSmartObjects)() = nullptr;
    // "AISpecific.ValidateEnemiesNearGraph".
    void (*validateEnemiesNearGraph)() = nullptr;
    // Whether a body of the action class's graph description at the point
    // touches the level; false without a graph or description.
    bool (*bodyCollides)(const char* actClass, bool flying, const V3D& point) = nullptr;
    // The graph log.
    void (*graphLog)(const char* text, uint32_t colour) = nullptr;
};
sAIMapValidatorHooks& AIMapValidatorHooks();

class cAIMapValidator {
public:
    enum { KIND_GRAPH = 2, KIND_SMART_OBJECT = 3 };
    enum { KEY_SIZE = 128, LINE_SIZE = 1024, BUCKETS = 101 };

    struct sWarning {
        int id = 0;
        int kind = 0;
        std::string text;
        bool error = false;
        // The first point; kind 2 entries have a second one.
        V3D position;
        V3D position2;
        bool hasPosition = false;
    };

    static cAIMapValidator* GetInstance();
    static void ReleaseInstance();

    sWarning* AddWarning(int kind, const char* text);
    static void SetWarningPoints(sWarning* entry, const V3D& p1, const V3D& p2);
    void ClearWarnings();
    sWarning* FindWarning(int id);
    const std::deque<sWarning>& GetWarnings() const { return m_warnings; }
    int GetWarningCount() const { return int(m_warnings.size()); }

    void ValidateMap();
    void BuildExclusionList();
    void AddExclusion(const char* level, const char* name);
    bool IsInExclusionList(const char* level, const char* name) const;
    // actClass null: no action class of that name.
    bool CollidesWithGeom(const char* level, const char* name, const char* actClass, bool flying,
                          const V3D& point) const;
    void CheckGraphs();
    void PrintWarnings() const;
    void Report();
    void ReportAtLoad();

    // The exclusion key of a level path: lower-cased, cut to 127 bytes.
    static std::string ExclusionKey(const char* level);
    static int BucketOf(const std::string& key);

private:
    struct sExclusion {
        std::string key;
        std::vector<std::string> names;
    };
    sWarning* AddGraphEntry(const char* text, bool error);
    void AddGraphEntries(const sAIGraphCheckResult& r, bool threeD);
    void SendToHost() const;

    std::deque<sWarning> m_warnings;
    int m_lastId = 0;
    std::vector<sExclusion> m_exclusions[BUCKETS];
};
