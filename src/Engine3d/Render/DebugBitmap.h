// cDebugBitmap: a named picture that scripts build and inspect: they move a
// cursor over it, read and write the cell under it as a colour, and load or
// save the whole picture as an image file. Every bitmap of the program sits in
// one registry, newest first, until the program ends.
#pragma once

#include "Engine3d/Util/Array2D.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

class cDebugBitmap : public cBaseScriptType {
public:
    ~cDebugBitmap() override;

    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    int cx = 0;
    int cy = 0;
    // One cell per pixel: byte 0 red, 1 green, 2 blue, 3 alpha.
    CArray2D image;
    CName name;
    cDebugBitmap* next = nullptr;

private:
    // The cell under the cursor; null when the cursor is off the image.
    uint32_t* CursorCell();
};

// Case-insensitive lookup; a new bitmap goes to the front of the registry.
// Non-zero columns and rows resize the image (old pixels are lost). Null for
// a null name or a refused size.
cDebugBitmap* FindOrCreateDebugBitmap(const char* name, int columns, int rows);
cDebugBitmap* FirstDebugBitmap();
void DeleteAllDebugBitmaps();
