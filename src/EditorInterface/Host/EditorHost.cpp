// The editor host's operations over its two primitives.
#include "EditorInterface/Host/EditorHost.h"

#include "EditorInterface/Host/Functor.h"

#include <cerrno>
#include <map>
#include <cstdio>
#include <cstdlib>

namespace {
// Borrowed pointer: nothing in this file deletes it, and it is null until SetEditorHost stores
// one.
IEditorHost* g_host = nullptr;
}

IEditorHost* GetEditorHost() {
    return g_host;
}

// Only swaps the pointer. The previous host is not destroyed, and the new one must outlive its use
// here or be replaced with null first.
void SetEditorHost(IEditorHost* host) {
    g_host = host;
}

// Looks the name up in a table of member pointers, so one loop serves every listed flag. Requests
// that carry data, such as templateRequest or addSectorRequest, are not listed; SetText raises
// those together with their value.
bool EditorHostRequests::SetFlag(const std::string& name, bool value) {
    struct Named {
        const char* name;
        bool EditorHostRequests::*flag;
    };
    // The table holds offsets into the class rather than addresses in one object, so a single
    // static copy serves every instance; the object is supplied where the flag is written.
    static const Named kFlags[] = {
        {"showTree", &EditorHostRequests::showTree},
        {"selectKey", &EditorHostRequests::selectKey},
        {"translateKey", &EditorHostRequests::translateKey},
        {"rotateKey", &EditorHostRequests::rotateKey},
        {"scaleKey", &EditorHostRequests::scaleKey},
        {"linkKey", &EditorHostRequests::linkKey},
        {"deleteKey", &EditorHostRequests::deleteKey},
        {"copyKey", &EditorHostRequests::copyKey},
        {"selectOrKey", &EditorHostRequests::selectOrKey},
        {"selectXorKey", &EditorHostRequests::selectXorKey},
        {"newKey", &EditorHostRequests::newKey},
        {"lookAtKey", &EditorHostRequests::lookAtKey},
        {"bringToCameraKey", &EditorHostRequests::bringToCameraKey},
        {"contextMenuRequest", &EditorHostRequests::contextMenuRequest},
        {"consoleLineRequest", &EditorHostRequests::consoleLineRequest},
        {"rectangleActive", &EditorHostRequests::rectangleActive},
        {"focusRequest", &EditorHostRequests::focusRequest},
        {"inputResetRequest", &EditorHostRequests::inputResetRequest},
        {"popupCommand", &EditorHostRequests::popupCommand},
        {"spareRequest", &EditorHostRequests::spareRequest},
        {"consoleTextRequest", &EditorHostRequests::consoleTextRequest},
        {"freeRequest", &EditorHostRequests::freeRequest},
        {"lightToggleRequest", &EditorHostRequests::lightToggleRequest},
        {"godRequest", &EditorHostRequests::godRequest},
        {"allGodRequest", &EditorHostRequests::allGodRequest},
        {"reloadRequest", &EditorHostRequests::reloadRequest},
        {"deleteSelectionRequest", &EditorHostRequests::deleteSelectionRequest},
        {"selectTool", &EditorHostRequests::selectTool},
        {"rotateTool", &EditorHostRequests::rotateTool},
        {"translateTool", &EditorHostRequests::translateTool},
        {"scaleTool", &EditorHostRequests::scaleTool},
        {"linkTool", &EditorHostRequests::linkTool},
        {"toggleHighlighted", &EditorHostRequests::toggleHighlighted},
        {"toggleVisible", &EditorHostRequests::toggleVisible},
        {"toggleHidden", &EditorHostRequests::toggleHidden},
        {"showAllRequest", &EditorHostRequests::showAllRequest},
        {"clearRecordsRequest", &EditorHostRequests::clearRecordsRequest},
        {"selectListed", &EditorHostRequests::selectListed},
        {"deselectListed", &EditorHostRequests::deselectListed},
        {"hideListed", &EditorHostRequests::hideListed},
        {"showListed", &EditorHostRequests::showListed},
        {"displayOption1", &EditorHostRequests::displayOption1},
        {"displayOption2", &EditorHostRequests::displayOption2},
        {"displayOption3", &EditorHostRequests::displayOption3},
        {"displayOption4", &EditorHostRequests::displayOption4},
        {"treeShown", &EditorHostRequests::treeShown},
        {"treeHidden", &EditorHostRequests::treeHidden},
        {"spareRequest2", &EditorHostRequests::spareRequest2},
        {"holdCursorRow", &EditorHostRequests::holdCursorRow},
        {"portalsTwo", &EditorHostRequests::portalsTwo},
        {"portalsOne", &EditorHostRequests::portalsOne},
        {"sectorListRequest", &EditorHostRequests::sectorListRequest},
        {"selectAllSectors", &EditorHostRequests::selectAllSectors},
        {"deselectAllSectors", &EditorHostRequests::deselectAllSectors},
        {"filterSectorOn", &EditorHostRequests::filterSectorOn},
        {"filterSectorOff", &EditorHostRequests::filterSectorOff},
        {"goToWarning", &EditorHostRequests::goToWarning},
    };
    for (const Named& n : kFlags)
        if (name == n.name) {
            this->*n.flag = value;
            return true;
        }
    return false;
}

// The value is stored before its flag goes up, and a refused call changes neither. Names with
// special handling return early; the plain character buffers share the copy at the end.
bool EditorHostRequests::SetText(const std::string& name, const std::string& text) {
    char* field = nullptr;
    size_t size = 0;
    bool* flag = nullptr;
    if (name == "syntaxText") {
        syntaxText = text.substr(0, 2047);
        syntaxCheckRequest = true;
        return true;
    }
    // Showing and hiding share one name buffer and one request flag, with templateVisible telling
    // them apart. A second call before the first is handled therefore replaces it.
    if (name == "showTemplate" || name == "hideTemplate") {
        std::snprintf(templateName, sizeof(templateName), "%s", text.c_str());
        templateVisible = name == "showTemplate";
        templateRequest = true;
        return true;
    }
    if (name == "addSector" || name == "removeSector") {
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old error would otherwise
        // reject a good number.
        errno = 0;
        const long n = std::strtol(text.c_str(), &end, 10);
        // The empty check is needed because strtol leaves end at the terminator for "", which
        // would pass as 0. "12" gives 12 and "-1" is allowed, while "12x" stops at the x and is
        // refused.
        if (text.empty() || *end || errno || n < -1 || n > 1000000)
            return false;
        (name == "addSector" ? addSector : removeSector) = int(n);
        (name == "addSector" ? addSectorRequest : removeSectorRequest) = true;
        return true;
    }
    if (name == "consoleText") {
        field = consoleText, size = sizeof(consoleText), flag = &consoleTextRequest;
    } else if (name == "consoleLine") {
        field = consoleLine, size = sizeof(consoleLine), flag = &consoleLineRequest;
    } else if (name == "focusName") {
        field = focusName, size = sizeof(focusName), flag = &focusRequest;
    } else if (name == "confirmA") {
        field = confirmAName, size = sizeof(confirmAName), flag = &confirmARequest;
    } else if (name == "confirmB") {
        field = confirmBName, size = sizeof(confirmBName), flag = &confirmBRequest;
    }
    if (!field)
        return false;
    // The text goes through "%s", so percent signs in it stay literal. At most size - 1 bytes are
    // kept plus the terminator: 63 for focusName, 255 for consoleLine.
    std::snprintf(field, size, "%s", text.c_str());
    *flag = true;
    return true;
}

bool EditorHostRequests::SetRecord(int slot, const std::string& name, const std::string& type, int index) {
    if (slot < 0 || slot >= RECORDS)
        return false;
    // The first accepted slot allocates the whole list, so any slot that passed the range check
    // can be indexed in any order. Slots not yet written keep index -1.
    if (records.empty())
        records.resize(RECORDS);
    Record& r = records[size_t(slot)];
    r.name = name.substr(0, RECORD_TEXT - 1);
    r.type = type.substr(0, RECORD_TEXT - 1);
    r.index = index;
    return true;
}

// Nine significant digits are enough to read back the same float: 0.1f becomes "0.100000001". The
// longest result, with sign and exponent, fits well within 32 characters.
std::string IEditorHost::Real(float f) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", double(f));
    return text;
}

// Setting sends *value and succeeds only on a first answer of "1". Getting needs "1" followed by
// the value, and leaves *value untouched on failure.
bool IEditorHost::ControlAccess(EditorControl control, char kind, const char* name, std::string* value, bool set) {
    if (!control || !name)
        return false;
    const std::string kindText(1, kind);
    Args answer;
    if (set) {
        return Ask("ControlSet", {Control(control), kindText, name, *value}, &answer) && !answer.empty() &&
               answer[0] == "1";
    }
    if (!Ask("ControlGet", {Control(control), kindText, name}, &answer) || answer.size() < 2 || answer[0] != "1")
        return false;
    *value = answer[1];
    return true;
}

int IEditorHost::GetSelectedMapWarning() {
    Args answer;
    if (!Ask("GetSelectedMapWarning", {}, &answer) || answer.empty())
        return -1;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(answer[0].c_str(), &end, 10);
    // Every doubtful answer becomes -1, the same as no selection. Comparing end with the start
    // catches an empty answer, where *end alone would look like a complete parse.
    return errno || end == answer[0].c_str() || *end || n < -1 || n > 1000000 ? -1 : int(n);
}

// Handles are parsed as 64-bit numbers. A missing, malformed or negative answer becomes 0, so
// callers need to test only for that.
EditorControl IEditorHost::AskControl(const char* operation, const Args& args) {
    Args answer;
    if (!Ask(operation, args, &answer) || answer.empty())
        return 0;
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(answer[0].c_str(), &end, 10);
    return errno || end == answer[0].c_str() || *end || n < 0 ? 0 : n;
}

int IEditorHost::AskWhole(const char* operation, const Args& args) {
    Args answer;
    if (!Ask(operation, args, &answer) || answer.empty())
        return 0;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(answer[0].c_str(), &end, 10);
    // The explicit limits matter where long is wider than int; elsewhere errno reports the
    // overflow. A failure gives 0, which callers cannot tell from a real answer of 0.
    return errno || end == answer[0].c_str() || *end || n < -2147483647L - 1 || n > 2147483647L ? 0 : int(n);
}

// Both outputs are cleared before asking, so a failure leaves no earlier selection behind. A lone
// type name still succeeds, with text empty.
bool IEditorHost::GetTesterSelection(std::string* type, std::string* text) {
    Args answer;
    type->clear();
    text->clear();
    if (!Ask("GetTesterSelection", {}, &answer) || answer.empty())
        return false;
    *type = answer[0].substr(0, 127);
    if (answer.size() > 1)
        *text = answer[1].substr(0, 255);
    return true;
}

int IEditorHost::GetTesterNames(std::vector<std::string>* types, std::vector<std::string>* texts) {
    // The answer is pairs of type name and text; the panel lists at most 100.
    Args answer;
    types->clear();
    texts->clear();
    if (!Ask("GetTesterNames", {}, &answer))
        return 0;
    // Testing i + 1 drops an unpaired last value: five answers give two pairs. Both lists
    // therefore stay the same length.
    for (size_t i = 0; i + 1 < answer.size() && types->size() < 100; i += 2) {
        types->push_back(answer[i].substr(0, 127));
        texts->push_back(answer[i + 1].substr(0, 255));
    }
    return int(types->size());
}

// Only the type is required; a and b stay empty when the answer is shorter.
bool IEditorHost::GetTesterEventSelection(std::string* type, std::string* a, std::string* b) {
    Args answer;
    type->clear();
    a->clear();
    b->clear();
    if (!Ask("GetTesterEventSelection", {}, &answer) || answer.empty())
        return false;
    *type = answer[0].substr(0, 127);
    if (answer.size() > 1)
        *a = answer[1].substr(0, 255);
    if (answer.size() > 2)
        *b = answer[2].substr(0, 255);
    return true;
}

std::string IEditorHost::GetTrackNodeValue(EditorControl range, int i) {
    Args answer;
    if (!Ask("GetTrackNodeValue", {Control(range), Whole(i)}, &answer) || answer.empty())
        return "";
    return answer[0].substr(0, 255);
}

std::string IEditorHost::AskText1(const char* operation, size_t limit) {
    Args answer;
    if (!Ask(operation, {}, &answer) || answer.empty())
        return "";
    return answer[0].substr(0, limit);
}

namespace {
// Built on first use, so registration works even during static initialisation. The map does not
// own its functors.
std::map<EditorControl, IFunctor*>& TrackItemFunctors() {
    static std::map<EditorControl, IFunctor*> items;
    return items;
}
} // namespace

// Registering an item again replaces its functor. Pass null before destroying a functor, or a
// later notice would call a dangling pointer.
void SetTrackItemFunctor(EditorControl item, IFunctor* functor) {
    if (functor)
        TrackItemFunctors()[item] = functor;
    else
        TrackItemFunctors().erase(item);
}

bool DispatchTrackItemNotice(EditorControl item, const std::string& event) {
    auto it = TrackItemFunctors().find(item);
    if (it == TrackItemFunctors().end() || event != "change")
        return false;
    // The iterator is not used after this call, so the functor may unregister its own item.
    it->second->Call();
    return true;
}
