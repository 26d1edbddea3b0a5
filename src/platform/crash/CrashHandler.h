// Crash hooks.
//
// A fatal signal (segmentation fault, bus error, illegal instruction,
// arithmetic fault, abort) runs on an alternate stack. On the main thread the
// translator hook writes a dump with the version number; then the process-wide
// filter writes one with the version text, but only when the platform
// services started. The dump writer is registered by the platform services
// layer; everything that runs inside the signal is async-signal-safe: the
// comments are formatted beforehand and the report is written with write(2).
#pragma once

#include <cstdint>

// Where dumps go: registered by the platform services layer.
struct CrashDumpTarget {
    int (*status)(); // 1 when the services started
    void (*setComment)(const char* text);
    void (*writeDump)(uint32_t code, void* context, uint32_t build);
};
void SetCrashDumpTarget(const CrashDumpTarget* target);

// The build date "Aug 30 2013" as year*10000 + month*100 + day: 20130830.
uint32_t GetBuildNumber();
// Parses "Mmm dd yyyy"; 0 for a text that is not such a date.
uint32_t BuildNumberFromDate(const char* date);

// The version shown in crash comments; the owner of the version settings
// calls this whenever they change (defaults: "QW 3 (Retail) ", 2.9).
void SetCrashVersion(const char* versionText, float versionNumber);
// The two comment texts as they would be written now.
const char* GetCrashFilterComment();
const char* GetCrashTranslatorComment();

// Installs the fatal-signal handlers (again), with an alternate stack for the
// calling thread, and refreshes the comments and the report folder.
void InstallCrashExceptionFilter();
// Makes the calling thread the one whose faults also go through the translator.
void InstallCrashSeTranslator();

// The hooks themselves; code is the signal number on this platform.
int CrashExceptionFilter(uint32_t code, void* context);
void CrashSeTranslator(uint32_t code, void* context);

// Appends a report (comment, code, build, backtrace) to
// <state>/Quellworks/DuskmireVyr/crash-<pid>.txt. Async-signal-safe once
// InstallCrashExceptionFilter has run. False when it could not be written.
bool WriteCrashReport(const char* comment, uint32_t code, uint32_t build);
// The folder reports go to (empty before the first installation).
const char* GetCrashReportFolder();
