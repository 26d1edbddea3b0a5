/*
 * Formats log lines and passes them to an installed sink, to stderr or to both. The printf-style
 * calls meet in DebugVPrintf, which drops a line before formatting it when its channel is off or
 * nobody listens. The channel mask and the stderr choice come from the environment on first use
 * and then live in atomics that the setters change. LogText stands apart: it escapes a piece of
 * text before a caller puts it into a line.
 */
#include "Main/Debug/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<DebugSink> g_sink{nullptr};
std::atomic<void*> g_sinkUser{nullptr};
// -1 until the environment has been read.
std::atomic<int> g_toStderr{-1};
// Bit per channel that is off; bit 31: the environment has been read.
std::atomic<unsigned> g_channelsOff{0};
const unsigned kChannelsRead = 1u << 31;

unsigned ChannelsOff() {
    unsigned v = g_channelsOff.load(std::memory_order_relaxed);
    if (!(v & kChannelsRead)) {
        const char* env = std::getenv("DUSKMIRE_LOG_AI_TRACE");
        const bool traceOn = env && *env && std::strcmp(env, "0") != 0;
        unsigned want = kChannelsRead | (traceOn ? 0u : 1u << DEBUG_CH_AI_TRACE);
        // The exchange succeeds only if the mask is still the value loaded above, so a thread that
        // got there first keeps its result, and the reload picks that up. With the variable unset,
        // the mask becomes bit 31 plus bit 8.
        g_channelsOff.compare_exchange_strong(v, want, std::memory_order_relaxed);
        v = g_channelsOff.load(std::memory_order_relaxed);
    }
    return v;
}

bool ToStderr() {
    int v = g_toStderr.load(std::memory_order_relaxed);
    // Calling SetDebugLogToStderr before the first line leaves no negative value here, so the
    // environment is then never consulted.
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
    // The range test comes first because it keeps the shift within the mask; a channel outside the
    // enum skips the mask and is still written.
    if (unsigned(channel) < DEBUG_CH_COUNT && (ChannelsOff() & (1u << channel)))
        return;
    DebugSink sink = g_sink.load(std::memory_order_acquire);
    bool err = ToStderr();
    if (!sink && !err)
        return;
    char buffer[2048];
    // Longer lines are cut to 2047 characters and the terminator.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    // A name or text from outside (a script, a peer, a file) may carry a
    // carriage return or a terminal's escape codes: the log keeps its lines
    // and a terminal showing it keeps its cursor and colours.
    std::string escaped;
    const char* text = buffer;
    for (const char* p = buffer; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
            static const char kHex[] = "0123456789abcdef";
            // The copy starts at the first control byte, taking over the text before it, so an
            // ordinary line needs no allocation. An escape byte 0x1b comes out as \x1b.
            if (escaped.empty())
                escaped.assign(buffer, size_t(p - buffer));
            escaped += "\\x";
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        } else if (!escaped.empty())
            escaped += char(c);
    }
    if (!escaped.empty())
        text = escaped.c_str();
    if (sink)
        sink(channel, text, g_sinkUser.load(std::memory_order_acquire));
    if (err)
        std::fputs(text, stderr);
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
    // The user pointer is stored before the sink, so a thread that loads the new sink also sees
    // its user value or a later one.
    g_sinkUser.store(user, std::memory_order_release);
    g_sink.store(sink, std::memory_order_release);
}

void SetDebugLogToStderr(bool on) {
    g_toStderr.store(on ? 1 : 0, std::memory_order_relaxed);
}

bool IsDebugLogToStderr() {
    return ToStderr();
}

void SetDebugChannelOn(DebugChannel channel, bool on) {
    if (unsigned(channel) >= DEBUG_CH_COUNT)
        return;
    // This forces the environment read first; otherwise the first read would replace the mask and
    // lose this switch.
    ChannelsOff();
    if (on)
        g_channelsOff.fetch_and(~(1u << channel), std::memory_order_relaxed);
    else
        g_channelsOff.fetch_or(1u << channel, std::memory_order_relaxed);
}

bool IsDebugChannelOn(DebugChannel channel) {
    return unsigned(channel) < DEBUG_CH_COUNT && !(ChannelsOff() & (1u << channel));
}

std::string LogText(const char* text, size_t maxBytes) {
    std::string out;
    if (!text)
        return out;
    static const char kHex[] = "0123456789abcdef";
    size_t used = 0;
    for (const char* p = text; *p; ++p, ++used) {
        // The limit counts input bytes, not escaped output. With a limit of 3, "abc" stays whole,
        // because the loop ends at its terminator, and "abcd" becomes "abc...".
        if (used == maxBytes) {
            out += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else
            out += char(c);
    }
    return out;
}
