// Engine error reports.
//
// A table of message texts by code (0..199: the runtime's error texts, the
// engine's own at 50..53, free codes from 54 registered at run time), one
// installable handler that receives each finished message with its severity
// (0 warning, 1 error that ends the process, 2 error that aborts it under the
// default handler), and the bounded formatting the whole program uses.
// Messages are cut to 255 characters. The game's handler, which logs
// warnings as "WARN: %s\n" and drops errors, is installed from the start, so
// no engine report ends the process unless someone installs another one.
#pragma once

#include <cstdarg>
#include <cstdio> // older includers format with it

constexpr int kEngineErrorCodes = 200;
constexpr int kEngineErrorFreeText = -2;

typedef int (*EngineReportHandler)(const char* message, int severity);

int ReportEngineError(int code, int severity, const char* detailFormat, ...) __attribute__((format(printf, 3, 4)));
int ReportEngineErrorText(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The first free code from 50 up, or -1 when all are taken. The text is kept, not copied.
int RegisterEngineErrorText(const char* text);
// The head text of a code ("Unknown error" for an empty entry or a code outside the table).
const char* EngineErrorText(int code);

// Writes "\r\n<message>" to the standard error stream; severity 1 then ends
// the process with -1, 2 aborts it.
int DefaultEngineErrorHandler(const char* message, int severity);
// The game's handler: warnings are logged and passed to the default handler; errors are dropped.
int ReportEngineWarning(const char* message, int severity);
// Installs a handler and returns the previous one; null empties the slot,
// which the next report fills with DefaultEngineErrorHandler.
EngineReportHandler SetEngineReportHandler(EngineReportHandler handler);
EngineReportHandler GetEngineReportHandler();

// Bounded formatting: the number of characters written (at most size - 1);
// 0 and the buffer untouched without a format or with a size below 1.
int SafeVsnprintf(char* buffer, int size, const char* format, va_list args);
int SafeSnprintf(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The older handler form the engine's file readers' tests install:
// (level, text), no result. Null restores the game's handler.
typedef void (*EngineErrorHandler)(int level, const char* text);
EngineErrorHandler SetEngineErrorHandler(EngineErrorHandler handler);
