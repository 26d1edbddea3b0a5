// Static and corona emitters: particles placed by the author (or copied from
// the seed at run time) that neither move nor age. The corona also fades its
// particles each time it hands them to a renderer: by how much of a small
// screen square at the placement's origin passes the depth test (an occlusion
// query read one frame late) and by how far that origin lies off screen. Its
// query and render states belong to the render thread, so a corona is never
// submitted to a renderer that may be recorded on the worker.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleElements.h"

#include <cstdint>

class CGpuQuery;

namespace PS {

class CParticleEmitterStatic : public CParticleEmitter, public PSI::IParticleEmitterStatic {
public:
    CParticleEmitterStatic();
    int GetType() const override { return PARTICLE_EMITTER_STATIC; }
    const char* GetTypeName() const override { return "PARTICLE_EMITTER_STATIC"; }
    int GetNewParticleType() const override { return 2; }
    void Update(float dt, bool computeBounds, bool systemVisible) override;
    void WriteXML(const char* name, XML::Writer& writer) override;
    void WriteAttributes(XML::Writer&) override {}
    void WriteChildren(XML::Writer&) override {}
    void ReadXML(XML::Element& element) override;
    void ReadAttributes(XML::Element&) override {}
    // A new live particle copied from the seed; null when none could be had.
    virtual CParticle* AddParticle();

    int GetParameterCount() const override { return 0; }
    void GetParameterInfo(int, char*, char*) const override {}
    void SetParameter(const char*, const void*) override {}
    void GetParameter(const char*, void*) const override {}
};

class CParticleEmitterCorona : public CParticleEmitter, public PSI::IParticleEmitterCorona {
public:
    CParticleEmitterCorona();
    ~CParticleEmitterCorona() override;
    int GetType() const override { return PARTICLE_EMITTER_CORONA; }
    const char* GetTypeName() const override { return "PARTICLE_EMITTER_CORONA"; }
    int GetNewParticleType() const override { return 2; }
    void Update(float dt, bool computeBounds, bool systemVisible) override;
    void SubmitToRender(float dt, CParticleRender* renderer, const M4D* placement) override;
    void WriteXML(const char* name, XML::Writer& writer) override;
    void WriteAttributes(XML::Writer& writer) override;
    void WriteChildren(XML::Writer&) override {}
    void ReadXML(XML::Element& element) override;
    void ReadAttributes(XML::Element& element) override;

    int GetParameterCount() const override { return 2; }
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;

    // Releases any query; with on, makes a new occlusion query (kept even
    // when the device refuses it: it then never gives a result).
    void SetOcclusionQuery(bool on);
    bool HasOcclusionQuery() const { return OcclusionQuery != nullptr; }

    // 1 on screen, falling to 0 one screen size beyond an edge.
    static float EdgeFade(float sx, float sy, float screenSize);
    // Passed pixels over the square's W x H x size^2, clamped to 0..1; 1
    // when the square has no area.
    static float VisibilityFromPixels(uint32_t pixels, float screenSize, uint32_t width, uint32_t height);

    CGpuQuery* OcclusionQuery = nullptr;
    float OcclusionScreenSize = 0;
    float Alpha = 1.0f;

protected:
    // The oldest outstanding query result, waiting (bounded) if needed.
    virtual bool ReadOcclusionResult(uint32_t* pixels);
    // Issues the query around the test square at the screen point.
    virtual void IssueOcclusionTest(const V3D& screen);

private:
    bool m_deferLogged = false;
};

} // namespace PS
