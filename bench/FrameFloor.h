// The floor a frame benchmark sets the game's frame beside: a textured
// full-screen quad drawn with raw OpenGL into its own target (the software
// rasteriser's per-pixel cost of one full-screen pass), and the frame's
// per-pass times printed beside it. Needs a current context (the device's).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include "Engine3d/Render/PassTiming.h"
#include "Engine3d/Render/RenderStateCache.h"

#include "QuickRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline void WaitForGpu() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
}

// A unit's sampling as a draw left it: its sampler's parameters, or its
// picture's own without a sampler. Taken when they are seen, since a later
// draw on the unit changes the same sampler object.
struct SamplerParameters {
    GLint wrap[3] = {GL_REPEAT, GL_REPEAT, GL_REPEAT};
    GLint minFilter = GL_NEAREST_MIPMAP_LINEAR, magFilter = GL_LINEAR;
    GLfloat border[4] = {}, lod[3] = {-1000, 1000, 0};

    // Of the sampler bound to the active unit, else of its 2D picture.
    void Read() {
        GLint bound = 0;
        glGetIntegerv(GL_SAMPLER_BINDING, &bound);
        const GLenum ints[] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R, GL_TEXTURE_MIN_FILTER,
                               GL_TEXTURE_MAG_FILTER};
        GLint* into[] = {&wrap[0], &wrap[1], &wrap[2], &minFilter, &magFilter};
        const GLenum floats[] = {GL_TEXTURE_MIN_LOD, GL_TEXTURE_MAX_LOD, GL_TEXTURE_LOD_BIAS};
        for (int i = 0; i < 5; ++i) {
            if (bound)
                glGetSamplerParameteriv(GLuint(bound), ints[i], into[i]);
            else
                glGetTexParameteriv(GL_TEXTURE_2D, ints[i], into[i]);
        }
        for (int i = 0; i < 3; ++i) {
            if (bound)
                glGetSamplerParameterfv(GLuint(bound), floats[i], &lod[i]);
            else if (floats[i] != GL_TEXTURE_LOD_BIAS)
                glGetTexParameterfv(GL_TEXTURE_2D, floats[i], &lod[i]);
        }
        if (bound)
            glGetSamplerParameterfv(GLuint(bound), GL_TEXTURE_BORDER_COLOR, border);
        else
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }
    void ApplyTo(GLuint sampler) const {
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap[0]);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap[1]);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrap[2]);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magFilter);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, lod[0]);
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, lod[1]);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, lod[2]);
    }
};

// What a floor quad draws: the targets it writes and the pictures it reads
// (their formats), whether it adds onto its target (one plus one, as a light
// pass does) and whether it tests and writes a depth-stencil buffer (as the
// G-buffer's geometry does). A filter's quad reads its one picture `taps`
// times a pixel, `tapStep` texels apart around the pixel's place, from a
// picture of its own size (a reduction reads a larger one), nearest or
// linear. A quad with map points reads its last picture, a map of its own
// size, at that many points a pixel, each in its own band of the map's
// height (as a light reads one shadow map at several points of air). The
// default is the textured quad.
struct QuadShape {
    static constexpr int kMax = 5;
    int reads = 1;
    GLenum readFormats[kMax] = {GL_RGBA8, GL_RGBA8, GL_RGBA8, GL_RGBA8, GL_RGBA8};
    int targets = 1;
    GLenum targetFormats[kMax] = {GL_RGBA8, GL_RGBA8, GL_RGBA8, GL_RGBA8, GL_RGBA8};
    bool blend = false;
    bool depth = false;
    int taps = 1;
    float tapStep = 1;
    int readWidth = 0, readHeight = 0; // 0: the target's
    bool nearest = false;
    int mapPoints = 0;
    int mapWidth = 0, mapHeight = 0;
    // A particle's pixel: its picture at the corner's texture place times
    // the corner's colour, source alpha added on, the target's alpha kept.
    bool sprite = false;
};

// The texel offsets of a filter of n taps: a 2 x 2 box for four, else the
// taps of a diamond around the centre (13: the 5 x 5 Gauss's), in rings.
inline void FilterTapOffsets(int n, std::vector<float>* xy) {
    xy->clear();
    if (n == 4) {
        for (float y : {-0.5f, 0.5f})
            for (float x : {-0.5f, 0.5f})
                xy->insert(xy->end(), {x, y});
        return;
    }
    for (int ring = 0; int(xy->size()) / 2 < n; ++ring)
        for (int y = -ring; y <= ring && int(xy->size()) / 2 < n; ++y)
            for (int x = -ring; x <= ring && int(xy->size()) / 2 < n; ++x)
                if ((x < 0 ? -x : x) + (y < 0 ? -y : y) == ring)
                    xy->insert(xy->end(), {float(x), float(y)});
}

// Small squares drawn as particle runs draw them: `draws` draws of
// `quadsPerDraw` squares each, two triangles from four indexed corners a
// square, `pixels` fragments in all, spread over a w x h target. A quad
// drawing them (Draw(&runs)) neither clears nor writes depth: it tests
// depth, blends and reads its picture as it does for its full-screen quad.
struct SpriteRuns {
    GLuint vao = 0, buffer = 0, indices = 0;
    int draws = 0, quadsPerDraw = 0;

    // Textured corners also carry the picture's place (each square its
    // whole picture) and a colour, as a particle's do.
    bool Create(int w, int h, int drawCount, int perDraw, double pixels, bool textured = false) {
        draws = drawCount;
        quadsPerDraw = perDraw < 1 ? 1 : perDraw;
        const int n = draws * quadsPerDraw;
        if (draws < 1 || w < 1 || h < 1 || !(pixels > 0))
            return false;
        // Squares on a grid of cells, each as many pixels as its share.
        int columns = 1;
        while (columns * columns < n)
            ++columns;
        const double side = std::sqrt(pixels / n);
        std::vector<float> corners;
        std::vector<uint32_t> order;
        for (int k = 0; k < n; ++k) {
            const double cx = (k % columns + 0.5) * w / columns, cy = (k / columns + 0.5) * h / columns;
            const float x0 = float(2 * (cx - side / 2) / w - 1), x1 = float(2 * (cx + side / 2) / w - 1);
            const float y0 = float(2 * (cy - side / 2) / h - 1), y1 = float(2 * (cy + side / 2) / h - 1);
            const uint32_t base = uint32_t(k * 4);
            if (textured) {
                float tint;
                const uint32_t rgba = 0x80A0C0FFu;
                std::memcpy(&tint, &rgba, 4);
                corners.insert(corners.end(), {x0, y0, 0, 0, tint, x1, y0, 1, 0, tint, x0, y1, 0, 1, tint, x1, y1, 1, 1,
                                               tint});
            } else {
                corners.insert(corners.end(), {x0, y0, x1, y0, x0, y1, x1, y1});
            }
            order.insert(order.end(), {base, base + 1, base + 3, base + 3, base + 2, base});
        }
        GLint saved[2];
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &saved[0]);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved[1]);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
        const GLsizei stride = textured ? 20 : 8;
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(0);
        if (textured) {
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(16));
            glEnableVertexAttribArray(2);
        }
        glGenBuffers(1, &indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(order.size() * sizeof(uint32_t)), order.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved[1]));
        glBindVertexArray(GLuint(saved[0]));
        return true;
    }

    void Destroy() {
        glDeleteBuffers(1, &indices);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vao);
        vao = buffer = indices = 0;
        draws = 0;
    }
};

// The raw GL side: its own targets, pictures, program and vertex array. The
// device keeps what it last set in the context, so the quad puts back every
// binding and switch it touches. A quad may read up to five pictures per
// pixel (a post pass reads two or three targets, a light pass four, the sky
// light also its shadow map) and write up to four targets (the G-buffer).
struct TexturedQuad {
    static constexpr int kMaxReads = QuadShape::kMax;
    GLuint program = 0, vao = 0, buffer = 0, fbo = 0, depthBuffer = 0, sampler = 0;
    GLuint textures[kMaxReads] = {};
    GLuint targets[kMaxReads] = {};
    int width = 0, height = 0, reads = 1;
    QuadShape shape;

    static GLuint Stage(GLenum kind, const char* text) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        return s;
    }

    bool Create(int w, int h, int pictures = 1) {
        QuadShape q;
        q.reads = pictures;
        return Create(w, h, q);
    }

    bool Create(int w, int h, const QuadShape& q) {
        width = w;
        height = h;
        shape = q;
        shape.reads = q.reads < 1 ? 1 : q.reads > kMaxReads ? kMaxReads : q.reads;
        shape.targets = q.targets < 1 ? 1 : q.targets > kMaxReads ? kMaxReads : q.targets;
        shape.taps = shape.reads > 1 || q.taps < 1 ? 1 : q.taps;
        reads = shape.reads;
        const int readWidth = q.readWidth > 0 ? q.readWidth : width;
        const int readHeight = q.readHeight > 0 ? q.readHeight : height;
        // Put back at the end: the device keeps what it last bound.
        GLint saved[7];
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &saved[6]);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved[0]);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &saved[1]);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &saved[2]);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved[3]);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &saved[4]);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved[5]);
        const char* vs = "#version 330 core\n"
                         "layout(location = 0) in vec2 pos;\n"
                         "out vec2 uv;\n"
                         "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";
        std::string fs = "#version 330 core\nin vec2 uv;\n";
        for (int i = 0; i < reads; ++i)
            fs += "uniform sampler2D p" + std::to_string(i) + ";\n";
        for (int i = 0; i < shape.targets; ++i)
            fs += "layout(location = " + std::to_string(i) + ") out vec4 colour" + std::to_string(i) + ";\n";
        const int pointed = shape.mapPoints > 0 && reads > 1 ? reads - 1 : reads;
        fs += "void main() {\n    vec4 c = texture(p0, uv)";
        for (int i = 1; i < pointed; ++i)
            fs += " + texture(p" + std::to_string(i) + ", uv)";
        for (int i = 0; pointed < reads && i < shape.mapPoints; ++i)
            fs += " + texture(p" + std::to_string(pointed) + ", vec2(uv.x, (uv.y + " + std::to_string(i) + ".0) / " +
                  std::to_string(shape.mapPoints) + ".0))";
        fs += ";\n";
        if (shape.sprite) {
            vs = "#version 330 core\n"
                 "layout(location = 0) in vec2 pos;\n"
                 "layout(location = 1) in vec2 st;\n"
                 "layout(location = 2) in vec4 tint;\n"
                 "out vec2 uv;\nout vec4 shade;\n"
                 "void main() { uv = st; shade = tint; gl_Position = vec4(pos, 0.0, 1.0); }\n";
            fs = "#version 330 core\nin vec2 uv;\nin vec4 shade;\nuniform sampler2D p0;\n"
                 "layout(location = 0) out vec4 colour0;\n"
                 "void main() { colour0 = texture(p0, uv) * shade; }\n";
            shape.targets = 1;
            shape.taps = 0;
        }
        if (shape.taps > 1) {
            // Offsets and weight are constants: no plainer filter reads as much.
            std::vector<float> xy;
            FilterTapOffsets(shape.taps, &xy);
            char tap[160];
            fs = "#version 330 core\nin vec2 uv;\nuniform sampler2D p0;\nlayout(location = 0) out vec4 colour0;\n"
                 "void main() {\n    vec4 c = vec4(0.0);\n";
            for (int i = 0; i < shape.taps; ++i) {
                std::snprintf(tap, sizeof(tap), "    c += texture(p0, uv + vec2(%.9g, %.9g));\n",
                              double(xy[size_t(2 * i)] * shape.tapStep) / readWidth,
                              double(xy[size_t(2 * i + 1)] * shape.tapStep) / readHeight);
                fs += tap;
            }
            std::snprintf(tap, sizeof(tap), "    colour0 = c * %.9g;\n}\n", 1.0 / shape.taps);
            fs += tap;
            shape.targets = 1;
        }
        for (int i = 0; shape.taps == 1 && i < shape.targets; ++i)
            fs += "    colour" + std::to_string(i) + " = c;\n";
        if (shape.taps == 1)
            fs += "}\n";
        GLuint v = Stage(GL_VERTEX_SHADER, vs), f = Stage(GL_FRAGMENT_SHADER, fs.c_str());
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        glUseProgram(program);
        for (int i = 0; i < reads; ++i)
            glUniform1i(glGetUniformLocation(program, ("p" + std::to_string(i)).c_str()), i);
        glUseProgram(GLuint(current));
        const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glEnableVertexAttribArray(0);
        const bool map = shape.mapPoints > 0 && reads > 1 && q.mapWidth > 0 && q.mapHeight > 0;
        std::vector<uint32_t> pixels(
            std::max(size_t(readWidth) * readHeight, map ? size_t(q.mapWidth) * q.mapHeight : 0));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(reads, textures);
        for (int i = 0; i < reads; ++i) {
            const bool isMap = map && i == reads - 1;
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(shape.readFormats[i]), isMap ? q.mapWidth : readWidth,
                         isMap ? q.mapHeight : readHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
            const GLint filter = shape.nearest ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        }
        glGenTextures(shape.targets, targets);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        GLenum buffers[kMaxReads];
        for (int i = 0; i < shape.targets; ++i) {
            glBindTexture(GL_TEXTURE_2D, targets[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(shape.targetFormats[i]), width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_2D, targets[i], 0);
            buffers[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
        }
        glDrawBuffers(shape.targets, buffers);
        if (shape.depth) {
            glGenRenderbuffers(1, &depthBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        }
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete && shape.depth) { // what sprites test against, never written by them
            GLfloat clearDepth = 1;
            glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
            GLboolean depthMask = GL_TRUE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
            const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
            glDisable(GL_SCISSOR_TEST);
            glDepthMask(GL_TRUE);
            glClearDepth(1);
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glClearDepth(clearDepth);
            glDepthMask(depthMask);
            if (scissor)
                glEnable(GL_SCISSOR_TEST);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(saved[6]));
        glBindTexture(GL_TEXTURE_2D, GLuint(saved[5]));
        glActiveTexture(GLenum(saved[4]));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved[3]));
        glBindVertexArray(GLuint(saved[2]));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(saved[1]));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(saved[0]));
        return linked && complete;
    }

    void Draw(const SpriteRuns* runs = nullptr) {
        GLint saved[12];
        glGetIntegerv(GL_CURRENT_PROGRAM, &saved[0]);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &saved[1]);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved[2]);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved[3]);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &saved[4]);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &saved[5]);
        glGetIntegerv(GL_DEPTH_FUNC, &saved[6]);
        glGetIntegerv(GL_BLEND_SRC_RGB, &saved[7]);
        glGetIntegerv(GL_BLEND_DST_RGB, &saved[8]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &saved[9]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &saved[10]);
        GLint units[kMaxReads][2];
        for (int i = 0; i < reads; ++i) {
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &units[i][0]);
            glGetIntegerv(GL_SAMPLER_BINDING, &units[i][1]);
        }
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        GLfloat clearDepth = 1;
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
        GLboolean mask[4], depthMask = GL_TRUE;
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        const GLenum switches[] = {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
        GLboolean on[5];
        for (int i = 0; i < 5; ++i) {
            on[i] = glIsEnabled(switches[i]);
            glDisable(switches[i]);
        }

        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        if (runs) {
            glDepthMask(GL_FALSE);
            if (shape.depth) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LEQUAL);
            }
        } else if (shape.depth) {
            glDepthMask(GL_TRUE);
            glClearDepth(1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (shape.sprite) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        } else if (shape.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        }
        glUseProgram(program);
        glBindVertexArray(runs ? runs->vao : vao);
        for (int i = 0; i < reads; ++i) {
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glBindSampler(GLuint(i), i == 0 ? sampler : 0);
        }
        if (runs) {
            const GLsizei count = GLsizei(6 * runs->quadsPerDraw);
            for (int i = 0; i < runs->draws; ++i)
                glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(uintptr_t(i) * uintptr_t(count) * 4));
        } else {
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        WaitForGpu();

        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        for (int i = 0; i < 5; ++i)
            if (on[i])
                glEnable(switches[i]);
        glBlendFuncSeparate(GLenum(saved[7]), GLenum(saved[8]), GLenum(saved[9]), GLenum(saved[10]));
        glDepthFunc(GLenum(saved[6]));
        glDepthMask(depthMask);
        glClearDepth(clearDepth);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        for (int i = 0; i < reads; ++i) {
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            glBindSampler(GLuint(i), GLuint(units[i][1]));
            glBindTexture(GL_TEXTURE_2D, GLuint(units[i][0]));
        }
        glActiveTexture(GLenum(saved[5]));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(saved[4]));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(saved[3]));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved[2]));
        glBindVertexArray(GLuint(saved[1]));
        glUseProgram(GLuint(saved[0]));
    }

    // Reads, in place of its first picture, a copy of `source` (every level,
    // in its own format) through a sampler set as `from` was when it was
    // taken: a particle's picture as the device drew it. False when the
    // source has no levels.
    bool CopyPicture(GLuint source, const SamplerParameters& from, int* size, int* levels, GLint* format) {
        if (!source || !glIsTexture(source))
            return false;
        while (glGetError() != GL_NO_ERROR) { // the device's, not this copy's
        }
        GLint saved[2];
        glGetIntegerv(GL_ACTIVE_TEXTURE, &saved[0]);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved[1]);
        glBindTexture(GL_TEXTURE_2D, source);
        GLint base = 0, top = 1000, w = 0, h = 0, compressed = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &base);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &top);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, base, GL_TEXTURE_INTERNAL_FORMAT, format);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, base, GL_TEXTURE_COMPRESSED, &compressed);
        struct Level {
            GLint w, h;
            std::vector<uint8_t> bytes;
        };
        std::vector<Level> copied;
        for (GLint l = base; l <= top; ++l) {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_HEIGHT, &h);
            if (w < 1 || h < 1)
                break;
            GLint n = w * h * 16;
            if (compressed)
                glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &n);
            Level level{w, h, std::vector<uint8_t>(size_t(n))};
            if (compressed)
                glGetCompressedTexImage(GL_TEXTURE_2D, l, level.bytes.data());
            else
                glGetTexImage(GL_TEXTURE_2D, l, GL_RGBA, GL_FLOAT, level.bytes.data());
            copied.push_back(std::move(level));
            if (w == 1 && h == 1)
                break;
        }
        if (copied.empty()) {
            glBindTexture(GL_TEXTURE_2D, GLuint(saved[1]));
            glActiveTexture(GLenum(saved[0]));
            return false;
        }
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        for (size_t l = 0; l < copied.size(); ++l) {
            const Level& c = copied[l];
            if (compressed)
                glCompressedTexImage2D(GL_TEXTURE_2D, GLint(l), GLenum(*format), c.w, c.h, 0, GLsizei(c.bytes.size()),
                                       c.bytes.data());
            else
                glTexImage2D(GL_TEXTURE_2D, GLint(l), *format, c.w, c.h, 0, GL_RGBA, GL_FLOAT, c.bytes.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(copied.size()) - 1);
        glBindTexture(GL_TEXTURE_2D, GLuint(saved[1]));
        glActiveTexture(GLenum(saved[0]));
        if (!sampler)
            glGenSamplers(1, &sampler);
        from.ApplyTo(sampler);
        *size = copied[0].w;
        *levels = int(copied.size());
        return glGetError() == GL_NO_ERROR;
    }

    void Destroy() {
        glDeleteSamplers(1, &sampler);
        sampler = 0;
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depthBuffer);
        glDeleteTextures(shape.targets, targets);
        glDeleteTextures(reads, textures);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
        depthBuffer = 0;
    }
};

// Each pass's fragments (the fragment program's runs, which is what the
// software rasteriser pays per pixel), counted around the pass through the
// pass timing's marks. Needs ARB_pipeline_statistics_query; without it
// nothing is counted.
struct PassFragments {
    static bool Available() {
        GLint n = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &n);
        for (GLint i = 0; i < n; ++i) {
            const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
            if (e && std::strcmp(e, "GL_ARB_pipeline_statistics_query") == 0)
                return true;
        }
        return false;
    }
    static GLuint* Queries() {
        static GLuint q[kMaxTimedPasses] = {};
        return q;
    }
    static bool& Open() {
        static bool open = false;
        return open;
    }
    // Each pass's draws and their vertices, counted beside its fragments.
    // The picture on the first unit when the pass ends and how it was
    // sampled then: what its last draw read.
    struct Work {
        uint32_t draws = 0, vertices = 0;
        GLuint picture = 0;
        SamplerParameters sampling;
    };
    static Work* Works() {
        static Work w[kMaxTimedPasses] = {};
        return w;
    }
    static void Observe(int index, const char* name) {
        static int counting = -1;
        static RenderStatsCounters at;
        const RenderStatsCounters& now = RenderStats();
        if (counting >= 0) {
            GLint unit = 0, picture = 0;
            glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
            glActiveTexture(GL_TEXTURE0);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &picture);
            Work& w = Works()[counting];
            w.draws = now.drawCalls - at.drawCalls;
            w.vertices = now.vertices - at.vertices;
            w.picture = GLuint(picture);
            w.sampling.Read();
            glActiveTexture(GLenum(unit));
        }
        counting = -1;
        if (Open())
            glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        Open() = false;
        if (!name || index < 0 || index >= kMaxTimedPasses)
            return;
        if (!Queries()[index])
            glGenQueries(1, &Queries()[index]);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, Queries()[index]);
        Open() = true;
        counting = index;
        at = now;
    }
    // Counts of one frame, by pass index.
    static void Frame(void (*frame)(), int count, uint64_t* out) {
        PassTimingObserve(Observe);
        frame();
        PassTimingObserve(nullptr);
        for (int i = 0; i < count && i < kMaxTimedPasses; ++i) {
            GLuint64 n = 0;
            if (Queries()[i])
                glGetQueryObjectui64v(Queries()[i], GL_QUERY_RESULT, &n);
            out[i] = n;
        }
    }
    static void Release() {
        for (int i = 0; i < kMaxTimedPasses; ++i)
            if (Queries()[i])
                glDeleteQueries(1, &Queries()[i]);
        for (int i = 0; i < kMaxTimedPasses; ++i)
            Queries()[i] = 0;
    }
};

// A pass's floor in ms from its name and its fragments in one frame; below
// zero when the benchmark sets it none.
using PassFloor = double (*)(const char* name, uint64_t fragments);

// Each pass's own fastest time over the frames PrintPassTimes last timed
// (the fastest frame's passes need not be each pass's fastest); below zero
// for a pass it did not see.
inline double* PassOwnFastest(const char* name, bool add = false) {
    static char names[kMaxTimedPasses][64] = {};
    static double ms[kMaxTimedPasses] = {};
    if (!name) { // a new count
        for (int i = 0; i < kMaxTimedPasses; ++i)
            names[i][0] = 0;
        return nullptr;
    }
    for (int i = 0; i < kMaxTimedPasses && names[i][0]; ++i)
        if (std::strcmp(names[i], name) == 0)
            return &ms[i];
    for (int i = 0; add && i < kMaxTimedPasses; ++i)
        if (!names[i][0]) {
            std::snprintf(names[i], sizeof(names[i]), "%s", name);
            ms[i] = -1;
            return &ms[i];
        }
    return nullptr;
}

// The frame's passes from the fastest of 60 frames (enough for the ring of
// GPU answers to fill), each beside one full-screen quad; with a floor, also
// each pass's fragments (in screens) and its floor, from one more frame.
inline void PrintPassTimes(void (*frame)(), double quadMs, PassFloor floor = nullptr, int screenPixels = 0) {
    PassTimingRequest(true);
    PassTimes best;
    PassOwnFastest(nullptr);
    for (int i = 0; i < QuickCount(60, 5); ++i) {
        frame();
        const PassTimes& t = LatestPassTimes();
        if (t.count > 0 && (best.count == 0 || t.totalMs < best.totalMs))
            best = t;
        for (int p = 0; p < t.count; ++p) {
            double* own = PassOwnFastest(t.passes[p].name, true);
            if (own && (*own < 0 || t.passes[p].ms < *own))
                *own = t.passes[p].ms;
        }
    }
    uint64_t fragments[kMaxTimedPasses] = {};
    bool counted = floor && screenPixels > 0 && PassFragments::Available();
    if (counted) {
        PassFragments::Frame(frame, best.count, fragments);
        const PassTimes& t = LatestPassTimes();
        for (int i = 0; i < best.count; ++i)
            counted = counted && t.count == best.count && std::strcmp(t.passes[i].name, best.passes[i].name) == 0;
        PassFragments::Release();
    }
    PassTimingRequest(false);
    std::printf("frame by pass (%s times, the fastest of 60 frames): %.3f ms; beside each, its time in full-screen "
                "quads (%.3f ms each)%s\n",
                best.gpu ? "GPU" : "CPU", best.totalMs, quadMs,
 counted ? ", its fragments in screens, its floor (those fragments with the simplest program) in quads "
                          "and time / floor"
                        : "");
    if (floor && !counted)
        std::printf("  (no fragment counts: the context lacks pipeline statistics queries)\n");
    double floorSum = 0;
    for (int i = 0; i < best.count; ++i) {
        const double quads = quadMs > 0 ? best.passes[i].ms / quadMs : 0.0;
        const double f = counted ? floor(best.passes[i].name, fragments[i]) : -1;
        if (f > 0 && quadMs > 0) {
            floorSum += f;
            // Passes under half a quad are left unmarked: their floor is noise.
            const bool above = best.passes[i].ms > 1.5 * f && quads > 0.5;
            std::printf("  %8.3f ms %6.2f quads  %5.2f screens  floor %5.2f quads  %5.2f x %s  %s\n", best.passes[i].ms,
                        quads, double(fragments[i]) / screenPixels, f / quadMs, best.passes[i].ms / f,
                        above ? "!!" : "  ", best.passes[i].name);
        } else if (counted) {
            std::printf("  %8.3f ms %6.2f quads  %5.2f screens  %-32s  %s\n", best.passes[i].ms, quads,
                        double(fragments[i]) / screenPixels, "no floor", best.passes[i].name);
        } else {
            std::printf("  %8.3f ms %6.2f quads  %s\n", best.passes[i].ms, quads, best.passes[i].name);
        }
    }
    if (counted && quadMs > 0 && floorSum > 0)
        std::printf("passes' floors together: %.3f ms, %.2f quads; the timed frame %.2f x them "
                    "(!! marks a pass of more than half a quad above 1.5 x its floor)\n",
                    floorSum, floorSum / quadMs, best.totalMs / floorSum);
}
