#include "Main/Debug/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<DebugSink> g_sink{nullptr};
std::atomic<void*> g_sinkUser{nullptr};
// -1 until the environment has been read.
std::atomic<int> g_toStderr{-1};

bool ToStderr() {
    int v = g_toStderr.load(std::memory_order_relaxed);
    if (v < 0) {
        const char* env = std::getenv("DUSKMIRE_LOG");
        v = (env && *env && std::strcmp(env, "0") != 0) ? 1 : 0;
        g_toStderr.store(v, std::memory_order_relaxed);
    }
    return v == 1;
}

} // namespace

void DebugVPrintf(DebugChannel channel, const char* format, va_list args) {
    if (!format)
        return;
    DebugSink sink = g_sink.load(std::memory_order_acquire);
    bool err = ToStderr();
    if (!sink && !err)
        return;
    char buffer[2048];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (sink)
        sink(channel, buffer, g_sinkUser.load(std::memory_order_acquire));
    if (err)
        std::fputs(buffer, stderr);
}

void DebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugVPrintf(DEBUG_CH_GENERAL, format, args);
    va_end(args);
}

void DebugPrintfCh(DebugChannel channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugVPrintf(channel, format, args);
    va_end(args);
}

void SetDebugSink(DebugSink sink, void* user) {
    g_sinkUser.store(user, std::memory_order_release);
    g_sink.store(sink, std::memory_order_release);
}

void SetDebugLogToStderr(bool on) {
    g_toStderr.store(on ? 1 : 0, std::memory_order_relaxed);
}

bool IsDebugLogToStderr() {
    return ToStderr();
}
