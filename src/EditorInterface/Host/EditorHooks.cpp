/*
 * Hands out one shared hook record whose pointers start null.
 */
#include "EditorInterface/Host/EditorHooks.h"

EditorHooks& GetEditorHooks() {
    static EditorHooks hooks = {};
    return hooks;
}
