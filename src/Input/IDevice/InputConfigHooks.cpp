// The input layer's hooks into the language texts and the configuration files.
#include "Input/IDevice/InputConfigHooks.h"

#include "Global/ConfigFile.h"
#include "Global/Language/Language.h"
#include "Global/TextHelpers.h"
#include "Input/IDevice/ControlBindings.h"

// Ties control bindings to two lower layers through function pointers: the language texts get a
// control-name lookup, the configuration files get a writer and a reader for binding blocks. The
// lookup empties the name before searching, so a failed call leaves no stale text.
bool InputControlNameForLanguage(const char* set, const char* action, const char* device, char* name, size_t size) {
    if (!name || size == 0)
        return false;
    name[0] = 0;
    CName bound = GetActionControlName(0, set, action, device, false, false);
    if (bound.IsNull() || !*bound.c_str())
        return false;
    StrCopyN(name, bound.c_str(), size);
    return true;
}

bool WriteBindingBlock(cGvar* var, char** out, char* end) {
    auto* block = dynamic_cast<cFuncGvarDevices*>(var);
    if (!block)
        return true; // no other kind writes a block
    if (!out || !*out || *out >= end)
        return false;
    int room = int(end - *out);
    // With 100 bytes of room, a length of 100 or more is refused and *out stays where it was; 99
    // is the longest block accepted.
    int length = block->WriteText(*out, room);
    if (length >= room)
        return false;
    *out += length;
    return true;
}

void ReadBindingBlock(cGvar* var, const char* /*section*/, const char** cursor) {
    if (auto* block = dynamic_cast<cFuncGvarDevices*>(var))
        block->ReadText(cursor);
}

void InstallInputConfigHooks() {
    // Static, because its address is handed over and has to outlive this call.
    static const GvarTextBlockForm kForm = {WriteBindingBlock, ReadBindingBlock};
    SetGvarTextBlockForm(&kForm);
    SetLanguageControlNameSource(InputControlNameForLanguage);
}
