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

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline void WaitForGpu() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
}

// The raw GL side: its own targets, pictures, program and vertex array. The
// device keeps what it last set in the context, so the quad puts back every
// binding and switch it touches. A quad may read up to four pictures per
// pixel (a post pass reads two or three targets, a light pass four) and
// write up to four targets (the G-buffer's layout).
struct TexturedQuad {
    static constexpr int kMaxReads = 4, kMaxTargets = 4;
    GLuint program = 0, vao = 0, buffer = 0, fbo = 0;
    GLuint textures[kMaxReads] = {};
    GLuint targets[kMaxTargets] = {};
    int width = 0, height = 0, reads = 1, writes = 1;

    static GLuint Stage(GLenum kind, const char* text) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        return s;
    }

    bool Create(int w, int h, int pictures = 1, int outputs = 1) {
        width = w;
        height = h;
        reads = pictures < 1 ? 1 : pictures > kMaxReads ? kMaxReads : pictures;
        writes = outputs < 1 ? 1 : outputs > kMaxTargets ? kMaxTargets : outputs;
        GLint saved[6];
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
        for (int i = 0; i < writes; ++i)
            fs += "layout(location = " + std::to_string(i) + ") out vec4 colour" + std::to_string(i) + ";\n";
        fs += "void main() {\n    vec4 c = texture(p0, uv)";
        for (int i = 1; i < reads; ++i)
            fs += " + texture(p" + std::to_string(i) + ", uv)";
        fs += ";\n";
        for (int i = 0; i < writes; ++i)
            fs += "    colour" + std::to_string(i) + " = c;\n";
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
        const char* names[kMaxReads] = {"p0", "p1", "p2", "p3"};
        for (int i = 0; i < reads; ++i)
            glUniform1i(glGetUniformLocation(program, names[i]), i);
        glUseProgram(GLuint(current));
        const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glEnableVertexAttribArray(0);
        std::vector<uint32_t> pixels(size_t(width) * height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        glGenTextures(reads, textures);
        for (int i = 0; i < reads; ++i) {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        glGenTextures(writes, targets);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        GLenum buffers[kMaxTargets];
        for (int i = 0; i < writes; ++i) {
            glBindTexture(GL_TEXTURE_2D, targets[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            buffers[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
            glFramebufferTexture2D(GL_FRAMEBUFFER, buffers[i], GL_TEXTURE_2D, targets[i], 0);
        }
        glDrawBuffers(writes, buffers); // kept with the framebuffer
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindTexture(GL_TEXTURE_2D, GLuint(saved[5]));
        glActiveTexture(GLenum(saved[4]));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved[3]));
        glBindVertexArray(GLuint(saved[2]));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(saved[1]));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(saved[0]));
        return linked && complete;
    }

    void Draw() {
        GLint saved[12];
        glGetIntegerv(GL_CURRENT_PROGRAM, &saved[0]);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &saved[1]);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved[2]);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved[3]);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &saved[4]);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &saved[5]);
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
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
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
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glBindVertexArray(vao);
        for (int i = 0; i < reads; ++i) {
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glBindSampler(GLuint(i), 0);
        }
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        WaitForGpu();

        for (int i = 0; i < 5; ++i)
            if (on[i])
                glEnable(switches[i]);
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

    void Destroy() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(writes, targets);
        glDeleteTextures(reads, textures);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }
};


// The frame's passes from the fastest of 60 frames (enough for the ring of
// GPU answers to fill), each beside one full-screen quad.
inline void PrintPassTimes(void (*frame)(), double quadMs) {
    PassTimingRequest(true);
    PassTimes best;
    for (int i = 0; i < 60; ++i) {
        frame();
        const PassTimes& t = LatestPassTimes();
        if (t.count > 0 && (best.count == 0 || t.totalMs < best.totalMs))
            best = t;
    }
    PassTimingRequest(false);
    std::printf("frame by pass (%s times, the fastest of 60 frames): %.3f ms; beside each, its time in full-screen "
                "quads (%.3f ms each)\n",
                best.gpu ? "GPU" : "CPU", best.totalMs, quadMs);
    for (int i = 0; i < best.count; ++i)
        std::printf("  %8.3f ms %6.2f quads  %s\n", best.passes[i].ms, quadMs > 0 ? best.passes[i].ms / quadMs : 0.0,
                    best.passes[i].name);
}
