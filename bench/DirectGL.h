// The OpenGL entry points a benchmark's direct side draws with, read through
// EGL once a context is current, and the program it links from two sources.
#pragma once

#include <EGL/egl.h>
#include <GL/glcorearb.h>

// Holds a table of OpenGL function pointers and a helper that builds a shader program through
// them. LoadCalls must run first, with a context current, and must return true before any pointer
// is used, LinkProgram's included. The pointers start out null and are filled in place, so each
// instance carries its own table. Nothing here makes or owns a context.
struct DirectGL {
    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLUSEPROGRAMPROC useProgram = nullptr;
    PFNGLGENVERTEXARRAYSPROC genVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYPROC bindVertexArray = nullptr;
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enableAttrib = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC attribPointer = nullptr;
    PFNGLVERTEXATTRIBDIVISORPROC attribDivisor = nullptr;
    PFNGLDRAWARRAYSPROC drawArrays = nullptr;
    PFNGLDRAWARRAYSINSTANCEDPROC drawInstanced = nullptr;
    PFNGLGETINTEGERVPROC getIntegerv = nullptr;
    PFNGLENABLEPROC enable = nullptr;
    PFNGLDISABLEPROC disable = nullptr;
    PFNGLBLENDFUNCPROC blendFunc = nullptr;
    PFNGLFINISHPROC finish = nullptr;
    PFNGLGENTEXTURESPROC genTextures = nullptr;
    PFNGLBINDTEXTUREPROC bindTexture = nullptr;
    PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
    PFNGLTEXIMAGE2DPROC texImage2D = nullptr;
    PFNGLTEXPARAMETERIPROC texParameteri = nullptr;

    // F is deduced from the member passed in, so the address is cast to that member's own type.
    // The compiler can't check that the name fits the member, so the two must be paired with care.
    template <class F> static bool Load(F* out, const char* name) {
        *out = reinterpret_cast<F>(eglGetProcAddress(name));
        return *out != nullptr;
    }
    // The && chain stops at the first call that can't be found: those before it are filled, while
    // it and those after it are null. A new member needs its own Load here, or it stays null even
    // when this returns true.
    bool LoadCalls() {
        return Load(&createShader, "glCreateShader") && Load(&shaderSource, "glShaderSource") &&
               Load(&compileShader, "glCompileShader") && Load(&createProgram, "glCreateProgram") &&
               Load(&attachShader, "glAttachShader") && Load(&linkProgram, "glLinkProgram") &&
               Load(&getProgramiv, "glGetProgramiv") && Load(&useProgram, "glUseProgram") &&
               Load(&genVertexArrays, "glGenVertexArrays") && Load(&bindVertexArray, "glBindVertexArray") &&
               Load(&genBuffers, "glGenBuffers") && Load(&bindBuffer, "glBindBuffer") &&
               Load(&bufferData, "glBufferData") && Load(&enableAttrib, "glEnableVertexAttribArray") &&
               Load(&attribPointer, "glVertexAttribPointer") && Load(&attribDivisor, "glVertexAttribDivisor") &&
               Load(&drawArrays, "glDrawArrays") && Load(&drawInstanced, "glDrawArraysInstanced") &&
               Load(&getIntegerv, "glGetIntegerv") && Load(&enable, "glEnable") && Load(&disable, "glDisable") &&
               Load(&blendFunc, "glBlendFunc") && Load(&finish, "glFinish") && Load(&genTextures, "glGenTextures") &&
               Load(&bindTexture, "glBindTexture") && Load(&activeTexture, "glActiveTexture") &&
               Load(&texImage2D, "glTexImage2D") && Load(&texParameteri, "glTexParameteri");
    }
    // 0 when the program does not link.
    GLuint LinkProgram(const char* vs, const char* fs) const {
        const GLuint v = createShader(GL_VERTEX_SHADER), f = createShader(GL_FRAGMENT_SHADER);
        // One string is passed, and the null length array tells OpenGL that it ends at its zero
        // byte.
        shaderSource(v, 1, &vs, nullptr);
        shaderSource(f, 1, &fs, nullptr);
        // Compile results aren't read one by one: a shader that fails to compile makes the link
        // fail, so the link status below covers both stages.
        compileShader(v);
        compileShader(f);
        const GLuint program = createProgram();
        attachShader(program, v);
        attachShader(program, f);
        linkProgram(program);
        // Starts at 0, so a query that writes nothing counts as not linked.
        GLint linked = 0;
        getProgramiv(program, GL_LINK_STATUS, &linked);
        return linked ? program : 0;
    }
};
