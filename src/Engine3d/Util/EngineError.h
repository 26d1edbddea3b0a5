// Engine error reports.
//
// The 3D engine's loaders report problems with a level (0 warning, 1 error)
// and a text; an installed handler decides what happens. The handler the
// game installs writes warnings to the log as "WARN: %s\n" and drops errors;
// it is the default here, so engine code may report before start-up is done.
// Texts are cut to 256 bytes. The engine's context text (the file being
// loaded) goes in front of the message once the loaders keep one.
#pragma once

#include "Main/Debug/DebugOutput.h"

#include <cstdarg>
#include <cstdio>

typedef void (*EngineErrorHandler)(int level, const char* text);

inline void GameEngineErrorHandler(int level, const char* text) {
    if (level == 0)
        DebugPrintf("WARN: %s\n", text);
}

inline EngineErrorHandler& EngineErrorHandlerSlot() {
    static EngineErrorHandler handler = &GameEngineErrorHandler;
    return handler;
}

// Installs a handler (null restores the game's) and returns the previous one.
inline EngineErrorHandler SetEngineErrorHandler(EngineErrorHandler handler) {
    EngineErrorHandler previous = EngineErrorHandlerSlot();
    EngineErrorHandlerSlot() = handler ? handler : &GameEngineErrorHandler;
    return previous;
}

inline void ReportEngineErrorText(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline void ReportEngineErrorText(int level, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    EngineErrorHandlerSlot()(level, text);
}
