// Action classes and the class list: lifetime, actions, model, sounds and
// the persistent data on the shared tag stream.
#include "Actions/ActClass.h"

#include "Actions/ActClassList.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackSettings.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "LuaInterface/LuaSingleTable.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundSystem.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// Configuration variables of the action classes; the leg-adjustment ones are read by the controller.
cPyGvar OnActionCreationGvar("OnActionCreation", "", 0, "This callback is called at action creation.");
// The initial values are the defaults. Each Gvar below gets the address of its variable, so the
// types must agree: cFGvar with float, cIGvar with int.
float g_CharMinTimeLegSlot = 0.025f;
int g_CharLegShowLog = 0;
float g_CharFootsOkTime = 0.15f;
float g_CharFootsRightTest = 0.0f;
float g_CharFootsLeftTest = 0.0f;
float g_CharLegsFBL = 6.0f;
float g_CharDispFBL = 6.0f;
cFGvar CharMinTimeLegSlotGvar("CharMinTimeLegSlot", &g_CharMinTimeLegSlot, 0,
                              "Minimun timeslot size for Foot-on-floor checking.");
cIGvar CharLegShowLogGvar("CharLegShowLog", &g_CharLegShowLog, 0, "Logs the LegStatus.");
cFGvar CharFootsOkTimeGvar("CharFootsOkTime", &g_CharFootsOkTime, 0, "Minimal time checking the foots.");
cFGvar CharFootsRightTestGvar("CharFootsRightTest", &g_CharFootsRightTest, 0, "");
cFGvar CharFootsLeftTestGvar("CharFootsLeftTest", &g_CharFootsLeftTest, 0, "");
cFGvar CharLegsFBLGvar("CharLegsFBL", &g_CharLegsFBL, 0, "");
cFGvar CharDispFBLGvar("CharDispFBL", &g_CharDispFBL, 0, "");

namespace {

// The one owning pointer to the list: set by InitActClassList, deleted and cleared by
// DoneActClassList, null outside that span.
cActClassList* g_list = nullptr;
cWeakRef g_currentClass;
cWeakRef g_currentAction;

constexpr int kStreamText = 512;

void ClearCursors() {
    g_currentClass.Reset();
    g_currentAction.Reset();
}

// Copies a text bounded to a 128-byte method buffer.
const char* Text(const char* s) {
    // Swaps a null pointer for "", because printing null with %s is undefined.
    return s ? s : "";
}

} // namespace

// Cursors of the script library "Act" (weak: they read as null once their object is gone).
cActClass* GetActCursorClass() {
    // The cast is unchecked. It holds because SetActCursorClass is the one place that fills this
    // reference with an object, and it takes nothing but a cActClass.
    return static_cast<cActClass*>(g_currentClass.Get());
}
cActionMove* GetActCursorAction() {
    return static_cast<cActionMove*>(g_currentAction.Get());
}
void SetActCursorClass(cActClass* c) {
    g_currentClass = c;
}
void SetActCursorAction(cActionMove* a) {
    g_currentAction = a;
}

cActClassList* InitActClassList() {
    // The cursors are dropped even when the list already exists. In that case the answer is null,
    // not the existing list; use GetActClassList for that.
    ClearCursors();
    if (g_list) {
        DebugPrintf("WARNING at InitActClassList(): ActClassList can´t be created because already exists.\n");
        return nullptr;
    }
    g_list = new cActClassList;
    DebugPrintfCh(DEBUG_CH_DETAIL, "INFO: ActClassList created\n");
    return g_list;
}

void DoneActClassList() {
    if (!g_list) {
        DebugPrintf("WARNING at DoneActClassList(): ActClassList can´t be deleted because doesn´t exists.\n");
    } else {
        delete g_list;
        g_list = nullptr;
        DebugPrintfCh(DEBUG_CH_DETAIL, "INFO: ActClassList deleted\n");
    }
    ClearCursors();
}

bool HasActClassList() {
    return g_list != nullptr;
}

cActClassList* GetActClassList() {
    return g_list;
}

cActClass* FindActClass(const char* name) {
    return g_list ? g_list->FindClass(name) : nullptr;
}

// cActClassList ------------------------------------------------------------------------

cActClassList::~cActClassList() {
    // A class sits either in the table or among the unlisted ones, never in both, so the two loops
    // delete each class once. Reference counts are not asked here; the class destructor merely
    // logs them.
    for (auto& entry : m_table)
        delete entry.second;
    for (cActClass* c : m_unlisted)
        delete c;
}

cActClass* cActClassList::CreateClass(const char* name) {
    cActClass* c = new cActClass(name);
    // The first holder of a name keeps it. A second class made as "Wolf" is still returned and
    // usable, but FindClass("Wolf") goes on giving the first; m_unlisted keeps the second so that
    // the list can delete it.
    if (!m_table.emplace(c->GetName(), c).second) {
        DebugPrintf("CHashTable3: Symbol already defined: '%s'\n", c->GetName());
        m_unlisted.push_back(c);
    }
    return c;
}

cActClass* cActClassList::FindClass(const char* name) const {
    if (!name)
        return nullptr;
    auto it = m_table.find(name);
    return it == m_table.end() ? nullptr : it->second;
}

bool cActClassList::DeleteClass(const char* name) {
    if (!name)
        return false;
    auto it = m_table.find(name);
    // A class still referenced stays, and the caller gets false, the same answer as for an unknown
    // name.
    if (it == m_table.end() || it->second->GetRefs() != 0)
        return false;
    cActClass* c = it->second;
    // Erased before the deletion, because the class destructor can run a script callback, and a
    // lookup from there must not find a class that is half gone.
    m_table.erase(it);
    delete c;
    return true;
}

// cActClass ----------------------------------------------------------------------------

cActClass::cActClass(const char* name) : Name(name) {
    SetScriptClass(GetScriptClass());
    // 45 degrees in radians, about 0.785.
    TurnAngLimit = float(45.0 * 0.017453292519943295);
    ClimbType = "Veldane";
    oWeapMod.Resize(4);
    for (int r = 0; r < 4; ++r) {
        cNodeModifierRow* row = oWeapMod.GetItem(r);
        row->Resize(10);
        for (int i = 0; i < 10; ++i)
            row->GetItem(i)->owner = this;
    }
    // The turn nodes point at a member of this object, so a class must stay where it was built and
    // not be copied or moved.
    for (int i = 0; i < oTurnNodes.GetCount(); ++i)
        oTurnNodes.GetItem(i)->model = &m_model;
}

cActClass::~cActClass() {
    // Just a message: deletion goes ahead, and whoever still holds a reference is left with a dead
    // pointer.
    if (m_refs != 0)
        DebugPrintf("ERROR : The class %s is going to be deleted but the reference counter is %d\n", GetName(), m_refs);
    // Must come first, as the callback and the release need the sounds and the model still in
    // place. A class not marked Discardable skips both here.
    if (Discardable)
        FreeResources();
    delete m_fp;
    // Every action of the list, including those made under a taken name.
    m_actions.clear();
    // The linked list owns the actions and the table only points at them, so deletion follows the
    // list. The next pointer is read before its action is deleted.
    for (cActionMove* a = m_firstAction; a;) {
        cActionMove* next = a->next;
        delete a;
        a = next;
    }
    m_firstAction = m_lastAction = nullptr;
}

const char* cActClass::GetDescription() const {
    // One buffer serves all classes, so the next call on any class overwrites the text; copy it to
    // keep it. Long names are cut to fit.
    static char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "Action Class '%s'", GetName());
    return buffer;
}

cActionMove* cActClass::FindAction(const char* name) const {
    if (!name)
        return nullptr;
    auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

cActionMove* cActClass::CreateAction(const char* name) {
    cActionMove* a = new cActionMove(this, name);
    // On a name already taken the table keeps the first action, so FindAction never returns this
    // one. It still joins the list below, which keeps creation order, owns it, and is what
    // SavePersistentEvents walks.
    if (!m_actions.emplace(a->GetName(), a).second) {
        DebugPrintf("CHashTable3: Symbol already defined: '%s'\n", a->GetName());
        DebugPrintf("Cannot load action (%s)->%s\n", GetName(), a->GetName());
    }
    if (m_lastAction)
        m_lastAction->next = a;
    else
        m_firstAction = a;
    m_lastAction = a;
    return a;
}

bool cActClass::SetModelFilePath(const char* path) {
    // The model can be assigned once; a later call is refused even with the same path.
    if (!m_modelPath.IsNull()) {
        DebugPrintf("WARNING: '%s' Active class already has assigned '%s' as model.\n '%s' can't be assigned.\n",
                    GetName(), m_modelPath.c_str(), Text(path));
        return false;
    }
    if (!path || !*path)
        return false;
    // A preset picks the model's modules, which only files read through the model manager have.
    if (!m_modelPreset.IsNull())
        m_model.LoadWithFlags(path, m_modelPreset.c_str());
    // Reached with no preset set, and also when the load with the preset produced no model.
    if (!m_model.GetModel())
        m_model.Load(path);
    m_model.Hide();
    m_modelPath = path;
    const int camera = m_model.FindNode("DC_Camera");
    const int root = m_model.FindNode("DC_Root");
    if (camera >= 0 && root >= 0) {
        // The camera's offset from the root is the default for all four centres: a camera 70 above
        // the root gives (0, 70, 0). Centre values set by script before the model is assigned are
        // overwritten here, so they belong after it.
        const V3D d = m_model.GetNodePosition(camera, false) - m_model.GetNodePosition(root, false);
        CenterMove = CenterPC = CenterAim = Center3Aim = d;
    }
    return true;
}

void cActClass::SetModelPreset(const char* preset) {
    // The preset is read when the model path is assigned, so it has to be set before
    // SetModelFilePath; later it changes nothing in the loaded model.
    if (preset && *preset)
        m_modelPreset = preset;
    else
        m_modelPreset = nullptr;
}

float cActClass::GetRootToFloorHeight() {
    // A positive forced distance wins and needs no model nodes.
    if (ForcedFloorDist > 0.0f)
        return ForcedFloorDist;
    const int root = m_model.FindNode("DC_Root");
    const int floor = m_model.FindNode("DC_Floor");
    if (root < 0 || floor < 0) {
        DebugPrintf("WARNING : class '%s' has no DC_Root or DC_Floor node: root-to-floor height 0\n", GetName());
        return 0.0f;
    }
    // With the root at height 100, the floor node at 0 and YModelDisp 5 the result is 95.
    return m_model.GetNodePosition(root, true).y - m_model.GetNodePosition(floor, true).y - YModelDisp;
}

void cActClass::AddSoundRes(const char* path) {
    if (!path || !*path)
        return;
    CSoundSys* sound = GetSoundSys();
    char base[SOUND_KEY_SIZE];
    CSoundSys::GetSoundKeyOf(path, base, sizeof(base));
    // Duplicates are found by sound key, ignoring case, and are turned away before loading. Each
    // listed key therefore stands for one load, matched by one release in FreeResources.
    for (const CName& s : m_sounds)
        if (s.c_str() && !strcasecmp(s.c_str(), base)) {
            DebugPrintf("[ActClass] Duplicated SoundRes: %s (%s)\n", base, GetName());
            return;
        }
    if (sound)
        sound->LoadSound(path);
    // The key is listed even without a sound system, so GetSoundRes and the saved data do not
    // depend on sound being present.
    m_sounds.emplace_back(base);
}

const char* cActClass::GetSoundRes(int n) const {
    if (m_sounds.empty() || n > int(m_sounds.size()))
        return nullptr;
    // Sounds are numbered from 1, and anything lower also means the first. With three sounds, 0
    // and 1 give the first, 3 gives the last and 4 gives null.
    const int i = n <= 1 ? 0 : n - 1;
    return m_sounds[size_t(i)].c_str() ? m_sounds[size_t(i)].c_str() : "";
}

void cActClass::FreeResources() {
    // Called before anything is released, so the script can still use the class's sounds and
    // model.
    if (OnFreeResources.IsSet())
        OnFreeResources.Call(false);
    if (CSoundSys* sound = GetSoundSys())
        for (const CName& s : m_sounds)
            sound->ReleaseSound(s.c_str());
    // Emptying the list keeps a second call from releasing the same sounds twice.
    m_sounds.clear();
    m_model.Release(false);
}

bool cActClass::CanDoExtraRelax(cBaseScriptType* character) {
    // Without a callback the answer is yes; with one, a result above zero is needed.
    if (!DoExtraRelaxCallback.IsSet())
        return true;
    DoExtraRelaxCallback.PushObject(character);
    return DoExtraRelaxCallback.Call(false) > 0;
}

void cActClass::SavePersistentEvents(cSingleTable& table) {
    // The layout has to match LoadPersistentEvents: one block with the foot step type and the
    // sound names, then one block with the action records. A change here needs the same change
    // there.
    table.WriteBegin();
    table.WriteInt(FootStepType);
    for (size_t i = m_sounds.size(); i-- > 0;)
        table.WriteString(m_sounds[i].c_str() ? m_sounds[i].c_str() : "");
    table.WriteEnd();
    table.WriteBegin();
    for (cActionMove* a = m_firstAction; a; a = a->next)
        a->SavePersistentEvents(table);
    table.WriteEnd();
}

bool cActClass::LoadPersistentEvents(cSingleTable& table) {
    // Every failure leaves through here so that the sound folder does not stay set for later file
    // access. What was read before the damage stays applied; there is no rollback.
    auto broken = [&](const char* where) {
        DebugPrintf("ERROR : LoadPersistentEvents (%s): damaged persistent data (%s)\n", GetName(), where);
        SetPathInPackFile("");
        return false;
    };
    if (table.GetTag() != ST_TAG_BEGIN)
        return broken("class block");
    table.NextTag();
    // Read into a local first, so a damaged value leaves FootStepType as it was.
    int footStep = 0;
    if (!table.ReadInt(&footStep))
        return broken("foot step type");
    FootStepType = footStep;

    // Large enough for any accepted name: 13 characters of prefix, at most 127 of name, a slash
    // and the terminator make 142.
    char folder[160];
    std::snprintf(folder, sizeof(folder), "Sounds/Chars/%s/", GetName());
    // A class name must not lead the sound folder out of the data root.
    const bool folderOk = std::strlen(GetName()) < 128 && CheckDataName(folder);
    if (folderOk)
        SetPathInPackFile(folder);
    else
        DebugPrintf("ERROR : LoadPersistentEvents (%s): sound folder refused\n", GetName());
    // The 8 spare bytes leave room for the ".wav" added to a name of full length.
    char text[kStreamText + 8];
    while (table.GetTag() != ST_TAG_END) {
        if (!table.ReadString(text, kStreamText))
            return broken("sound list");
        // With the folder refused the names are still read, to reach the end of the block, and
        // then dropped.
        if (folderOk) {
            std::strcat(text, ".wav");
            AddSoundRes(text);
        }
    }
    table.NextTag();
    // The folder applies to the sounds alone and is reset before the actions are loaded.
    SetPathInPackFile("");
    if (table.GetTag() != ST_TAG_BEGIN)
        return broken("action block");
    table.NextTag();
    while (table.GetTag() != ST_TAG_END) {
        if (!table.ReadString(text, kStreamText))
            return broken("action name");
        cActionMove* a = FindAction(text);
        if (a) {
            if (!a->LoadPersistentEvents(table))
                return broken(text);
        } else {
            // The record must still be consumed to stay in step.
            DebugPrintf("WARNING : LoadPersistentEvents (%s): no action '%s', its data is skipped\n", GetName(), text);
            // Built directly and not through CreateAction, so it enters neither the table nor the
            // list and is gone at the end of this block.
            cActionMove scratch(this, text);
            if (!scratch.LoadPersistentEvents(table))
                return broken(text);
        }
    }
    table.NextTag();
    return true;
}

// Node names resolved in the class model.

bool cActClass::AccessNode(int* index, const char** value, bool set) {
    // The name is resolved at once, so the model must be assigned first. A name not found leaves a
    // negative index, which reads back as "".
    if (set) {
        *index = m_model.FindNode(*value);
        return true;
    }
    *value = *index >= 0 ? m_model.GetNodeName(*index) : "";
    return true;
}

bool cActClass::AccessString(const char* name, const char** value, bool set) {
    if (name && !strncasecmp(name, "WhipNode", 8)) {
        if (!set)
            return false;
        const char d = name[8];
        // "WhipNode3" sets index 2. The digit is tested before name[9], so a name that ends after
        // "WhipNode" is not read past its terminator.
        if (d < '1' || d > '4' || name[9] != 0) {
            DebugPrintf("WARNING : (%s)->%s: a whip node is WhipNode1 to WhipNode4\n", GetName(), name);
            return false;
        }
        m_whipNodes[d - '1'] = m_model.FindNode(*value);
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

int cActClass::AccessAny(const char* name, bool set, const char** text, double* number, int* integer) {
    // Turn-node names: "Node<n>Name" and "Node<n>_<d>x" / "Node<n>_<d>y".
    if (set && name && !strncasecmp(name, "Node", 4) && name[4] >= '0' && name[4] <= '5') {
        CNodeAngleModifier* m = oTurnNodes.GetItem(name[4] - '0');
        const char* rest = name + 5;
        if (m && !strcasecmp(rest, "Name") && text && *text) {
            m->SetNode(*text);
            return 1;
        }
        // "Node2_3x" writes pair 3, first value, of turn node 2; a y writes the second value. The
        // tests run left to right, so a short name stops at its terminator. Reading these names is
        // not handled here and goes on to the checks below.
        if (m && rest[0] == '_' && rest[1] >= '0' && rest[1] <= '7' &&
            (rest[2] == 'x' || rest[2] == 'X' || rest[2] == 'y' || rest[2] == 'Y') && rest[3] == 0 && number) {
            m->pairs[rest[1] - '0'][(rest[2] == 'x' || rest[2] == 'X') ? 0 : 1] = float(*number);
            return 2;
        }
    }
    if (number && Camera.Access(name, set, number))
        return 2;
    // A centre name followed by one axis letter.
    struct Centre {
        const char* prefix;
        V3D* value;
    };
    const Centre centres[] = {
        {"CenterMove", &CenterMove}, {"Center3Aim", &Center3Aim}, {"CenterAim", &CenterAim}, {"CenterPC", &CenterPC}};
    for (const Centre& c : centres) {
        // Exactly one letter may follow the prefix. "CenterAimY" is lowered to 'y' by the 0x20
        // bit, and 'y' - 'x' gives component 1.
        const size_t n = std::strlen(c.prefix);
        if (!name || !number || strncasecmp(name, c.prefix, n) != 0 || !name[n] || name[n + 1])
            continue;
        const char axis = char(name[n] | 0x20);
        if (axis < 'x' || axis > 'z')
            continue;
        float& component = (*c.value)[axis - 'x'];
        if (set)
            component = float(*number);
        else
            *number = component;
        return 2;
    }
    return cBaseScriptType::AccessAny(name, set, text, number, integer);
}

cActClassFP* cActClass::GetFirstPersonData() {
    // Made on first use, so classes that never ask for it carry just a null pointer. The class
    // owns it and deletes it in its destructor.
    if (!m_fp)
        m_fp = new cActClassFP;
    return m_fp;
}

// Accessor members.

bool cActClass::AccessSize(const char** value, bool set) {
    // The order is the stored value: giant is 0 and small is 3.
    static const char* const kSizes[] = {"giant", "large", "average", "small"};
    if (!set) {
        *value = Size >= 0 && Size < 4 ? kSizes[Size] : "";
        return true;
    }
    for (int i = 0; i < 4; ++i)
        if (*value && !strcasecmp(*value, kSizes[i])) {
            Size = i;
            return true;
        }
    // An unknown size is logged and the old one kept. The answer is still true, because the
    // property name itself was recognised.
    DebugPrintf("ERROR : '%s' invalid value for <Entity>.Size \n", Text(*value));
    return true;
}

bool cActClass::AccessDefAction(const char** value, bool set) {
    // The action must exist already: an unknown name sets DefAction to null.
    if (set)
        DefAction = FindAction(*value);
    else
        *value = DefAction ? DefAction->GetName() : "";
    return true;
}

bool cActClass::AccessModelFilePath(const char** value, bool set) {
    if (set)
        SetModelFilePath(*value);
    else
        *value = GetModelFilePath();
    return true;
}

bool cActClass::AccessModelPreset(const char** value, bool set) {
    if (set)
        SetModelPreset(*value);
    else
        *value = GetModelPreset();
    return true;
}

bool cActClass::AccessAddSoundRes(const char** value, bool set) {
    if (!set)
        return false;
    // Write-only: each assignment adds a sound to the list and replaces none.
    AddSoundRes(*value);
    return true;
}

bool cActClass::AccessSoundNode(const char** value, bool set) {
    if (!set)
        return false;
    SoundNode = m_model.FindNode(*value);
    return true;
}

bool cActClass::AccessRagDollWeightModifier(double* value, bool set) {
    if (!set) {
        *value = RagDollWeightModifier;
        return true;
    }
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(*value > 0.0)) {
        DebugPrintf("Invalid ragdoll weight modifier, setting to default: 1.0\n");
        RagDollWeightModifier = 1.0f;
    } else {
        RagDollWeightModifier = float(*value);
    }
    return true;
}

// Methods.

int cActClass::ScriptNewAct(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[128];
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    cActionMove* a = CreateAction(name);
    // The callback runs after the action has been entered, so a script can already look it up by
    // the name it receives.
    cPy_Function& f = OnActionCreationGvar.GetFunction();
    if (f.IsSet()) {
        f.PushString(name);
        f.Call(false);
    }
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(a));
}

int cActClass::ScriptGetAct(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[128];
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    cActionMove* a = FindAction(name);
    return a ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(a)) : 0;
}

int cActClass::ScriptDel(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match("") || !g_list)
        return 0;
    // The name must outlive the deletion it asks for.
    std::string name = GetName();
    // The object may be gone after this call, so no member may be touched below. A class still
    // referenced survives it.
    g_list->DeleteClass(name.c_str());
    return 0;
}

int cActClass::ScriptGetSoundRes(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n = 0;
    if (!in.Match("f") || !in.ReadFloat(&n))
        return 0;
    const char* s = GetSoundRes(ScriptNumberToInt(n));
    return s ? ScriptPushResults(state, "s", s) : 0;
}

int cActClass::ScriptSavePersistentEvents(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (cScriptArgs(args).Match(""))
        SavePersistentEvents(SharedSingleTable());
    return 0;
}

int cActClass::ScriptLoadPersistentEvents(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    // The result is not passed to the script; damaged data shows up in the log alone.
    if (cScriptArgs(args).Match(""))
        LoadPersistentEvents(SharedSingleTable());
    return 0;
}

int cActClass::ScriptForcePush(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char a[128], b[128];
    float x = 0, y = 0, z = 0;
    // The format and the reads must keep the same order: a text, three numbers, a text.
    // OnForcePush receives them in that order, and without a callback the call does nothing.
    if (!in.Match("sfffs") || !in.ReadString(a, sizeof(a)) || !in.ReadFloat(&x) || !in.ReadFloat(&y) ||
        !in.ReadFloat(&z) || !in.ReadString(b, sizeof(b)))
        return 0;
    if (OnForcePush.IsSet()) {
        OnForcePush.PushString(a);
        OnForcePush.PushFloat(x);
        OnForcePush.PushFloat(y);
        OnForcePush.PushFloat(z);
        OnForcePush.PushString(b);
        OnForcePush.Call(false);
    }
    return 0;
}
