// What every visual effect shares: its times, the operations the effect
// system drives, the 46 type names and the factory by type number.
#pragma once

#include "Fx/Engine/EffectList.h"

#include <string>
#include <vector>

namespace Effects {

struct CEffectPool;

constexpr float kEffectForever = 3.4028235e38f;
constexpr int kEffectTypeCount = 46;

enum EffectType {
    EFFECT_NONE = 0,
    EFFECT_MODELEFFECT = 5,
    EFFECT_SKYTINT = 11,
    EFFECT_SHAPEDGUIDE = 17,
    EFFECT_MODEL = 28,
    EFFECT_GLOBALLIGHT = 41,
};

class CEffectBase {
public:
    CEffectBase() = default;
    CEffectBase(const CEffectBase&) = delete;
    CEffectBase& operator=(const CEffectBase&) = delete;
    virtual ~CEffectBase() = default;
    virtual int GetType() const { return EFFECT_NONE; }
    virtual const char* GetTypeName() const { return "EFFECT_NONE"; }
    virtual bool Init() = 0;
    virtual bool Begin(const char* params);
    virtual bool UpdateStep(float step) {
        (void)step;
        return true;
    }
    virtual bool UpdateFrame(float dt) {
        (void)dt;
        return true;
    }
    virtual bool Hook(int argument) {
        (void)argument;
        return true;
    }
    virtual bool End() {
        Active = false;
        return true;
    }
    virtual bool SetParam(const char* command) {
        (void)command;
        return true;
    }
    // answer holds 256 bytes.
    virtual bool GetParam(const char* query, char* answer) {
        (void)query;
        (void)answer;
        return true;
    }
    virtual void Release() = 0;
    virtual void ReleaseLast() { Release(); }

    // One world step: false once the effect has finished.
    bool Step(float dt);

    std::string Name; // empty while not live under a name
    CEffectPool* Pool = nullptr;
    float SlotTimeStep = 0;
    float SlotAccumulator = 0;
    float SlotTime = 0;
    float FrameTime = 0;
    float LifeTime = 0;
    bool Active = false;
};

// A pool of ready instances of one type; the effect system owns it.
struct CEffectPool {
    std::string Name; // empty for the type's default pool
    std::string InitText;
    CEffectList waiting; // taken from the front, returned to the back
    bool Preloaded = false;
    int type = 0;
};

void CreateEffectTypeRegistry();
void DestroyEffectTypeRegistry();
int GetEffectTypeByName(const char* name);
// buffer holds at least 24 bytes.
void WriteEffectTypeName(int type, char* buffer);
const char* EffectTypeName(int type);
CEffectBase* CreateEffectByType(int type);
// The class behind a type number. The effects library fills the table at
// start-up; until then (and in the layers below it) a type makes a
// CEffectCommandLog, the model effect its own class.
typedef CEffectBase* (*EffectTypeFactory)();
void SetEffectTypeFactory(int type, EffectTypeFactory make);

// Splits a command text into its word and its argument (after the first
// blank); true when the given word is a prefix of the command name.
bool EffectCommandIs(const char* word, size_t wordLength, const char* command);

// What a type makes before its class is installed: it keeps the command
// lines it is given and shows nothing.
class CEffectCommandLog : public CEffectBase {
public:
    explicit CEffectCommandLog(int type) : m_type(type) {}
    int GetType() const override { return m_type; }
    const char* GetTypeName() const override { return EffectTypeName(m_type); }
    bool Init() override {
        SlotTimeStep = kEffectForever;
        LifeTime = kEffectForever;
        return true;
    }
    bool Begin(const char* params) override {
        commands.clear();
        return CEffectBase::Begin(params);
    }
    bool SetParam(const char* command) override {
        if (command)
            commands.push_back(command);
        return true;
    }
    void Release() override {}
    std::vector<std::string> commands;

private:
    int m_type;
};

} // namespace Effects
