/*
 * Reads and writes a whole particle system document. The file functions only open a stream and
 * pass it to the document functions, which hold the XML work. Reading starts at a one-entry root
 * table, whose handler lets the system read itself while the parser runs.
 */
#include "Fx/Engine/ParticleSystem/ParticleFile.h"

#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlReader.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Main/Debug/DebugOutput.h"

namespace PS {

namespace {

// Carries the target system into the static handler, and brings back whether the root element was
// met.
struct RootRead {
    CParticleSystem* system;
    bool found;
};

int ReadRoot(XML::Element& element, void* data) {
    RootRead* r = static_cast<RootRead*>(data);
    r->found = true;
    r->system->ReadXML(element);
    return XML_STATUS_OK;
}

} // namespace

bool ReadParticleSystemDocument(XML::InputStream& input, CParticleSystem* system, const char* label) {
    if (!system)
        return false;
    RootRead read{system, false};
    // Particles find their ramps in the last constructed system: make it this one.
    CParticleSystem* const last = LastConstructedSystem();
    // Restored straight after Parse, before any return, so a failed read does not leave the global
    // pointing at this system.
    LastConstructedSystem() = system;
    XML::Reader reader(input);
    // Parse is given no count; the second, zeroed entry ends the table.
    XML::HandlerEntry table[2] = {};
    table[0].Set("ParticleSystem", ReadRoot, &read);
    const int status = reader.Parse(table, &read);
    LastConstructedSystem() = last;
    // The system is filled while parsing goes on, so after an error it may hold part of the
    // document.
    if (status != XML_STATUS_OK) {
        XML::ParseException error(reader.GetContext(), status);
        DebugPrintf("PS: %s: %s at line %d, column %d\n", label ? label : "", error.What(), error.GetLine(),
                    error.GetColumn());
        return false;
    }
    // A well-formed document with another root parses without error, so only this flag reveals it.
    if (!read.found) {
        DebugPrintf("PS: %s: no ParticleSystem element\n", label ? label : "");
        return false;
    }
    return true;
}

bool ReadParticleSystemFile(const char* path, CParticleSystem* system) {
    XML::FileInputMemory input(path, nullptr);
    if (!input.IsOpen()) {
        DebugPrintf("PS: %s could not be read\n", path ? path : "");
        return false;
    }
    return ReadParticleSystemDocument(input, system, path);
}

void WriteParticleSystemDocument(CParticleSystem* system, XML::OutputStream& output) {
    XML::Writer writer(output);
    writer.WriteHeader("1.0", "US-ASCII", true);
    // A null system still gives the declaration, with no element after it.
    if (system)
        system->WriteXML("ParticleSystem", writer);
}

bool WriteParticleSystemFile(CParticleSystem* system, const char* path) {
    XML::FileOutputStream output(path);
    if (!output.IsOpen()) {
        DebugPrintf("PS: %s could not be written\n", path ? path : "");
        return false;
    }
    WriteParticleSystemDocument(system, output);
    return true;
}

} // namespace PS
