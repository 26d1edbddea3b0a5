// Typed text fields.
//
// Values of ini files, scene headers and material lines are read against a
// format of fields: "&" [ "(" type name ")" ] [ "." digits | ".*" ] letter.
// Letters: t text; b c s w narrow integers with ranges; d unsigned and l
// signed 32-bit; f float; g double. A named value type lets a number field
// accept words ("SI", "TRUE", "STEREO", note names). Errors go to the engine
// error reporter. The converter shares one output buffer: main thread only.
#pragma once

#include <cstdarg>

// Writes the number text for word into out (outSize bytes); 0, or non-zero
// when the word is unknown. list is the entry's 'WORD value' table or null.
typedef int (*NamedValueConverter)(char* out, const char* word, const char* const* list, int outSize);

struct NamedValueType {
    const char* name; // null: free entry
    const char* const* list;
    NamedValueConverter convert; // null: list lookup
};

enum { NAMED_VALUE_TYPE_COUNT = 16 };

// The table of named value types (five filled: tipo_si_no, tipo_bucle,
// tipo_nota, tipo_sample_signo, tipo_sample_mnst).
NamedValueType* NamedValueTypes();

// Converts the field whose '&' *format points at; on success advances both
// cursors and returns 0, else -1. Destinations come from args.
int procesa_datos(va_list* args, const char** text, const char** format);

// Reads text against format; returns the number of fields converted. Each
// field takes a destination pointer (null skips), preceded by an int for
// each ".*" width.
int ReadFieldsV(const char* text, const char* format, ...);
int ReadFieldsVA(const char* text, const char* format, va_list args);
