// The ".ps.xml" document as a whole: the root table names only
// "ParticleSystem" (another root builds nothing and the read fails), every
// object reads its own element and children through its own table, and the
// writer puts the declaration (US-ASCII, standalone) before the system.
#pragma once

namespace XML {
class InputStream;
class OutputStream;
} // namespace XML

namespace PS {

class CParticleSystem;

// Reads the document into the system (its particles find their ramps in
// it). False, with a log line, for malformed XML or a document without a
// "ParticleSystem" root.
bool ReadParticleSystemDocument(XML::InputStream& input, CParticleSystem* system, const char* label);
bool ReadParticleSystemFile(const char* path, CParticleSystem* system);
void WriteParticleSystemDocument(CParticleSystem* system, XML::OutputStream& output);
// False, with a log line, when the file cannot be written.
bool WriteParticleSystemFile(CParticleSystem* system, const char* path);

} // namespace PS
