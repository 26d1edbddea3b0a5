// Action tracks: named rows of frame ranges over an action's animation.
//
// A track has count segments and count + 1 frame keys; segment i covers the
// frames key[i] .. key[i + 1], and a frame on a shared key belongs to the
// lower segment. Each action owns one container of tracks, split into the
// tracks with script callbacks (OnSwitch, OnMove) and the plain ones; each
// animation channel owns a track controller that remembers, per callback
// track, which segment the channel was in, and reports moves and switches.
// Persistent tracks are written into the action's persistent record.
#pragma once

#include "Actions/NodeModifier.h"
#include "Global/Name.h"
#include "Global/Script/ScriptMembers.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class cSingleTable;
class cTrackContainer;

class cActionTrackSegment : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cActionTrackSegment);

public:
    cActionTrackSegment() { SetScriptClass(GetScriptClass()); }
    const char* GetTypeName() const override { return "ActionTrackSegment"; }
    bool AccessInt(const char* name, int* value, bool set) override;

    int* keys = nullptr; // the owning track's key array (keys[index], keys[index + 1])
    int index = 0;
    uint8_t bEmpty = 0;
    CName Info;
};

class cActionTrack final : public cBaseScriptTypeArray<cActionTrackSegment> {
    SCRIPT_CLASS_DECLARE(cActionTrack);

public:
    explicit cActionTrack(const char* name = nullptr);
    ~cActionTrack() override;
    const char* GetTypeName() const override { return "ActionTrack"; }
    const char* GetDescription() const override { return Name.c_str() ? Name.c_str() : ""; }
    bool AccessInt(const char* name, int* value, bool set) override;
    void Resize(int n) override;

    // The segment index of a frame: -1 before the first key or without keys,
    // count after the last key.
    int SegmentIndexAt(float frame) const {
        const int n = int(m_keys.size()) - 1;
        if (n < 1)
            return -1;
        const float f = std::trunc(frame);
        if (f < float(m_keys[0]))
            return -1;
        if (f > float(m_keys[size_t(n)]))
            return n;
        for (int i = 0; i < n; ++i)
            if (float(m_keys[size_t(i) + 1]) >= f)
                return i;
        return n;
    }
    cActionTrackSegment* SegmentAt(float frame) { return GetItem(SegmentIndexAt(frame)); }
    int GetKey(int i) const { return i >= 0 && i < int(m_keys.size()) ? m_keys[size_t(i)] : 0; }
    void SetKey(int i, int value) {
        if (i >= 0 && i < int(m_keys.size()))
            m_keys[size_t(i)] = value;
    }
    bool HasCallbacks() const { return OnSwitch.IsSet() || OnMove.IsSet(); }

    bool SetOnSwitch(const char* text);
    bool SetOnMove(const char* text);
    const char* GetOnSwitch() const { return OnSwitch.GetName(); }
    const char* GetOnMove() const { return OnMove.GetName(); }
    cActionTrack* GetNextTrack() const { return next; }

    void SaveDefinition(cSingleTable& table);
    // Reads the definition after the name; false when the stream broke.
    bool LoadDefinition(cSingleTable& table);

    CName Name;
    cPy_Function OnSwitch, OnMove;
    CName Info;
    uint8_t bPersistent = 0;
    cActionTrack* next = nullptr;
    cTrackContainer* container = nullptr;

private:
    std::vector<int> m_keys;
};

class cTrackContainer : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cTrackContainer);

public:
    cTrackContainer() { SetScriptClass(GetScriptClass()); }
    ~cTrackContainer() override;
    cTrackContainer(const cTrackContainer&) = delete;
    cTrackContainer& operator=(const cTrackContainer&) = delete;
    const char* GetTypeName() const override { return "TrackContainer"; }

    cActionTrack* AddTrack(const char* name);
    cActionTrack* FindTrack(const char* name) const;
    bool DeleteTrack(const char* name);
    // Puts the track first in the list its callbacks call for.
    void Relist(cActionTrack* track);

    // Every track, by name.
    template <class F> void ForEachTrack(F fn) const {
        for (const auto& entry : m_table)
            fn(entry.second);
    }
    cActionTrack* FirstActive() const { return m_active; }
    cActionTrack* FirstWatch() const { return m_watch; }
    int GetNum() const { return m_num; }
    int GetNumActive() const { return m_numActive; }

    int ScriptAdd(const sArgCollection* args, lua_State* state);
    int ScriptGet(const sArgCollection* args, lua_State* state);
    int ScriptDel(const sArgCollection* args, lua_State* state);

private:
    void Unlink(cActionTrack* track);
    cActionTrack* GetFirstActiveObject() const { return m_active; }

    std::map<std::string, cActionTrack*, std::less<>> m_table;
    cActionTrack* m_active = nullptr;
    cActionTrack* m_watch = nullptr;
    int m_num = 0;
    int m_numActive = 0;
};

// The segment of the named track at a frame, or null (absent track or frame).
cActionTrackSegment* GetSegmentAt(cTrackContainer* container, const char* name, float frame);

// Advances whenever a container gains or loses a track or is destroyed: a
// track found by name stays the right one while the stamp is unchanged.
extern uint32_t g_trackLayoutStamp;
inline uint32_t TrackLayoutStamp() {
    return g_trackLayoutStamp;
}

class cTrackController : public cBaseScriptType {
public:
    cTrackController() = default;
    void Update(cBaseScriptType* entity, cTrackContainer* container, float frame);
    // The step of Update when it has nothing to report (the container is the last one and has no
    // callback tracks); false, changing nothing, when Update has work to do.
    bool UpdateQuiet(const cTrackContainer* container, float frame) {
        if (!container || container != m_last.Get() || container->FirstActive() || container->GetNumActive() != 0)
            return false;
        m_lastFrame = frame;
        return true;
    }
    // Reports one move or switch of a track to its callbacks.
    static void Notify(cBaseScriptType* entity, cActionTrack* track, cActionTrackSegment* oldSegment,
                       cActionTrackSegment* newSegment, float frame);

private:
    void Grow(int count);

    std::vector<int> m_index;
    cWeakRef m_last; // the container of the channel's last action (null once it is gone)
    float m_lastFrame = -1.0f;
};
