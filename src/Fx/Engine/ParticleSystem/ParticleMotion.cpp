#include "Fx/Engine/ParticleSystem/ParticleMotion.h"

#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include <strings.h>

namespace PS {

namespace {

template <class Maker> struct Row {
    int type;
    const char* name;
    Maker make;
};
constexpr int kMaxKinds = 64;
Row<ParticleMotionMaker> g_motions[kMaxKinds];
int g_motionCount = 0;
Row<ParticleRandomizeMaker> g_randomizers[kMaxKinds];
int g_randomizerCount = 0;

template <class Maker> bool Add(Row<Maker>* rows, int& count, int type, const char* name, Maker make) {
    if (type <= 0 || !name || !make)
        return false;
    for (int i = 0; i < count; ++i)
        if (rows[i].type == type) {
            rows[i] = {type, name, make};
            return true;
        }
    if (count >= kMaxKinds)
        return false;
    rows[count++] = {type, name, make};
    return true;
}

template <class Maker> int ParseName(const Row<Maker>* rows, int count, const char* name) {
    for (int i = 0; name && i < count; ++i)
        if (strcasecmp(rows[i].name, name) == 0)
            return rows[i].type;
    return 0;
}

template <class Maker> Maker FindMaker(const Row<Maker>* rows, int count, int type) {
    for (int i = 0; i < count; ++i)
        if (rows[i].type == type)
            return rows[i].make;
    return nullptr;
}

void WriteTypeOnly(const char* name, const char* typeName, XML::Writer& writer) {
    writer.BeginElement(name);
    writer.WriteAttribute("Type", typeName);
    writer.CloseStartTag(0);
    writer.EndElement(0);
}

void SkipChildren(XML::Element& element) {
    static const XML::HandlerEntry none[1] = {};
    element.ParseChildren(none, nullptr);
}

} // namespace

void CParticleMotion::WriteXML(const char* name, XML::Writer& writer) {
    WriteTypeOnly(name, GetTypeName(), writer);
}

void CParticleMotion::ReadXML(XML::Element& element) {
    SkipChildren(element);
}

void CParticleRandomize::WriteXML(const char* name, XML::Writer& writer) {
    WriteTypeOnly(name, GetTypeName(), writer);
}

void CParticleRandomize::ReadXML(XML::Element& element) {
    SkipChildren(element);
}

bool RegisterParticleMotionType(int type, const char* name, ParticleMotionMaker make) {
    return Add(g_motions, g_motionCount, type, name, make);
}

bool RegisterParticleRandomizeType(int type, const char* name, ParticleRandomizeMaker make) {
    return Add(g_randomizers, g_randomizerCount, type, name, make);
}

int ParseParticleMotionType(const char* name) {
    return ParseName(g_motions, g_motionCount, name);
}

int ParseParticleRandomizeType(const char* name) {
    return ParseName(g_randomizers, g_randomizerCount, name);
}

CParticleMotion* CreateParticleMotion(int type) {
    ParticleMotionMaker make = FindMaker(g_motions, g_motionCount, type);
    return make ? make() : nullptr;
}

CParticleRandomize* CreateParticleRandomize(int type) {
    ParticleRandomizeMaker make = FindMaker(g_randomizers, g_randomizerCount, type);
    return make ? make() : nullptr;
}

void DeleteParticleMotion(CParticleMotion* motion) {
    delete motion;
}

void DeleteParticleRandomize(CParticleRandomize* randomizer) {
    delete randomizer;
}

} // namespace PS
