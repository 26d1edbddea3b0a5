// Positional sounds (see PositionalSound.h).
#include "Sound/PositionalSound.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Global/Gvar/Gvar.h"
#include "Global/HashTable3.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// State shared by the free sounds. The list is circular with this node as its head, so walks end
// on reaching it again; the table finds the same sounds by name. Attached sounds are in neither.
// The rename counter only grows, even across DeleteAllPositionalSounds.
struct sPosSoundGlobals {
    cLinkNode list;
    CHashTable3 table{457, true};
    bool enabled = true;
    int renameCounter = 0;
};

sPosSoundGlobals& G() {
    static sPosSoundGlobals g;
    return g;
}

// Must stay above the gvar that takes its address: objects in one source file are constructed in
// order of definition.
std::string g_debugShow;
cSGvar DebugPosSoundShowGvar("DebugPosSoundShow", &g_debugShow, nullptr, 0, "'' to show all the sounds.\n");

// The upper end is inclusive: a Rand() of 32767 gives exactly 1.0, so code that turns the result
// into an index has to clamp it.
float Rand01() {
    return float(Rand()) / 32767.0f;
}

// The double wins when both are given. At least one pointer must be non-null, which AccessAny
// checks before it calls this for a set.
float Number(const double* number, const int* integer) {
    return number ? float(*number) : float(*integer);
}

const char* const kEmitterNames[cPositionalSound::EMITTERS] = {"Sound", "Sound2", "Sound3", "Sound4"};

} // namespace

std::string& DebugPosSoundShow() {
    return g_debugShow;
}

// The random first delay of 0 to 3 s keeps interval sounds created together from all firing in the
// same frame. The link's element must point back here, because list walks cast it to reach the
// sound.
cPositionalSound::cPositionalSound() : m_timer(Rand01() * 3.0f) {
    m_link.element = this;
    for (sSoundEmitter& e : m_emitters)
        e.params.spatial = 1.0f;
}

cPositionalSound::~cPositionalSound() {
    for (sSoundEmitter& e : m_emitters)
        e.Stop();
    LeaveTable();
    m_link.Unlink();
}

// The flag records whether this object's own entry went in, so LeaveTable can't remove an entry
// that another sound holds under the same name.
void cPositionalSound::EnterTable() {
    if (!m_inTable && G().table.InsertUnique(m_name.c_str(), this, false))
        m_inTable = true;
}

// Removal goes by the current m_name, so it has to run before the name changes. Calling it again
// is harmless because the flag is cleared.
void cPositionalSound::LeaveTable() {
    if (m_inTable)
        G().table.Remove(m_name.c_str(), nullptr);
    m_inTable = false;
}

// One way: nothing here clears m_attached. The sound keeps its name, but FindPositionalSound no
// longer finds it.
void cPositionalSound::AttachTo(cLinkNode* ownerList) {
    m_link.Unlink();
    LeaveTable();
    ownerList->AddTail(&m_link);
    m_attached = true;
}

bool cPositionalSound::Rename(const char* name) {
    if (!name)
        name = "";
    if (m_name == name)
        return true;
    // Attached sounds are outside the table, so their names needn't be unique and are stored as
    // given.
    if (m_attached) {
        m_name = name;
        return true;
    }
    LeaveTable();
    const size_t length = std::strlen(name);
    if (length == 0 || length > MAX_NAME)
        DebugPrintf("ERROR: '%s' invalid size name.\n", name);
    bool free = true;
    std::string wanted = name;
    // The suffix goes on the requested name, not on the last attempt. With "wind" taken and the
    // counter at 7, "wind7" is tried, then "wind8". The caller gets false although the sound has
    // been renamed.
    while (G().table.Lookup(wanted.c_str(), nullptr)) {
        free = false;
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "%i", G().renameCounter++);
        wanted = std::string(name) + suffix;
    }
    m_name = wanted;
    EnterTable();
    return free;
}

// Per-sound update.

void cPositionalSound::Update(float dt) {
    // Only interval mode calls Play here; in loop mode the timer stands still and the emitter just
    // receives the loop flag through its params.
    if (!Loop) {
        m_timer -= dt;
        if (m_timer <= 0.0f) {
            // The delay is drawn anew rather than added to the remainder, so a long frame starts
            // one sound at most. The defaults 2 and 3 give 2 to 3 s.
            m_timer = MinInterval + Rand01() * (MaxInterval - MinInterval);
            if (NumberOfSounds < 2) {
                m_emitters[0].Play();
            } else {
                const int n = NumberOfSounds < EMITTERS ? NumberOfSounds : EMITTERS;
                // With 3 sounds, a random value of 0.7 gives int(2.1) = 2, the third emitter. A
                // value of 1.0 would give 3, which the clamp below brings back to 2.
                int pick = int(Rand01() * float(n));
                if (pick >= n)
                    pick = n - 1;
                m_emitters[pick].Play();
            }
        }
    }
    float p;
    if (Loop) {
        // The phase advances at a random 0.9 to 1.1 times real time, so the wobble isn't strictly
        // periodic. BasePitch 2 and Pitch 3 swing between -1 and 5 semitones; VarPitch 0 holds
        // BasePitch.
        m_phase += dt * (0.9f + 0.2f * Rand01());
        p = std::sin(m_phase * VarPitch) * Pitch + BasePitch;
    } else {
        p = Pitch;
    }
    for (int i = 0; i < EMITTERS; ++i) {
        // The first emitter is updated even when NumberOfSounds is 0; the others need a count
        // above their index.
        if (i > 0 && NumberOfSounds <= i)
            break;
        // These params are overwritten on every update, so change the sound's own fields instead.
        // Attenuation, doppler and spatial aren't touched here and live only in the params.
        sSoundParams& params = m_emitters[i].params;
        params.loop = Loop;
        params.position = Pos;
        params.velocity = Vel;
        params.volume = Volume;
        params.pan = 0.0f;
        params.pitch = i == 0 ? SemitonesToRatio(p) : SemitonesToRatio(BasePitch + Pitch);
        m_emitters[i].Update();
    }
}

void cPositionalSound::Stop() {
    m_emitters[0].Stop();
    if (!Loop)
        for (int i = 1; i < EMITTERS; ++i)
            m_emitters[i].Stop();
}

void cPositionalSound::DrawDebug() {
    const sSoundParams& p = m_emitters[0].params;
    const float level = p.outVolume * 255.0f;
    // Clamped to 0..255 because 255 - a below is unsigned and would wrap into the other colour
    // channels. Silence draws green, full output volume magenta.
    const uint32_t a = level >= 255.0f ? 255u : level > 0.0f ? uint32_t(level) : 0u;
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; };
    DrawDebugSphere(Pos, p.attenIni + 20.0f, rgb(a, 255 - a, a), 10, 0);
    if (p.attenEnd > 3.0f)
        DrawDebugSphere(Pos, p.attenEnd + 20.0f, rgb(a / 2, (255 - a) / 2, a / 2), 10, 0);
    ScreenPoint s;
    float depth = 0.0f;
    if (!ProjectToScreen(Pos, &s, &depth, true))
        return;
    const uint32_t box = Loop ? 0xFF00FF00u : 0xFF0000FFu;
    DrawGradientRect2D(s.x - 15.0f, s.y + 10.0f, 32.0f, 6.0f, box, box, box);
    // The black bar covers the coloured box from the left in proportion to Volume: 0.5 hides 15 of
    // the 30 inner units.
    DrawGradientRect2D(s.x - 14.0f, s.y + 11.0f, Volume * 30.0f, 4.0f, 0xFF000000u, 0xFF000000u, 0xFF000000u);
    if (Loop)
        DebugFontPrint(s.x - 15.0f, s.y + 16.0f, 0xFFFFFFFFu, "(%s)", m_emitters[0].GetName());
    else
        DebugFontPrint(s.x - 15.0f, s.y + 16.0f, 0xFFFFFFFFu, "%s", m_emitters[0].GetName());
}

// Script members.

bool cPositionalSound::AccessBool(const char* name, bool* value, bool set) {
    if (std::strcmp(name, "bLoop") != 0)
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        Loop = *value;
    else
        *value = Loop;
    return true;
}

bool cPositionalSound::AccessInt(const char* name, int* value, bool set) {
    double number = set ? double(*value) : 0.0;
    // AccessAny returns the member's kind: 1 text, 2 number, 3 integer, 0 for a refused set. Kind
    // 3 has already filled the integer; kind 2 returns its value only through the double, so a
    // read is converted here.
    switch (AccessAny(name, set, nullptr, &number, value)) {
    case 3:
        return true;
    case 2:
        if (!set)
            *value = ScriptNumberToInt(number);
        return true;
    default:
        return cBaseScriptType::AccessInt(name, value, set);
    }
}

bool cPositionalSound::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    V3D* v = !std::strcmp(name, "Pos") ? &Pos : !std::strcmp(name, "Vel") ? &Vel : nullptr;
    if (!v)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    if (set)
        v->Set(float(*x), float(*y), float(*z));
    else {
        *x = v->x;
        *y = v->y;
        *z = v->z;
    }
    return true;
}

bool cPositionalSound::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (std::strcmp(name, "oNext") != 0)
        return cBaseScriptType::AccessObject(name, value, set);
    // Read-only: a set fails here without being passed to the base class.
    if (set)
        return false;
    *value = GetNext();
    return true;
}

int cPositionalSound::AccessAny(const char* name, bool set, const char** text, double* number, int* integer) {
    // Integer members.
    int* intField = !std::strcmp(name, "NumberOfSounds") ? &NumberOfSounds : nullptr;
    if (intField || !std::strcmp(name, "Loop")) {
        if (set && !number && !integer)
            return 0;
        if (set) {
            // Here the integer wins over the double, the reverse of Number(). AccessInt passes
            // both, but with the same value.
            const int v = integer ? *integer : ScriptNumberToInt(*number);
            if (intField)
                *intField = v;
            else
                Loop = v != 0;
        } else {
            const int v = intField ? *intField : (Loop ? 1 : 0);
            if (integer)
                *integer = v;
            if (number)
                *number = v;
        }
        return 3;
    }
    // Number members.
    float* field = nullptr;
    // A new plain float member needs only a row here to be readable and writable by scripts.
    static const struct {
        const char* name;
        float cPositionalSound::*member;
    } floats[] = {{"MaxInterval", &cPositionalSound::MaxInterval}, {"MinInterval", &cPositionalSound::MinInterval},
                  {"Volume", &cPositionalSound::Volume},           {"Pitch", &cPositionalSound::Pitch},
                  {"BasePitch", &cPositionalSound::BasePitch},     {"VarPitch", &cPositionalSound::VarPitch}};
    for (const auto& row : floats)
        if (!std::strcmp(name, row.name))
            field = &(this->*row.member);
    // The test on name[1] limits this to one-character names, which address single components of
    // Pos.
    if (!field && name[0] && !name[1] && (name[0] == 'X' || name[0] == 'Y' || name[0] == 'Z'))
        field = name[0] == 'X' ? &Pos.x : name[0] == 'Y' ? &Pos.y : &Pos.z;
    if (field) {
        if (set && !number && !integer)
            return 0;
        if (set)
            *field = Number(number, integer);
        else if (number)
            *number = *field;
        return 2;
    }
    const bool atten = !std::strcmp(name, "AttenIni"), attenEnd = !std::strcmp(name, "AttenEnd"),
               doppler = !std::strcmp(name, "Doppler");
    if (atten || attenEnd || doppler) {
        if (set && !number && !integer)
            return 0;
        // A set writes all four emitters so that they share one range and doppler; a read reports
        // the first emitter's value.
        for (int i = 0; i < EMITTERS; ++i) {
            sSoundParams& p = m_emitters[i].params;
            float& f = atten ? p.attenIni : attenEnd ? p.attenEnd : p.doppler;
            if (set)
                f = Number(number, integer);
            else if (number && i == 0)
                *number = f;
        }
        return 2;
    }
    // Text members.
    if (!std::strcmp(name, "Name")) {
        if (set) {
            if (!text)
                return 0;
            // The result is dropped, so a script that sets a taken name still succeeds and must
            // read Name back to learn the suffixed one.
            Rename(*text);
        } else if (text) {
            *text = GetName();
        }
        return 1;
    }
    for (int i = 0; i < EMITTERS; ++i)
        if (!std::strcmp(name, kEmitterNames[i])) {
            if (set) {
                if (!text)
                    return 0;
                m_emitters[i].SetSound(*text);
            } else if (text) {
                *text = m_emitters[i].GetName();
            }
            return 1;
        }
    if (!std::strcmp(name, "Next")) {
        if (set)
            return 0;
        if (text)
            *text = GetNext() ? GetNext()->GetName() : "";
        return 1;
    }
    return cBaseScriptType::AccessAny(name, set, text, number, integer);
}

// The free sounds.

cPositionalSound* CreatePositionalSound(const char* name) {
    if (!name)
        name = "";
    // A taken name is refused here, whereas Rename resolves the clash with a suffix.
    if (G().table.Lookup(name, nullptr))
        return nullptr;
    cPositionalSound* sound = new cPositionalSound;
    // The name is assigned before EnterTable, which uses it as the key.
    sound->m_name = name;
    G().list.AddHead(&sound->m_link);
    sound->EnterTable();
    return sound;
}

cPositionalSound* FindPositionalSound(const char* name) {
    void* value = nullptr;
    if (!name || !G().table.Lookup(name, &value))
        return nullptr;
    return static_cast<cPositionalSound*>(value);
}

bool DeletePositionalSound(cPositionalSound* sound) {
    if (!sound)
        return false;
    sound->LeaveTable();
    delete sound;
    return true;
}

cPositionalSound* GetFirstPositionalSound() {
    return static_cast<cPositionalSound*>(G().list.FirstElement());
}

void StopFreePositionalSounds() {
    for (cLinkNode* n = G().list.next; n != &G().list; n = n->next)
        static_cast<cPositionalSound*>(n->element)->Stop();
}

void EnablePositionalSounds(bool on) {
    // Stopping comes with either switch direction. When turning off, it has to happen here, since
    // UpdateFreePositionalSounds then returns before reaching any emitter.
    StopFreePositionalSounds();
    G().enabled = on;
}

bool PositionalSoundsEnabled() {
    return G().enabled;
}

void UpdateFreePositionalSounds(float dt) {
    if (!G().enabled)
        return;
    for (cLinkNode* n = G().list.next; n != &G().list;) {
        // The next node is read first, so the walk survives if the updated sound leaves the list
        // during its own update.
        cLinkNode* next = n->next;
        static_cast<cPositionalSound*>(n->element)->Update(dt);
        n = next;
    }
}

void DeleteAllPositionalSounds() {
    G().enabled = true;
    CHashTable3& table = G().table;
    // The bucket's front is fetched again after each deletion, because deleting a sound removes
    // its entry; holding on to the old entry would be invalid. Attached sounds aren't in the table
    // and survive.
    for (uint32_t b = 0; b < table.GetBucketCount(); ++b)
        while (CHashTable3::Entry* e = table.GetBucket(b))
            DeletePositionalSound(static_cast<cPositionalSound*>(e->value));
}

void DrawPositionalSoundsDebug() {
    // An empty or unmatched name falls through to drawing all the free sounds.
    if (!g_debugShow.empty()) {
        if (cPositionalSound* one = FindPositionalSound(g_debugShow.c_str())) {
            one->DrawDebug();
            return;
        }
    }
    for (cLinkNode* n = G().list.next; n != &G().list; n = n->next)
        static_cast<cPositionalSound*>(n->element)->DrawDebug();
}
