// Debug primitives: destruction releases the script function handle (the
// member's own destructor).
#include "LuaInterface/DebugPrimitive.h"

cDebugPrimtive::~cDebugPrimtive() = default;
