// Debug output entry points.
//
// Every subsystem logs through DebugPrintf (or a channel copy of it). In the
// shipped configuration the log writes nothing and calling it never changes
// behaviour. A development sink to stderr is switched on by the environment
// setting DUSKMIRE_LOG=1 (or SetDebugLogToStderr); tests install a sink of
// their own to check the exact lines a failure writes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

enum DebugChannel {
    DEBUG_CH_GENERAL = 0,
    DEBUG_CH_ERROR,
    DEBUG_CH_WARNING,
    DEBUG_CH_DETAIL,
    DEBUG_CH_SCRIPT,
    DEBUG_CH_SAVELOAD,
    DEBUG_CH_FILE,
    DEBUG_CH_AI,
    DEBUG_CH_AI_TRACE, // the AI components' trace and misuse lines: off unless switched on
    DEBUG_CH_COUNT
};

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintfCh(DebugChannel channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DebugVPrintf(DebugChannel channel, const char* format, va_list args);

typedef void (*DebugSink)(DebugChannel channel, const char* text, void* user);
// Installs a sink that receives every formatted line (null removes it).
void SetDebugSink(DebugSink sink, void* user);
void SetDebugLogToStderr(bool on);
bool IsDebugLogToStderr();
// A channel that is off writes nothing anywhere, not even to a sink. Every
// channel is on except DEBUG_CH_AI_TRACE, which DUSKMIRE_LOG_AI_TRACE=1 also
// switches on.
void SetDebugChannelOn(DebugChannel channel, bool on);
bool IsDebugChannelOn(DebugChannel channel);

// Outside text (a peer's name, a path it sent, a script's string) made safe
// to quote in one log line: backslash, tab and newline become "\\", "\t"
// and "\n", every other control byte "\xHH", and a text longer than
// maxBytes is cut with "...", so it never forges or splits a line.
std::string LogText(const char* text, size_t maxBytes = 256);
inline std::string LogText(const std::string& text, size_t maxBytes = 256) {
    return LogText(text.c_str(), maxBytes);
}
