// Recorded input: the record list, the file and the play/record state machine.
#include "Input/IDevice/PcFileInput.h"

#include "Global/ByteOrder.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputHost.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

cPcFileInput* g_device = nullptr;

// A record that claims longer than this, or a time that is no number, is damage.
const float kMaxRecordSeconds = 600.0f;
// Most records read from one file (about 40 minutes at 1000 frames a second).
const int kMaxRecords = 4 * 1024 * 1024;
// World-clock differences that miss a record's end by less than this count as reaching it.
const float kSlack = 1e-5f;

} // namespace

std::string GetRecordedInputPath() {
    const char* name = GetInputFileName();
    // The name comes from settings and scripts: it may only name a file in our folder.
    if (!IsPlainFileName(name)) {
        DebugPrintf("ERROR : InputFile '%s' is not a plain file name\n", name ? name : "");
        return std::string();
    }
    std::string folder = GetGameUserFolder(GetUserDataDir(), true);
    if (folder.empty()) {
        DebugPrintf("ERROR : InputFile: no user data folder\n");
        return std::string();
    }
    return folder + "/" + name;
}

cPcFileInput::cPcFileInput() : m_lastTime(InputWorldTime()) {
    InitControls(FILE_INPUT_CONTROL_COUNT);
    SetDefaultGameBindings();
}

cPcFileInput::~cPcFileInput() {
    FreeRecords();
}

void cPcFileInput::SetDefaultGameBindings() {
    for (int e = 0; e < FILE_INPUT_CONTROL_COUNT; ++e) {
        int action = GetSelectiveEntryAction(e);
        if (action >= 0)
            cAbstractIDevice::Bind(e, ACTIONSET_WALK, 0, action, false);
        // The four buttons answer the quick-time prompts too, as the keyboard's
        // and the pads' do: a recording would otherwise never reach them.
        const int prompt = action == WALK_AreaAttack          ? INACTIVE_QTEUp
                           : action == WALK_Jump              ? INACTIVE_QTEDown
                           : action == WALK_DirectionalAttack ? INACTIVE_QTELeft
                           : action == WALK_RangedAttack      ? INACTIVE_QTERight
                                                              : -1;
        if (prompt >= 0)
            cAbstractIDevice::Bind(e, ACTIONSET_INACTIVE, 0, prompt, false);
    }
}

int cPcFileInput::GetRecordCount() const {
    int n = 0;
    for (const Record* r = m_first; r; r = r->next)
        ++n;
    return n;
}

void cPcFileInput::FreeRecords() {
    while (m_first) {
        Record* next = m_first->next;
        delete m_first;
        m_first = next;
    }
    m_last = nullptr;
}

void cPcFileInput::Append(float duration, const uint8_t* values) {
    Record* r = new Record;
    r->duration = duration;
    std::memcpy(r->value, values, FILE_INPUT_CONTROL_COUNT);
    r->next = nullptr;
    if (m_last)
        m_last->next = r;
    else
        m_first = r;
    m_last = r;
}

bool cPcFileInput::WriteRecords() {
    std::string path = GetRecordedInputPath();
    if (path.empty())
        return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(GetRecordCount()) * FILE_INPUT_RECORD_SIZE);
    for (const Record* r = m_first; r; r = r->next) {
        bytes.insert(bytes.end(), r->value, r->value + FILE_INPUT_CONTROL_COUNT);
        uint8_t d[4];
        StoreLEFloat(d, r->duration);
        bytes.insert(bytes.end(), d, d + 4);
    }
    if (!WriteFileAtomic(path, bytes.data(), bytes.size())) {
        DebugPrintf("ERROR : InputFile: cannot write '%s'\n", path.c_str());
        return false;
    }
    FreeRecords();
    return true;
}

bool cPcFileInput::ReadRecords() {
    std::string path = GetRecordedInputPath();
    if (path.empty())
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        DebugPrintf("WARNING : InputFile: cannot open '%s'\n", path.c_str());
        return false;
    }
    uint8_t rec[FILE_INPUT_RECORD_SIZE];
    int count = 0;
    for (;;) {
        size_t got = std::fread(rec, 1, sizeof(rec), file);
        if (got == 0)
            break;
        if (got < sizeof(rec)) {
            DebugPrintf("WARNING : InputFile '%s' ends inside record %d; playback stops there\n", path.c_str(), count);
            break;
        }
        float duration = LoadLEFloat(rec + FILE_INPUT_CONTROL_COUNT);
        if (!std::isfinite(duration) || duration < 0.0f || duration > kMaxRecordSeconds) {
            DebugPrintf("WARNING : InputFile '%s': record %d is damaged; playback stops there\n", path.c_str(), count);
            break;
        }
        if (count >= kMaxRecords) {
            DebugPrintf("WARNING : InputFile '%s' holds more than %d records; playback stops there\n", path.c_str(),
                        kMaxRecords);
            break;
        }
        Append(duration, rec);
        ++count;
    }
    std::fclose(file);
    return true;
}

void cPcFileInput::Apply(const uint8_t* values) {
    for (int e = 0; e < FILE_INPUT_CONTROL_COUNT; ++e)
        SetControlValue(e, values[e] / 255.0f);
    std::memcpy(m_applied, values, FILE_INPUT_CONTROL_COUNT);
    m_haveApplied = true;
}

void cPcFileInput::AddStep(float worldStep) {
    m_stepped = true;
    if (worldStep > 0.0f && std::isfinite(worldStep))
        m_pendingStep += worldStep;
}

void cPcFileInput::Update(float) {
    if (!InputWorldExists()) {
        m_pendingStep = 0.0f;
        return;
    }
    const float now = InputWorldTime();
    float d;
    if (m_stepped) {
        d = m_pendingStep;
        m_pendingStep = 0.0f;
    } else {
        d = now - m_lastTime;
    }

    InputVars& vars = InputGvars();
    // Naming another file while one plays starts the new one: a script that
    // asks for its own recording gets it, not the rest of the last one.
    const bool otherFile = m_status == 1 && vars.InputFileStatus == 1 && m_playing != GetInputFileName();
    if (vars.InputFileStatus != m_status || otherFile) {
        if (m_status == 2 && !WriteRecords())
            vars.InputFileStatus = 0;
        else if (m_status == 1)
            FreeRecords();
        m_haveApplied = false;
        m_unrecorded = 0.0f;
        m_owed = 0.0f;
        m_playing.clear();
        if (vars.InputFileStatus == 1) {
            if (ReadRecords())
                m_playing = GetInputFileName();
            else
                vars.InputFileStatus = 0;
        }
        m_status = vars.InputFileStatus;
    }

    if (m_status == 1) {
        // One change of the values per update, and the update shows the
        // values it ends on: a press shorter than the frame is still seen, and
        // a release between two presses still parts them, at any frame rate.
        // The time a change waits for is owed to the records after it, which
        // catch up on the next unchanged stretch. An update that takes no time
        // (an action-set switch) sees the values in effect, as the recording did.
        d += m_owed;
        m_owed = 0.0f;
        uint8_t shown[FILE_INPUT_CONTROL_COUNT];
        bool have = m_haveApplied, changed = false;
        if (have)
            std::memcpy(shown, m_applied, FILE_INPUT_CONTROL_COUNT);
        while (m_first && d > 0.0f) {
            Record* r = m_first;
            const bool differs = !have || std::memcmp(r->value, shown, FILE_INPUT_CONTROL_COUNT) != 0;
            if (differs && changed) {
                m_owed = d;
                break;
            }
            changed = changed || differs;
            std::memcpy(shown, r->value, FILE_INPUT_CONTROL_COUNT);
            have = true;
            if (d >= r->duration - kSlack) {
                d -= r->duration;
                m_first = r->next;
                if (!m_first)
                    m_last = nullptr;
                delete r;
            } else {
                r->duration -= d;
                d = 0.0f;
            }
        }
        if (have)
            Apply(shown);
        if (!m_first) {
            m_status = 0;
            vars.InputFileStatus = 0;
            m_haveApplied = false;
            m_owed = 0.0f;
            m_playing.clear();
            vars.AfterPlayInputFile.Call(false);
        }
    } else if (m_status == 2) {
        if (d > 0.0f)
            m_unrecorded += d;
    } else {
        for (int e = 0; e < FILE_INPUT_CONTROL_COUNT; ++e)
            SetControlValue(e, 0.0f);
    }
    m_lastTime = now;
}

void cPcFileInput::AfterDevices() {
    if (m_status != 2 || m_unrecorded <= 0.0f)
        return;
    uint8_t values[FILE_INPUT_CONTROL_COUNT] = {};
    for (int e = 0; e < FILE_INPUT_CONTROL_COUNT; ++e) {
        int action = GetSelectiveEntryAction(e);
        const cInputAction* a = action >= 0 ? GetAction(ACTIONSET_WALK, action) : nullptr;
        if (!a)
            continue;
        float v = a->current[0];
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        values[e] = static_cast<uint8_t>(255.1f * v);
    }
    Append(m_unrecorded, values);
    m_unrecorded = 0.0f;
}

bool cPcFileInput::Flush() {
    if (m_status != 2)
        return true;
    bool ok = WriteRecords();
    m_status = 0;
    InputGvars().InputFileStatus = 0;
    return ok;
}

cPcFileInput* CreateRecordedInputDevice() {
    if (!g_device) {
        g_device = new cPcFileInput;
        InputDeviceList::PushFront(g_device);
    }
    return g_device;
}

void DestroyRecordedInputDevice() {
    if (!g_device)
        return;
    g_device->Flush();
    InputDeviceList::Remove(g_device);
    delete g_device;
    g_device = nullptr;
}

cPcFileInput* GetRecordedInputDevice() {
    return g_device;
}

void AdvanceRecordedInput(float worldStep) {
    if (g_device)
        g_device->AddStep(worldStep);
}

void FlushRecordedInput() {
    if (g_device)
        g_device->Flush();
}

void RecordedInputAfterDevices() {
    if (g_device)
        g_device->AfterDevices();
}
