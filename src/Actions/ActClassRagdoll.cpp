// The ragdoll side of an action class: the ".pxs" physics stream that
// describes its ragdoll bodies (read once, kept with the class), the damage
// parts by body name and the effect ragdoll built from the description's
// simple shapes in the frames of the class model's nodes.
//
// The stream is outside data: it is read whole through the file layer,
// bounded in size, and a stream that does not parse leaves the class
// without a ragdoll.
#include "Actions/ActClass.h"

#include "Actions/RagdollImportRules.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/FilePack.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// A threshold for the message in SetRagDollFilePath only: a ragdoll with this many bodies or more
// is still accepted.
const int kMaxRagdollBodies = 48;
// 16 << 20 is 16777216 bytes. The size is compared with it before the buffer is allocated, so a
// wrong size in the file cannot ask for a huge block.
const int kMaxStreamBytes = 16 << 20;

// Fills out from the stream and logs the reason when opening, sizing, reading or parsing fails; a
// path that CheckDataName refuses gets no message here. After false the caller must discard out.
bool ReadStream(const char* path, NxuPhysicsCollection* out) {
    if (!CheckDataName(path))
        return false;
    cFilePack file;
    if (file.Open(path, FILE_MODE_READ) != 1) {
        DebugPrintf("ERROR : ragdoll '%s' can not be opened\n", path);
        return false;
    }
    const int size = file.GetSize();
    if (size <= 0 || size > kMaxStreamBytes) {
        DebugPrintf("ERROR : ragdoll '%s': size %d is not readable\n", path, size);
        return false;
    }
    std::string bytes(size_t(size), '\0');
    if (file.Read(&bytes[0], size) != size) {
        DebugPrintf("ERROR : ragdoll '%s' ends early\n", path);
        return false;
    }
    std::string error;
    if (!NxuReadCollection(bytes.data(), bytes.size(), *out, &error)) {
        DebugPrintf("ERROR : ragdoll '%s': %s\n", path, error.c_str());
        return false;
    }
    return true;
}

} // namespace

// A class takes one ragdoll for good: once a path is stored, later calls are refused. The members
// change only after the stream has parsed, so a failed call leaves the class as it was and another
// path can still be set.
bool cActClass::SetRagDollFilePath(const char* path) {
    if (!path)
        return false;
    if (m_ragdollPath.c_str() && *m_ragdollPath.c_str()) {
        DebugPrintf("WARNING: '%s' Active class already has assigned '%s' as ragdoll.\n '%s' can't be assigned.\n",
                    GetName(), m_ragdollPath.c_str(), path);
        return false;
    }
    // Only the text from the last dot counts, and its case matters: "a.b.pxs" passes, "a.PXS" does
    // not.
    const char* dot = std::strrchr(path, '.');
    if (!dot || std::strcmp(dot, ".pxs") != 0)
        return false;
    auto import = std::make_unique<NxuPhysicsCollection>();
    if (!ReadStream(path, import.get()))
        return false;
    m_ragdollImport = std::move(import);
    m_ragdollPath = path;
    const int count = m_ragdollImport->hasScene ? int(m_ragdollImport->scene.actors.size()) : 0;
    if (count >= kMaxRagdollBodies)
        DebugPrintf("El ragdoll del Actor %s tiene %d actores. (Maximo %d)", GetName(), count, kMaxRagdollBodies);
    // The flag is read only at this moment, and the import must already be stored because
    // BuildEffectRagdoll reads it.
    if (UseFXRagdoll)
        BuildEffectRagdoll();
    hasRagdoll = true;
    return true;
}

// The access counts as handled even when the path is refused; a script sees the outcome by reading
// the path back.
bool cActClass::AccessRagDollFilePath(const char** value, bool set) {
    if (set)
        SetRagDollFilePath(*value);
    else
        *value = GetRagDollFilePath();
    return true;
}

cRagDollDamagePart* cActClass::AddRagDollDamage() {
    // The new part starts from the class's default damage. The vector holds owning pointers, so a
    // part handed out earlier keeps its address when the vector grows.
    m_damageParts.push_back(std::make_unique<cRagDollDamagePart>(oDefaultRagDollDamage));
    return m_damageParts.back().get();
}

cRagDollDamagePart* cActClass::GetRagDollDamageClass(const char* name) {
    const char* key = name ? name : "";
    // Searched from the back, so the newest of several parts with one name wins. A miss adds a
    // part under that name, hence the result is never null and a mere query can lengthen the list.
    for (auto it = m_damageParts.rbegin(); it != m_damageParts.rend(); ++it)
        if (!std::strcmp((*it)->GetName(), key))
            return it->get();
    cRagDollDamagePart* part = AddRagDollDamage();
    part->Name = key;
    return part;
}

cRagDollDamagePart* cActClass::GetRagDollDamage(const char* name) {
    std::string cut = name ? name : "";
    // The last underscore and what follows are cut: "Arm_L_01" looks up "Arm_L", and a name
    // without an underscore is used whole.
    const size_t last = cut.rfind('_');
    if (last != std::string::npos)
        cut.resize(last);
    return GetRagDollDamageClass(cut.c_str());
}

void cActClass::BuildEffectRagdoll() {
    // Set before the checks, so a class with no usable bodies also counts as built.
    m_fxRagdoll.built = true;
    if (!m_ragdollImport || !m_ragdollImport->hasScene || m_ragdollImport->scene.actors.empty())
        return;
    const bool hasModel = m_model.IsLoaded();
    const float scale = hasModel ? m_model.GetMeshScale() : 1.0f;
    for (const NxuActor& actor : m_ragdollImport->scene.actors) {
        if (actor.shapes.empty())
            continue;
        // Only the first shape of a body is used; further shapes add nothing.
        const NxuShape& shape = actor.shapes[0];
        const NxVec3 c = actor.globalPose * shape.localPose.t;
        // The physics axes have y and z swapped against the engine: with scale 2, the point (1, 2,
        // 3) becomes (2, 6, 4).
        const V3D centre = V3D(c.x, c.z, c.y) * scale;
        const M4D rotation = ExportRotationToEngine(actor.globalPose.M);

        std::string node = actor.name;
        const size_t underscore = node.find('_');
        // Only names whose text before the first underscore is exactly "RD" are decoded. Other
        // names, and those that fail to parse, are looked up in the model unchanged.
        if (underscore != std::string::npos && node.compare(0, underscore, "RD") == 0) {
            sPartName decoded;
            if (ParseRagdollPartName(actor.name.c_str(), &decoded)) {
                node = decoded.name;
                node.resize(node.rfind('_'));
            }
        }
        // Without a loaded model the index is -1, so each body that has a shape is reported and
        // skipped.
        const int index = hasModel ? m_model.FindNode(node.c_str()) : -1;
        V3D origin;
        M4D bindInverse;
        if (index < 0 || !m_model.GetNodeBindTransform(index, &bindInverse, &origin)) {
            DebugPrintf("No se encuentra el nodo '%s' en el modelo\n", node.c_str());
            continue;
        }
        M4D local;
        M4DFromEuler(&local, rotation.GetEuler());
        // The centre is made relative to the node's bind origin before the inverse bind transform
        // is applied, which ties the part to its node.
        local.SetTranslation(centre - origin);
        M4D transform;
        M4DMultiply(local, &transform, bindInverse);

        // This lookup cuts the node name at its last underscore and creates a default part when
        // none matches, so building also fills the damage list.
        if (!GetRagDollDamage(node.c_str())->FXUsed)
            continue;
        cFXRagDollPart* part = nullptr;
        switch (shape.type) {
        case NX_SHAPE_SPHERE:
            part = new cFXRagDollPartSphere(index, transform, shape.radius * scale);
            break;
        case NX_SHAPE_BOX:
            // Box dimensions are half extents in the physics description, hence the doubling; y
            // and z are swapped as for the centre.
            part = new cFXRagDollPartBox(index, transform,
                                         V3D(2 * shape.dimensions.x, 2 * shape.dimensions.z, 2 * shape.dimensions.y));
            break;
        case NX_SHAPE_CAPSULE:
            part = new cFXRagDollPartCapsule(index, transform, shape.radius * scale, shape.height * scale);
            break;
        default:
            break;
        }
        // A full set does not take the part: it stays ours to free.
        if (part && !m_fxRagdoll.AddPart(part))
            delete part;
    }
}

int cActClass::ScriptAddRagDollDamage(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return 0;
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(AddRagDollDamage()));
}

int cActClass::ScriptGetRagDollDamage(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[256];
    // A name that does not fit the buffer is left to ReadString; when it reports failure, nothing
    // is pushed and no part is created.
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(GetRagDollDamage(name)));
}

int cActClass::ScriptGetRagDollDamageClass(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[256];
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(GetRagDollDamageClass(name)));
}
