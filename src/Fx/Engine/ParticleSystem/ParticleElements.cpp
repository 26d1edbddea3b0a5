#include "Fx/Engine/ParticleSystem/ParticleElements.h"

#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include <algorithm>
#include <strings.h>

namespace PS {

void ParticleBox::Grow(const ParticleBox& b) {
    min.x = std::min(min.x, b.min.x);
    min.y = std::min(min.y, b.min.y);
    min.z = std::min(min.z, b.min.z);
    max.x = std::max(max.x, b.max.x);
    max.y = std::max(max.y, b.max.y);
    max.z = std::max(max.z, b.max.z);
}

CParticleRender::~CParticleRender() = default;

bool CParticleRender::Begin(const M4D*) {
    ParticleRender_SetContextRenderer(this);
    return true;
}

void CParticleRender::WriteXML(const char* name, XML::Writer& writer) {
    writer.BeginElement(name);
    writer.WriteAttribute("Type", GetTypeName());
    writer.CloseStartTag(0);
    writer.EndElement(0);
}

void CParticleRender::ReadXML(XML::Element&) {}

void CParticleRender::AttachToList(PtrList& list) {
    list.Append(this);
}

void CParticleRender::DetachFromList(PtrList& list) {
    list.Remove(list.Find(this));
}

CParticleEmitter::~CParticleEmitter() = default;

void CParticleEmitter::WriteXML(const char* name, XML::Writer& writer) {
    writer.BeginElement(name);
    writer.WriteAttribute("Type", GetTypeName());
    writer.CloseStartTag(0);
    writer.EndElement(0);
}

void CParticleEmitter::ReadXML(XML::Element&) {}

void CParticleEmitter::AttachToList(PtrList& list) {
    list.Append(this);
}

void CParticleEmitter::DetachFromList(PtrList& list) {
    list.Remove(list.Find(this));
}

namespace {

template <class Maker> struct TypeRow {
    int type;
    const char* name;
    Maker make;
};
constexpr int kMaxTypes = 64;
TypeRow<ParticleRenderMaker> g_renderTypes[kMaxTypes];
int g_renderTypeCount = 0;
TypeRow<ParticleEmitterMaker> g_emitterTypes[kMaxTypes];
int g_emitterTypeCount = 0;

template <class Maker> bool Register(TypeRow<Maker>* rows, int& count, int type, const char* name, Maker make) {
    if (type <= 0 || !name || !make)
        return false;
    for (int i = 0; i < count; ++i)
        if (rows[i].type == type) {
            rows[i] = {type, name, make};
            return true;
        }
    if (count >= kMaxTypes)
        return false;
    rows[count++] = {type, name, make};
    return true;
}

template <class Maker> int Parse(const TypeRow<Maker>* rows, int count, const char* name) {
    if (!name)
        return 0;
    for (int i = 0; i < count; ++i)
        if (strcasecmp(rows[i].name, name) == 0)
            return rows[i].type;
    return 0;
}

template <class Maker> Maker Find(const TypeRow<Maker>* rows, int count, int type) {
    for (int i = 0; i < count; ++i)
        if (rows[i].type == type)
            return rows[i].make;
    return nullptr;
}

} // namespace

bool RegisterParticleRenderType(int type, const char* name, ParticleRenderMaker make) {
    return Register(g_renderTypes, g_renderTypeCount, type, name, make);
}

bool RegisterParticleEmitterType(int type, const char* name, ParticleEmitterMaker make) {
    return Register(g_emitterTypes, g_emitterTypeCount, type, name, make);
}

int ParseParticleRenderType(const char* name) {
    return Parse(g_renderTypes, g_renderTypeCount, name);
}

int ParseParticleEmitterType(const char* name) {
    return Parse(g_emitterTypes, g_emitterTypeCount, name);
}

CParticleRender* CreateParticleRender(int type) {
    ParticleRenderMaker make = type > 0 ? Find(g_renderTypes, g_renderTypeCount, type) : nullptr;
    return make ? make() : nullptr;
}

CParticleEmitter* CreateParticleEmitter(int type) {
    ParticleEmitterMaker make = type > 0 ? Find(g_emitterTypes, g_emitterTypeCount, type) : nullptr;
    return make ? make() : nullptr;
}

void DeleteParticleRender(CParticleRender* renderer) {
    delete renderer;
}

void DeleteParticleEmitter(CParticleEmitter* emitter) {
    delete emitter;
}

} // namespace PS
