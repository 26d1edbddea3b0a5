/*
 * Gives the rest of the program a guarded way to load, save, run and edit a particle system.
 * IParticleSystem holds one CParticleSystem, either owned or borrowed, and its methods do nothing
 * or return an empty value while there is none. Loading and InitEmpty leave the system inactive
 * until SetActive(true) registers it. Batches, emitters and instances are reached by index, and
 * the getters wrap them in small handle objects allocated for the caller. A handle points straight
 * at its target, so it must not be used after that target is deleted.
 */
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/MemAllocCounter.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleDirection.h"
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleFile.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRandomizeKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlReader.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

using namespace PS;

namespace {

// This is 1 / 255, so a full byte becomes 1.
constexpr float kByteToUnit = 0.003921569f;

// Counts the node reference the caller took; the owner gives it back.
void ReleaseCountedNode(CNodo3D* node) {
    if (node && node->DecRef() == 0)
        delete node;
}

uint8_t UnitToByte(float v) {
    // Written as a negated test so that a NaN also ends up as 0 and never reaches the cast to an
    // integer.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    // The cast cuts off the fraction instead of rounding: 0.5 gives 127.5 and is stored as 127.
    return uint8_t(v * 255.0f);
}

V4D ColorFromArgb(uint32_t argb) {
    // Alpha sits in the top byte of the integer but in w of the vector: 0x80FF0000 becomes x = 1,
    // y = z = 0 and w of about 0.502. ArgbFromColor packs in the same order, so the two must be
    // changed together.
    return V4D(float((argb >> 16) & 0xFF) * kByteToUnit, float((argb >> 8) & 0xFF) * kByteToUnit,
               float(argb & 0xFF) * kByteToUnit, float(argb >> 24) * kByteToUnit);
}

uint32_t ArgbFromColor(const V4D& c) {
    return uint32_t(UnitToByte(c.w)) << 24 | uint32_t(UnitToByte(c.x)) << 16 | uint32_t(UnitToByte(c.y)) << 8 |
           uint32_t(UnitToByte(c.z));
}

template <class T> T* ListAt(const PtrList& list, int index) {
    // Turns an index outside the list into null, which is why the public getters can pass their
    // argument on unchecked. The cast below is not verified: T has to be the type the list really
    // stores.
    if (index < 0 || index >= list.Count())
        return nullptr;
    return static_cast<T*>(list.At(index));
}

CParticleEmitterDynamic* AsDynamic(CParticleEmitter* e) {
    return e && e->IsType(PARTICLE_EMITTER_DYNAMIC) ? dynamic_cast<CParticleEmitterDynamic*>(e) : nullptr;
}

// Load state: the system built by the current load and the file's name.
struct LoadState {
    // Belongs to the load until ParseFromXML moves it into m_system, or unloads it when the parse
    // fails.
    CParticleSystem* built;
    const char* name;
};

int ReadSystemElement(XML::Element& element, void* data) {
    LoadState* load = static_cast<LoadState*>(data);
    CParticleSystem* system = new CParticleSystem;
    // The system being read is a global, set for the length of ReadXML. The old value is put back
    // afterwards, so a load started inside another one leaves the outer load's value intact.
    CParticleSystem* const previousRead = SystemBeingRead();
    SystemBeingRead() = system;
    system->SetName(load->name);
    int32_t* const previousCounter = GetMemAllocCounter();
    int32_t bytes = 0;
    // Allocations made during ReadXML are counted into a local variable. The previous counter must
    // be restored before this function returns, or the global would keep pointing at a dead stack
    // slot.
    SetMemAllocCounter(&bytes);
    system->ReadXML(element);
    SetMemAllocCounter(previousCounter);
    SystemBeingRead() = previousRead;
    // The same amount is remembered in the system and added to the total, so that unloading can
    // take off exactly what loading put on.
    system->parsedMemory = bytes;
    ParticleParsedMemoryTotal() += bytes;
    // A second root would replace the first: only the last one is kept.
    if (load->built) {
        ParticleParsedMemoryTotal() -= load->built->parsedMemory;
        delete load->built;
    }
    // Stored even when a child was damaged, so that the failure path of ParseFromXML finds the
    // system and frees it.
    load->built = system;
    // A damaged child stops the whole read with its place.
    return element.GetStatus();
}

void UnloadSystem(CParticleSystem* system) {
    if (!system)
        return;
    // Has to come before the delete, so that the registry is not left with a pointer to freed
    // memory.
    ParticleSystem_Unregister(system);
    ParticleParsedMemoryTotal() -= system->parsedMemory;
    delete system;
}

// Collects the document in memory, so SaveToXML opens a file only once the whole text exists.
class StringOutput : public XML::OutputStream {
public:
    int Write(const void* buffer, int count) override {
        text.append(static_cast<const char*>(buffer), size_t(count));
        return count;
    }
    std::string text;
};

// Writes the bytes to a temporary file beside the target and renames it
// over the target, so a failed write leaves the old file whole.
bool WriteFileReplacing(const char* name, const std::string& bytes) {
    char temp[FILE_PATH_SIZE + 32];
    FILE* f = CreateTempBeside(name, temp, sizeof(temp));
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the expression so that the file is closed even after a short write.
    // Its result counts as well, since buffered bytes may only fail to reach the disk at this
    // point.
    ok = std::fclose(f) == 0 && ok;
    char tempDisk[FILE_PATH_SIZE * 4], targetDisk[FILE_PATH_SIZE * 4];
    // std::rename works on real disk paths, so both names have to be resolved before the target
    // can be replaced.
    const bool named = ResolveDiskPath(temp, tempDisk, sizeof(tempDisk)) &&
                       ResolveDiskPath(name, targetDisk, sizeof(targetDisk));
    if (!ok || !named || std::rename(tempDisk, targetDisk) != 0) {
        std::remove(named ? tempDisk : temp);
        return false;
    }
    // The rename may have created a file that was not there before, so path lookups remembered
    // from earlier are dropped.
    FlushDiskPathCache();
    return true;
}

} // namespace

// ---- IParticleSystem -------------------------------------------------------

IParticleSystem::~IParticleSystem() {
    // A system taken over by AttachCurrent belongs to someone else and is only let go here. One
    // that was loaded or made by InitEmpty is destroyed.
    if (!m_borrowed)
        UnloadSystem(m_system);
    m_system = nullptr;
}

// The setters from here to SetGroup drop their value when no system is held, and the matching
// getters then answer false or 0. A setting made before a load is therefore lost and has to be
// made after it.
void IParticleSystem::SetVisibilityBounding(bool on) {
    if (m_system)
        m_system->visibilityBounding = on;
}
bool IParticleSystem::GetVisibilityBounding() const {
    return m_system && m_system->visibilityBounding;
}
void IParticleSystem::SetVisibilitySector(bool on) {
    if (m_system)
        m_system->visibilitySector = on;
}
bool IParticleSystem::GetVisibilitySector() const {
    return m_system && m_system->visibilitySector;
}
void IParticleSystem::SetVisibilitySectorRoot(bool on) {
    if (m_system)
        m_system->visibilitySectorRoot = on;
}
bool IParticleSystem::GetVisibilitySectorRoot() const {
    return m_system && m_system->visibilitySectorRoot;
}
void IParticleSystem::SetHideTime(float t) {
    if (m_system)
        m_system->hiddenTime = t;
}
float IParticleSystem::GetHideTime() const {
    return m_system ? m_system->hiddenTime : 0.0f;
}
void IParticleSystem::SetHideTimeToFreeze(float t) {
    if (m_system)
        m_system->hideTimeToFreeze = t;
}
float IParticleSystem::GetHideTimeToFreeze() const {
    return m_system ? m_system->hideTimeToFreeze : 0.0f;
}
void IParticleSystem::SetResetEmittersOnHide(bool on) {
    if (m_system)
        m_system->resetEmittersOnHide = on;
}
bool IParticleSystem::GetResetEmittersOnHide() const {
    return m_system && m_system->resetEmittersOnHide;
}
void IParticleSystem::SetGroup(int group) {
    if (m_system)
        m_system->group = group;
}
int IParticleSystem::GetGroup() const {
    return m_system ? m_system->group : 0;
}
bool IParticleSystem::IsVisible() const {
    return m_system && m_system->visible;
}
void IParticleSystem::GetTypeName(char* buffer, int size) const {
    // snprintf cuts the name to fit and still ends it with a zero: a buffer of 8 receives
    // "PARTICL".
    if (buffer && size > 0)
        std::snprintf(buffer, size_t(size), "%s", "PARTICLESYSTEM");
}

bool IParticleSystem::InitEmpty() {
    // m_borrowed still describes the old system at this point, so it must be tested before it is
    // cleared below.
    if (!m_borrowed)
        UnloadSystem(m_system);
    m_system = new CParticleSystem;
    m_borrowed = false;
    // The new system is taken off the registry and both active flags are cleared, the same state
    // ParseFromXML leaves. The caller can fill it with batches first and then call
    // SetActive(true).
    ParticleSystem_Unregister(m_system);
    m_system->updateActive = false;
    m_system->SetRenderActive(false);
    return true;
}

bool IParticleSystem::ParseFromXML(const char* name) {
    if (!name || !*name) {
        DebugPrintf("PS: ParseFromXML without a file name\n");
        return false;
    }
    DebugPrintf("PS: ParseFromXML (%s)\n", LogText(name).c_str());
    // The fallback is asked for once: when it is missing too, the load fails.
    const char* file = CheckPackFile(name, kFallbackFile);
    bool fromCache = false;
    XML::FileInputMemory input(file, &fromCache);
    if (!input.IsOpen()) {
        DebugPrintf("PS: ParseFromXML %s could not be read\n", LogText(file).c_str());
        return false;
    }
    if (!fromCache)
        DebugPrintf("PS: File Cache Not Hit\n");
    // The state gets the name of the file actually opened, so a system loaded through the fallback
    // is named after the fallback and not after the request.
    LoadState load{nullptr, file};
    int status;
    int line = 0, column = 0, code = 0;
    const char* text = "";
    {
        XML::Reader reader(input);
        XML::HandlerEntry table[2] = {};
        table[0].Set("ParticleSystem", ReadSystemElement, &load);
        status = reader.Parse(table, &load);
        if (status != XML_STATUS_OK) {
            XML::ParseException error(reader.GetContext(), status);
            line = error.GetLine();
            column = error.GetColumn();
            code = error.GetCode();
            text = error.What();
        }
    }
    if (status != XML_STATUS_OK) {
        // A line number above zero means the parser knows the place of the error; otherwise only
        // the code is worth logging.
        if (line > 0)
            DebugPrintf("PS: ParseFromXML %s (line %d, column %d)\n", text, line, column);
        else
            DebugPrintf("PS: ParseFromXML %s (%d)\n", text, code);
        // A failed parse can still have built a system. It goes through UnloadSystem so that the
        // registry and the memory total are put right too. m_system has not been touched yet and
        // keeps its old value.
        UnloadSystem(load.built);
        return false;
    }
    if (!load.built) {
        DebugPrintf("PS: ParseFromXML %s has no ParticleSystem element\n", LogText(file).c_str());
        return false;
    }
    m_system = load.built;
    m_borrowed = false;
    m_system->CountParticles();
    // Live particles straight after a load are only logged and do not make the load fail.
    if (m_system->liveParticles > 0)
        DebugPrintf("PS: Emitters should be empty. (%s)\n", LogText(file).c_str());
    ParticleSystem_Unregister(m_system);
    m_system->updateActive = false;
    m_system->SetRenderActive(false);
    return true;
}

bool IParticleSystem::SaveToXML(const char* name) {
    if (!m_system || !name)
        return false;
    // A particle system is saved only as a particle-system file, so a save
    // never replaces a script, a scene or a text table of the game.
    static const char kKind[] = ".ps.xml";
    const size_t length = std::strlen(name), kindLength = sizeof(kKind) - 1;
    // The name must be longer than the ending, so ".ps.xml" alone is refused, and the comparison
    // ignores case. For "smoke.ps.xml" the length is 12 and the ending 7, so the comparison starts
    // at character 5. The length test has to come before the subtraction, which would otherwise
    // wrap around.
    if (!CheckWriteName(name, nullptr) || length <= kindLength || strcasecmp(name + length - kindLength, kKind) != 0) {
        DebugPrintf("PS: SaveToXML refused %s (only a \"%s\" file inside the data folder)\n", LogText(name).c_str(), kKind);
        return false;
    }
    StringOutput out;
    WriteParticleSystemDocument(m_system, out);
    if (!WriteFileReplacing(name, out.text)) {
        DebugPrintf("PS: SaveToXML could not write %s\n", LogText(name).c_str());
        return false;
    }
    return true;
}

bool IParticleSystem::AttachCurrent() {
    CParticleSystem* last = LastConstructedSystem();
    if (!last)
        return false;
    m_system = last;
    // Marks the system as not ours, so neither the destructor nor InitEmpty deletes it. The
    // pointer is good only as long as the real owner keeps the system.
    m_borrowed = true;
    return true;
}

// Keeps three things in step: membership of the registry, the update flag and the render state.
// Changing just one of them elsewhere would leave a system that is half active.
void IParticleSystem::SetActive(bool on) {
    if (!m_system)
        return;
    if (on)
        ParticleSystem_Register(m_system);
    else
        ParticleSystem_Unregister(m_system);
    m_system->updateActive = on;
    m_system->SetRenderActive(on);
}

void IParticleSystem::Update(float dt, bool computeBounds) {
    if (m_system)
        m_system->Update(dt, computeBounds);
}

void IParticleSystem::Preload(float total, float step) {
    if (m_system)
        m_system->Preload(total, step);
}

void IParticleSystem::SetUpdateEnabled(bool on) {
    if (m_system)
        m_system->updateEnabled = on;
}

bool IParticleSystem::IsUpdateEnabled() const {
    return m_system && m_system->updateEnabled;
}

int IParticleSystem::GetActiveParticleCount() const {
    return m_system ? m_system->liveParticles : 0;
}

CParticleBatch* IParticleSystem::AddBatch() {
    return m_system ? m_system->AddBatch() : nullptr;
}

CParticleInstance* IParticleSystem::AddInstance() {
    return m_system ? m_system->AddInstance() : nullptr;
}

void IParticleSystem::DeleteRender(CParticleBatch* batch, CParticleRender* renderer) {
    if (!m_system || !batch)
        return;
    batch->RemoveRender(renderer);
    // The system keeps its own figures on renderers, so they are counted again once the batch has
    // lost one.
    m_system->CountPassRenderers();
}

void IParticleSystem::DeleteInstances() {
    if (!m_system)
        return;
    // The objects are deleted first and the list is emptied afterwards, since the list is the only
    // way used here to reach them. Handles from GetInstance are dead after this call.
    ForEach<CParticleInstance>(m_system->instances, [](CParticleInstance* i) { delete i; });
    m_system->instances.Clear();
}

int IParticleSystem::GetEmitterCount(int batch) const {
    if (!m_system)
        return 0;
    // An index of -1 asks a different question: it returns the number of batches instead of
    // emitters. Any other index outside the list gives 0.
    if (batch == -1)
        return m_system->batches.Count();
    CParticleBatch* b = ListAt<CParticleBatch>(m_system->batches, batch);
    return b ? b->GetEmitterCount() : 0;
}

CParticleBatch* IParticleSystem::FindBatch(int batch) const {
    return m_system ? ListAt<CParticleBatch>(m_system->batches, batch) : nullptr;
}

CParticleEmitter* IParticleSystem::FindEmitter(int batch, int emitter) const {
    // Either step may fail: a bad batch index ends here with null, and the emitter index is left
    // to the batch to judge.
    CParticleBatch* b = FindBatch(batch);
    return b ? b->GetEmitter(emitter) : nullptr;
}

// The handles reach their emitters through the batch's kind views.
CParticleStaticEmitterHandle* IParticleSystem::GetStaticEmitter(int batch, int emitter) const {
    const PSI::IParticleBatch* b = FindBatch(batch);
    PSI::IParticleEmitterStatic* view = b ? b->GetEmitterStatic(emitter) : nullptr;
    // Having a static view is not enough: the type must be exactly static, otherwise the caller
    // gets null. The view is tested first, which also guarantees that b is not null in the second
    // half.
    if (!view || b->GetEmitter(emitter)->GetType() != PARTICLE_EMITTER_STATIC)
        return nullptr;
    // Each call allocates a new handle and keeps no record of it, so the caller has to delete it.
    // The other getters that return a handle with new work the same way.
    return new CParticleStaticEmitterHandle(static_cast<CParticleEmitterStatic*>(view));
}

CParticleEmitterHandle* IParticleSystem::GetDynamicEmitter(int batch, int emitter) const {
    const PSI::IParticleBatch* b = FindBatch(batch);
    PSI::IParticleEmitterDynamic* view = b ? b->GetEmitterDynamic(emitter) : nullptr;
    return view ? new CParticleEmitterHandle(static_cast<CParticleEmitterDynamic*>(view)) : nullptr;
}

void IParticleSystem::ForEachDynamicEmitter(void* context, void (*callback)(void*, CParticleEmitterHandle*)) {
    if (!m_system || !callback)
        return;
    ForEach<CParticleBatch>(m_system->batches, [&](CParticleBatch* b) {
        ForEach<CParticleEmitter>(b->emitters, [&](CParticleEmitter* e) {
            if (CParticleEmitterDynamic* d = AsDynamic(e)) {
                // The handle lives on the stack for one call of the callback, which must neither
                // keep its address nor delete it.
                CParticleEmitterHandle handle(d);
                callback(context, &handle);
            }
        });
    });
}

CParticleInstanceHandle* IParticleSystem::GetInstance(int index) const {
    CParticleInstance* i = m_system ? ListAt<CParticleInstance>(m_system->instances, index) : nullptr;
    return i ? new CParticleInstanceHandle(i) : nullptr;
}

void IParticleSystem::SetInstanceEnabled(int index, bool on) {
    // An index outside the list is ignored, and IsInstanceEnabled reports false for it, so a
    // caller cannot tell a missing instance from a disabled one.
    if (CParticleInstance* i = m_system ? ListAt<CParticleInstance>(m_system->instances, index) : nullptr)
        i->enabled = on;
}

bool IParticleSystem::IsInstanceEnabled(int index) const {
    CParticleInstance* i = m_system ? ListAt<CParticleInstance>(m_system->instances, index) : nullptr;
    return i && i->enabled;
}

void IParticleSystem::ResetDynamicEmitters() {
    if (!m_system)
        return;
    ForEach<CParticleBatch>(m_system->batches, [](CParticleBatch* b) {
        ForEach<CParticleEmitter>(b->emitters, [](CParticleEmitter* e) {
            // Emitters that are not dynamic are passed over and keep their particles.
            if (e->IsType(PARTICLE_EMITTER_DYNAMIC))
                e->Reset();
        });
    });
    m_system->ResetParticleCount();
}

void IParticleSystem::DetachInstances() {
    if (!m_system)
        return;
    ForEach<CParticleInstance>(m_system->instances, [](CParticleInstance* i) {
        i->SetMatrixOrClear(nullptr);
        if (i->node) {
            // The counted node is read before SetNode(nullptr) and released after it. Releasing
            // first could delete the node while the instance still pointed at it.
            CNodo3D* counted = i->countedNode;
            i->SetNode(nullptr);
            ReleaseCountedNode(counted);
        }
    });
    ForEach<CParticleBatch>(m_system->batches, [](CParticleBatch* b) {
        ForEach<CParticleEmitter>(b->emitters, [](CParticleEmitter* e) {
            // Lets only the exact dynamic type through; the cast after it then confirms the class
            // before the matrix and the node attachment are dropped.
            if (e->GetType() != PARTICLE_EMITTER_DYNAMIC)
                return;
            CParticleEmitterDynamic* d = dynamic_cast<CParticleEmitterDynamic*>(e);
            if (!d)
                return;
            d->SetMatrix(nullptr);
            d->ReleaseAttachment();
        });
    });
}

// ---- Instance handle -------------------------------------------------------

M4D CParticleInstanceHandle::GetMatrix() const {
    const M4D* p = m->GetMatrix();
    // Returns a copy, so changing it does not move the instance; SetMatrix has to be called with
    // the result. Without a matrix the copy is a default-constructed M4D.
    return p ? *p : M4D();
}
void CParticleInstanceHandle::SetMatrix(const M4D& matrix) {
    m->SetMatrix(matrix);
}
void CParticleInstanceHandle::SetTranslation(const V3D& t) {
    m->SetTranslation(t.x, t.y, t.z);
}
V3D CParticleInstanceHandle::GetTranslation() const {
    return m->GetTranslation();
}
void CParticleInstanceHandle::SetRotation(float x, float y, float z) {
    m->SetRotation(x, y, z);
}
V3D CParticleInstanceHandle::GetRotation() const {
    return m->GetRotation();
}
M4D CParticleInstanceHandle::GetWorldMatrix() const {
    // Both the node and its matrix are needed. An instance that is not attached gives a default
    // M4D, not its own matrix, which GetMatrix returns.
    return m->node && m->nodeMatrix ? *m->nodeMatrix : M4D();
}
bool CParticleInstanceHandle::AttachToNode(CModeloHandle* model, int node) {
    // The old reference is given back before the new one is taken, so a failed attach leaves the
    // instance detached and not on its former node.
    Detach();
    CNodoR* entry = model ? model->AddNodeReference(node) : nullptr;
    m->SetNode(entry);
    if (entry)
        m->RefreshNodeMatrix();
    return entry != nullptr;
}
void CParticleInstanceHandle::Detach() {
    // Makes a second Detach harmless: the reference is given back once, not twice.
    if (!m->node)
        return;
    // Same order as in DetachInstances: remember the counted node, let the instance go of it, then
    // release it.
    CNodo3D* counted = m->countedNode;
    m->SetNode(nullptr);
    ReleaseCountedNode(counted);
}
void CParticleInstanceHandle::SetEnabled(bool on) {
    m->enabled = on;
}
bool CParticleInstanceHandle::IsEnabled() const {
    return m->enabled;
}

// ---- Particle handles ------------------------------------------------------

CParticleDynamic* CParticleHandle::Dynamic() const {
    // A particle the dynamic pool's kind was made of needs no call to tell.
    if (m && (m->GetPool() == kDynamicParticlePool || m->GetType() == PARTICLE_DYNAMIC))
        return static_cast<CParticleDynamic*>(m);
    // Catches classes derived from CParticleDynamic that report another type. For a null m or a
    // particle of another class the result is null, and the callers rely on that.
    return dynamic_cast<CParticleDynamic*>(m);
}
void CParticleHandle::SetPosition(const V3D& v) {
    m->SetPosition(v);
}
void CParticleHandle::SetColor(uint32_t argb) {
    m->SetColor(ColorFromArgb(argb));
}
uint32_t CParticleHandle::GetColor() const {
    return ArgbFromColor(m->GetColor());
}
void CParticleHandle::SetSize(float s) {
    m->SetSize(s);
}
float CParticleHandle::GetSize() const {
    return m->GetSize();
}
void CParticleHandle::SetScale(float x, float y) {
    V2D s;
    s.x = x;
    s.y = y;
    m->SetScale(s);
}
void CParticleHandle::GetScale(float* x, float* y) const {
    // Either pointer may be null when the caller wants just one of the two values.
    if (x)
        *x = m->GetScale().x;
    if (y)
        *y = m->GetScale().y;
}
void CParticleHandle::SetRotation(float r) {
    m->SetRotation(r);
}
void CParticleHandle::SetOrientation(const V3D& v) {
    m->SetOrientation(v);
}
void CParticleHandle::SetVelocity(const V3D& v) {
    // Motion, life and speed values exist on dynamic particles only. On any other particle the
    // setters from here to SetRotationSpeed do nothing, and the getters among them return 0.
    if (CParticleDynamic* d = Dynamic())
        d->Velocity = v;
}
void CParticleHandle::SetAcceleration(const V3D& v) {
    if (CParticleDynamic* d = Dynamic())
        d->Acceleration = v;
}
void CParticleHandle::SetLife(float v) {
    if (CParticleDynamic* d = Dynamic())
        d->Life = v;
}
void CParticleHandle::SetLifeTime(float v) {
    if (CParticleDynamic* d = Dynamic())
        d->LifeTime = v;
}
float CParticleHandle::GetLifeTime() const {
    CParticleDynamic* d = Dynamic();
    return d ? d->LifeTime : 0.0f;
}
void CParticleHandle::SetSizeSpeed(float v) {
    if (CParticleDynamic* d = Dynamic())
        d->SizeSpeed = v;
}
float CParticleHandle::GetSizeSpeed() const {
    CParticleDynamic* d = Dynamic();
    return d ? d->SizeSpeed : 0.0f;
}
void CParticleHandle::SetRotationSpeed(float v) {
    if (CParticleDynamic* d = Dynamic())
        d->RotationSpeed = v;
}
void CParticleHandle::SetSpriteIndex(int index) {
    // The index is stored in a signed byte, so it has to lie within -128 to 127; 200 would be kept
    // as -56.
    m->SpriteIndex = int8_t(index);
}

void CParticleStaticHandle::SetPosition(const V3D& v) {
    m->SetPosition(v);
}
void CParticleStaticHandle::SetColor(uint32_t argb) {
    m->SetColor(ColorFromArgb(argb));
}
void CParticleStaticHandle::SetSize(float s) {
    m->SetSize(s);
}
void CParticleStaticHandle::SetScale(float x, float y) {
    V2D s;
    s.x = x;
    s.y = y;
    m->SetScale(s);
}
void CParticleStaticHandle::SetRotation(float r) {
    m->SetRotation(r);
}
void CParticleStaticHandle::SetOrientation(const V3D& v) {
    m->SetOrientation(v);
}

// ---- Static emitter handle -------------------------------------------------

namespace {
CParticleStaticHandle* StaticHandleOn(CParticle* p, bool checkType) {
    // The seed is accepted whatever its type, while a particle from the list has to be static.
    // Both must still be a CParticlePoint, because the handle works on that class.
    if (!p || (checkType && p->GetType() != PARTICLE_STATIC))
        return nullptr;
    CParticlePoint* point = dynamic_cast<CParticlePoint*>(p);
    return point ? new CParticleStaticHandle(point) : nullptr;
}
} // namespace

bool CParticleStaticEmitterHandle::EmitParticle() {
    return m->AddParticle() != nullptr;
}
CParticleStaticHandle* CParticleStaticEmitterHandle::GetSeedParticle() const {
    return StaticHandleOn(m->GetSeedParticle(), false);
}
CParticleStaticHandle* CParticleStaticEmitterHandle::GetParticle(int index) const {
    return StaticHandleOn(ListAt<CParticle>(m->GetParticles(), index), true);
}
int CParticleStaticEmitterHandle::GetParticleCount() const {
    return m->GetParticles().Count();
}
void CParticleStaticEmitterHandle::DeleteFirstParticle() {
    // An empty list has no first entry, so the call then does nothing and can be repeated without
    // checking the count.
    if (m->GetParticles().First())
        m->DeleteParticle(static_cast<CParticle*>(m->GetParticles().First()->value));
}

// ---- Birth-generator handles -----------------------------------------------

void CParticleVectorDirectionHandle::SetVelocityMin(const V3D& v) {
    // The limits are stored as given, without comparing minimum and maximum. They can be set in
    // either order, but the caller has to keep each pair consistent.
    m->VelocityMin = v;
}
void CParticleVectorDirectionHandle::SetVelocityMax(const V3D& v) {
    m->VelocityMax = v;
}
void CParticleVectorDirectionHandle::SetAccelerationMin(const V3D& v) {
    m->AccelerationMin = v;
}
void CParticleVectorDirectionHandle::SetAccelerationMax(const V3D& v) {
    m->AccelerationMax = v;
}
V3D CParticleVectorDirectionHandle::GetVelocityMin() const {
    return m->VelocityMin;
}
V3D CParticleVectorDirectionHandle::GetVelocityMax() const {
    return m->VelocityMax;
}
V3D CParticleVectorDirectionHandle::GetAccelerationMin() const {
    return m->AccelerationMin;
}
V3D CParticleVectorDirectionHandle::GetAccelerationMax() const {
    return m->AccelerationMax;
}

void CParticleConeDirectionHandle::SetVector(const V3D& v) {
    m->Vector = v;
}
V3D CParticleConeDirectionHandle::GetVector() const {
    return m->Vector;
}
void CParticleConeDirectionHandle::SetAngle(float a) {
    m->Angle = a;
}
float CParticleConeDirectionHandle::GetAngle() const {
    return m->Angle;
}
void CParticleConeDirectionHandle::SetLengthMin(float v) {
    m->LengthMin = v;
}
void CParticleConeDirectionHandle::SetLengthMax(float v) {
    m->LengthMax = v;
}
float CParticleConeDirectionHandle::GetLengthMin() const {
    return m->LengthMin;
}
float CParticleConeDirectionHandle::GetLengthMax() const {
    return m->LengthMax;
}

V3D CParticleLineDistributionHandle::GetPoint(int index) const {
    // Index 0 is the minimum end of the line and 1 the maximum. Any other index reads as a default
    // V3D here and is ignored by SetPoint.
    return index == 0 ? m->PositionMin : index == 1 ? m->PositionMax : V3D();
}
void CParticleLineDistributionHandle::SetPoint(int index, const V3D& v) {
    if (index == 0)
        m->PositionMin = v;
    else if (index == 1)
        m->PositionMax = v;
}

void CParticleSphereDistributionHandle::SetRadius(float r) {
    m->RadiusMax = r;
}
float CParticleSphereDistributionHandle::GetRadius() const {
    return m->RadiusMax;
}

void CParticleCylinderDistributionHandle::SetRadius(float r) {
    m->RadiusMax = r;
}
float CParticleCylinderDistributionHandle::GetRadius() const {
    return m->RadiusMax;
}
void CParticleCylinderDistributionHandle::SetLength(float length) {
    // The cylinder reaches this far to both sides of its centre, so the value is half of its full
    // extent: 3 gives a range from -3 to 3, and GetLength returns 3 again.
    m->LengthMin = -length;
    m->LengthMax = length;
}
float CParticleCylinderDistributionHandle::GetLength() const {
    return m->LengthMax;
}

void CParticleBoxDistributionHandle::SetSize(const V3D& min, const V3D& max) {
    m->SizeMin = min;
    m->SizeMax = max;
}

void CParticleModelVertexHandle::SetModel(CModeloHandle* model) {
    // Bind takes the model and the vertex list together, so the half that does not change is
    // passed back in. It therefore receives the stored list as its own input. SetParts does the
    // same with the model.
    m->Bind(model ? model->GetModel() : nullptr, m->Vertices, m->VertexCount);
}
void CParticleModelVertexHandle::SetParts(const int* vertices, int count) {
    // A null list or a negative count is passed on as zero vertices, so the count never promises
    // entries that do not exist.
    m->Bind(m->Model, vertices, vertices && count > 0 ? count : 0);
}

void CParticleModelExtruderHandle::SetModel(CModeloHandle* model) {
    // Only the model is replaced; the vertex list chosen through SetParts is handed to Bind again
    // along with it.
    m->Bind(model ? model->GetModel() : nullptr, m->Vertices, m->VertexCount);
}
void CParticleModelExtruderHandle::SetParts(const int* vertices, int count) {
    m->Bind(m->Model, vertices, vertices && count > 0 ? count : 0);
}
void CParticleModelExtruderHandle::SetExtrusion(float v) {
    m->Extrussion = v;
}
void CParticleModelExtruderHandle::SetVelocity(float v) {
    m->Velocity = v;
}

void CParticleVertexAfterHandle::SetModel(CModeloHandle* model) {
    // There is no vertex list to bind for this motion, so the pointer is simply stored. A null
    // handle clears it.
    m->Model = model ? model->GetModel() : nullptr;
}

// ---- Dynamic emitter handle ------------------------------------------------

void CParticleEmitterHandle::SetActive(bool on) {
    m->SetActive(on);
}
bool CParticleEmitterHandle::IsActive() const {
    return m->IsActive();
}
void CParticleEmitterHandle::SetBirthEnable(bool on) {
    m->BirthEnable = on;
}
bool CParticleEmitterHandle::IsBirthEnabled() const {
    return m->BirthEnable;
}
void CParticleEmitterHandle::SetLife(float v) {
    m->Life = v;
}
float CParticleEmitterHandle::GetLife() const {
    return m->Life;
}
void CParticleEmitterHandle::SetLifeTime(float v) {
    m->LifeTime = v;
}
float CParticleEmitterHandle::GetLifeTime() const {
    return m->LifeTime;
}
void CParticleEmitterHandle::SetBirthRate(float v) {
    // Base and current rate are written together so that the new value applies at once. The getter
    // reads the base, which is the rate that was asked for.
    m->BaseBirthRate = v;
    m->BirthRate = v;
}
float CParticleEmitterHandle::GetBirthRate() const {
    return m->BaseBirthRate;
}
void CParticleEmitterHandle::SetGravity(const V3D& v) {
    m->Gravity = v;
}
void CParticleEmitterHandle::SetUpdateNext(bool on) {
    m->UpdateNext = on;
}
void CParticleEmitterHandle::SetUpdateAfterBirth(bool on) {
    m->UpdateAfterBirth = on;
}
void CParticleEmitterHandle::SetAlphaFade(float v) {
    m->AlphaFade = v;
}
float CParticleEmitterHandle::GetAlphaFade() const {
    return m->AlphaFade;
}
void CParticleEmitterHandle::SetAlphaFadeEmitter(float v) {
    m->AlphaFadeEmitter = v;
}
void CParticleEmitterHandle::SetAlphaFadeOutEmitterSpeed(float v) {
    m->AlphaFadeOutEmitterSpeed = v;
}
void CParticleEmitterHandle::SetBirthFadeOut(float v) {
    m->BirthFadeOut = v;
}
void CParticleEmitterHandle::SetBirthFadeOutSpeed(float v) {
    m->BirthFadeOutSpeed = v;
}
void CParticleEmitterHandle::SetDistributionOffset(const V3D& v) {
    // The offset lives in the distribution and not in the emitter. It has to be set after a
    // distribution is chosen, because choosing another one removes the object that held it.
    if (m->Distribution)
        m->Distribution->Offset = v;
}
void CParticleEmitterHandle::GetDistributionOffset(V3D* out) const {
    // Without a distribution the output is left untouched, so the caller should give it a value
    // beforehand.
    if (m->Distribution && out)
        *out = m->Distribution->Offset;
}
void CParticleEmitterHandle::Emit(float time) {
    m->Emit(time);
}
void CParticleEmitterHandle::Reset() {
    m->Reset();
}
M4D CParticleEmitterHandle::GetMatrix() const {
    const M4D* p = m->GetMatrix();
    return p ? *p : M4D();
}
void CParticleEmitterHandle::SetMatrix(const M4D& matrix) {
    m->SetMatrix(&matrix);
}
void CParticleEmitterHandle::SetTranslation(const V3D& t) {
    m->SetTranslation(t);
}
V3D CParticleEmitterHandle::GetTranslation() const {
    return m->GetTranslation();
}
void CParticleEmitterHandle::SetRotation(const V3D& euler) {
    m->SetRotation(euler);
}
V3D CParticleEmitterHandle::GetRotation() const {
    return m->GetRotation();
}
bool CParticleEmitterHandle::AttachToNode(CModeloHandle* model, int node) {
    // The old attachment goes first, so after a failed attach the emitter is on no node at all.
    // PositionOnly is cleared too, or an earlier position-only attach would still affect this one.
    m->ReleaseAttachment();
    CNodoR* entry = model ? model->AddNodeReference(node) : nullptr;
    m->SetAttachment(entry);
    m->PositionOnly = false;
    return entry != nullptr;
}
bool CParticleEmitterHandle::AttachToNodePositionOnly(CModeloHandle* model, int node) {
    const bool attached = AttachToNode(model, node);
    // Must follow AttachToNode, which clears the flag.
    m->PositionOnly = true;
    return attached;
}
void CParticleEmitterHandle::Detach() {
    m->ReleaseAttachment();
    m->PositionOnly = false;
}
void CParticleEmitterHandle::RemoveDistribution() {
    m->RemoveDistribution();
}
CParticleSphereDistributionHandle* CParticleEmitterHandle::SetSphereDistribution() {
    // The previous distribution is removed first, so a handle still held on it must not be used
    // any more. This holds for the box and the cylinder below as well.
    m->RemoveDistribution();
    auto* d = dynamic_cast<CParticleDistributionSphere*>(m->SetDistribution(PARTICLE_DISTRIBUTION_SPHERE));
    // The cast yields null when the emitter did not supply a distribution of this class, and the
    // caller then gets no handle.
    return d ? new CParticleSphereDistributionHandle(d) : nullptr;
}
CParticleBoxDistributionHandle* CParticleEmitterHandle::SetBoxDistribution() {
    m->RemoveDistribution();
    auto* d = dynamic_cast<CParticleDistributionBox*>(m->SetDistribution(PARTICLE_DISTRIBUTION_BOX));
    return d ? new CParticleBoxDistributionHandle(d) : nullptr;
}
CParticleCylinderDistributionHandle* CParticleEmitterHandle::SetCylinderDistribution() {
    m->RemoveDistribution();
    auto* d = dynamic_cast<CParticleDistributionCilinder*>(m->SetDistribution(PARTICLE_DISTRIBUTION_CILINDER));
    return d ? new CParticleCylinderDistributionHandle(d) : nullptr;
}
CParticleHandle* CParticleEmitterHandle::GetSeedParticle() const {
    // Any CParticlePoint will do as a seed, whereas GetParticle accepts only particles whose type
    // is exactly dynamic.
    CParticlePoint* p = dynamic_cast<CParticlePoint*>(m->GetSeedParticle());
    return p ? new CParticleHandle(p) : nullptr;
}
CParticleHandle* CParticleEmitterHandle::GetParticle(int index) const {
    CParticle* p = ListAt<CParticle>(m->GetParticles(), index);
    // This test is what makes the static_cast below valid; it also covers an index outside the
    // list, for which ListAt returns null.
    if (!p || p->GetType() != PARTICLE_DYNAMIC)
        return nullptr;
    return new CParticleHandle(static_cast<CParticleDynamic*>(p));
}
int CParticleEmitterHandle::GetParticleCount() const {
    return m->GetParticles().Count();
}
void CParticleEmitterHandle::DeleteFirstParticle() {
    if (m->GetParticles().First())
        m->DeleteParticle(static_cast<CParticle*>(m->GetParticles().First()->value));
}
void CParticleEmitterHandle::DeleteLastParticle() {
    // Like DeleteFirstParticle, this does nothing on an empty list; the two differ only in the end
    // they take from.
    if (m->GetParticles().Last())
        m->DeleteParticle(static_cast<CParticle*>(m->GetParticles().Last()->value));
}
int CParticleEmitterHandle::GetRandomizerCount() const {
    return m->GetRandomizerCount();
}
int CParticleEmitterHandle::GetMotionCount() const {
    return m->GetMotionCount();
}
CParticleRandomize* CParticleEmitterHandle::GetRandomizer(int index) const {
    // The range is checked here, so the typed getters below need only test for null. This returns
    // the emitter's own object, while those getters allocate a handle around it.
    return index >= 0 && index < m->GetRandomizerCount() ? m->GetRandomizer(index) : nullptr;
}
CParticleMotion* CParticleEmitterHandle::GetMotion(int index) const {
    return index >= 0 && index < m->GetMotionCount() ? m->GetMotion(index) : nullptr;
}
CParticleModelVertexHandle* CParticleEmitterHandle::GetModelVertexRandomizer(int index) const {
    CParticleRandomize* r = GetRandomizer(index);
    // A randomizer of another kind counts as missing. A caller looking for this kind can walk the
    // indices up to GetRandomizerCount and skip the nulls.
    if (!r || r->GetType() != PARTICLE_RANDOMIZE_MODELVERTEX)
        return nullptr;
    return new CParticleModelVertexHandle(static_cast<CParticleRandomizeModelVertex*>(r));
}
CParticleModelExtruderHandle* CParticleEmitterHandle::GetModelExtruderRandomizer(int index) const {
    CParticleRandomize* r = GetRandomizer(index);
    if (!r || r->GetType() != PARTICLE_RANDOMIZE_MODELEXTRUDER)
        return nullptr;
    return new CParticleModelExtruderHandle(static_cast<CParticleRandomizeModelExtruder*>(r));
}
CParticleVertexAfterHandle* CParticleEmitterHandle::GetVertexAfterMotion(int index) const {
    CParticleMotion* motion = GetMotion(index);
    if (!motion || motion->GetType() != PARTICLE_MOTION_VERTEXAFTER)
        return nullptr;
    return new CParticleVertexAfterHandle(static_cast<CParticleMotionVertexAfter*>(motion));
}
CParticleVectorDirectionHandle* CParticleEmitterHandle::GetVectorDirection() const {
    // The direction may be absent or of another kind, and both give null. The type has to be
    // tested before the cast, which checks nothing itself.
    if (!m->Direction || m->Direction->GetType() != PARTICLE_DIRECTION_VECTOR)
        return nullptr;
    return new CParticleVectorDirectionHandle(static_cast<CParticleDirectionVector*>(m->Direction));
}
CParticleConeDirectionHandle* CParticleEmitterHandle::GetConeDirection() const {
    if (!m->Direction || m->Direction->GetType() != PARTICLE_DIRECTION_CONE)
        return nullptr;
    return new CParticleConeDirectionHandle(static_cast<CParticleDirectionCone*>(m->Direction));
}
CParticleLineDistributionHandle* CParticleEmitterHandle::GetLineDistribution() const {
    if (!m->Distribution || m->Distribution->GetType() != PARTICLE_DISTRIBUTION_LINE)
        return nullptr;
    return new CParticleLineDistributionHandle(static_cast<CParticleDistributionLine*>(m->Distribution));
}

// ---- Model vertices --------------------------------------------------------

bool ParticleModelRandomVertex(CModeloHandle* model, int part, CMallaD3D** mesh, int* vertex) {
    // On this early exit mesh and vertex are not written, so the caller must look at the result
    // before using them.
    if (!model || !model->GetModel())
        return false;
    return PickModelVertices(model->GetModel(), 1, mesh, vertex, part, -1, nullptr, nullptr);
}

void ParticleModelReadVertex(CModeloHandle* model, CMallaD3D* mesh, int vertex, V3D* position, V3D* normal,
                             float* uv) {
    if (!model || !model->GetModel() || !mesh) {
        // With no model or mesh only the position is reset; normal and uv keep what the caller had
        // in them. The position pointer itself may be null.
        if (position)
            *position = V3D();
        return;
    }
    ReadMeshVertex(model->GetModel(), mesh, vertex, position, normal, uv);
}
