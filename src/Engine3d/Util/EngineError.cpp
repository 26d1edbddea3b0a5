// Engine error texts, the handler slot and bounded formatting.
#include "Engine3d/Util/EngineError.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/window/SystemInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Builds engine messages and passes them to one replaceable handler. The two reporting functions
// collect their arguments for Report, which puts the table text and the formatted detail into a
// local buffer; Dispatch then calls whatever g_handler holds. Handlers of the older form are
// reached through LegacyAdapter, which reads g_legacy, so those two variables must be set
// together. Table entries without an initializer are null and count as free for registration from
// 50 up.
const char* g_texts[kEngineErrorCodes] = {
    "Error 0",
    "Operation not permitted",
    "File not found",
    "No such process",
    "Interrupted function call",
    "Input/output error",
    "No such device or address",
    "Arg list too long",
    "Exec format error",
    "Bad file descriptor",
    "No child processes",
    "Resource temporarily unavailable",
    "Not enough memory",
    "Permission denied",
    "Bad address",
    "Unknown error",
    "Resource device",
    "File already exists",
    "Improper link",
    "No such device",
    "Not a directory",
    "Is a directory",
    "Invalid argument",
    "Too many open files in system",
    "Too many open files",
    "Inappropriate I/O control operation",
    "Unknown error",
    "File too large",
    "No space left on device",
    "Invalid seek",
    "Read-only file system",
    "Too many links",
    "Broken pipe",
    "Domain error",
    "Result too large",
    "Unknown error",
    "Resource deadlock avoided",
    "Unknown error",
    "Filename too long",
    "No locks available",
    "Function not implemented",
    "Directory not empty",
    "Illegal byte sequence",
    "Unknown error",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Invalid file format",
    "File has zero size",
    "Invalid path",
    "Invalid parameter",
};

EngineReportHandler g_handler = &ReportEngineWarning;
EngineErrorHandler g_legacy = nullptr;

// An empty slot is filled for good here: after the first report GetEngineReportHandler returns the
// default handler instead of null.
int Dispatch(const char* message, int severity) {
    if (!g_handler)
        g_handler = &DefaultEngineErrorHandler;
    return g_handler(message, severity);
}

// The detail follows the head text directly, so its format must bring any separator. "File not
// found" takes 14 characters, which leaves 242 bytes for the detail and its terminator. Free-text
// reports start with an empty head.
int Report(int code, int severity, const char* format, va_list args) {
    char message[256];
    int n = SafeSnprintf(message, sizeof(message), "%s", code == kEngineErrorFreeText ? "" : EngineErrorText(code));
    if (format && *format)
        SafeVsnprintf(message + n, int(sizeof(message)) - n, format, args);
    return Dispatch(message, severity);
}

// Swaps the arguments into the older order and returns 0, because the older form has no result.
int LegacyAdapter(const char* message, int severity) {
    if (g_legacy)
        g_legacy(severity, message);
    return 0;
}

// Stands for the game's handler in the older form. SetEngineErrorHandler returns this address and
// recognises it when it comes back, so a caller can save and restore the handler.
void LegacyGame(int level, const char* text) {
    ReportEngineWarning(text, level);
}

} // namespace

const char* EngineErrorText(int code) {
    if (code >= 0 && code < kEngineErrorCodes && g_texts[code])
        return g_texts[code];
    return "Unknown error";
}

int ReportEngineError(int code, int severity, const char* detailFormat, ...) {
    va_list args;
    va_start(args, detailFormat);
    int result = Report(code, severity, detailFormat, args);
    va_end(args);
    return result;
}

int ReportEngineErrorText(int severity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = Report(kEngineErrorFreeText, severity, format, args);
    va_end(args);
    return result;
}

// The pointer goes straight into the table, so the text must outlive any later report of its code.
// Registering one text twice uses up two codes.
int RegisterEngineErrorText(const char* text) {
    for (int code = 50; code < kEngineErrorCodes; ++code)
        if (!g_texts[code]) {
            g_texts[code] = text;
            return code;
        }
    return -1;
}

int DefaultEngineErrorHandler(const char* message, int severity) {
    // The console form: the standard error stream, never a box that would
    // block a headless run.
    // Every report ends its line, so the next log line starts on its own.
    const char* text = message ? message : "";
    const size_t length = std::strlen(text);
    std::fprintf(stderr, "\r\n%s%s", text, length && text[length - 1] == '\n' ? "" : "\n");
    // Flushed before the process may end, since abort need not write out buffered streams.
    std::fflush(stderr);
    if (severity == 1)
        PlatformExitNormally(-1);
    else if (severity == 2)
        std::abort();
    return 0;
}

int ReportEngineWarning(const char* message, int severity) {
    if (severity != 0)
        return 0;
    DebugPrintf("WARN: %s\n", message ? message : "");
    // Passes a literal 0, so this path reaches neither the exit nor the abort.
    return DefaultEngineErrorHandler(message, 0);
}

// Leaves g_legacy alone: when the adapter is returned as the previous handler, putting it back
// revives the same older handler.
EngineReportHandler SetEngineReportHandler(EngineReportHandler handler) {
    EngineReportHandler previous = g_handler;
    g_handler = handler;
    return previous;
}

EngineReportHandler GetEngineReportHandler() {
    return g_handler;
}

int SafeVsnprintf(char* buffer, int size, const char* format, va_list args) {
    if (!format || !buffer || size < 1)
        return 0;
    // vsnprintf returns the length of the uncut text. With size 8 and 11 characters to write, the
    // buffer holds 7 and the result is 7, so callers can use it as an offset.
    int n = std::vsnprintf(buffer, size_t(size), format, args);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    return n < size ? n : size - 1;
}

int SafeSnprintf(char* buffer, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = SafeVsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

EngineErrorHandler SetEngineErrorHandler(EngineErrorHandler handler) {
    // A handler installed in the newer form cannot be expressed here; LegacyGame is returned in
    // its place.
    EngineErrorHandler previous = g_handler == &LegacyAdapter && g_legacy ? g_legacy : &LegacyGame;
    if (!handler || handler == &LegacyGame) {
        g_legacy = nullptr;
        g_handler = &ReportEngineWarning;
    } else {
        g_legacy = handler;
        g_handler = &LegacyAdapter;
    }
    return previous;
}
