// The editor host's requests, polled once a frame: each raised flag's work
// is done and the flag lowered, in a fixed order, ending with EndRequests.
#include "EditorInterface/EditorEngineCaller.h"
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "Engine3d/Engine/SectorTable.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/window/SystemInfo.h"
#include "platform/window/Window.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdio>

namespace {

// Carries out what the host asked for through its shared EditorHostRequests: console and script
// commands, tool and engine variables, the helper tree and the sector selection.
// ProcessHostRequests walks the requests, most of them through Handle, which runs an action for a
// raised flag. Listed helpers are named by their position in the manager's full list, so
// RefreshHelperTree and ListedHelper must count alike. Selected sectors are kept twice, as entries
// of m_sectors with -1 for a free slot and as flags in m_sectorSelected, so a change has to reach
// both.
void RunFixedScript(const char* text) {
    if (lua_State* state = GetLuaState())
        LuaDoString(state, text);
}

// The helper at that position of the manager's list, or none.
CEditorHelper* ListedHelper(int index) {
    // The position counts every helper in the list, including those the tree filters leave out,
    // and holds only while the list is unchanged. A negative or too large one gives null.
    if (index < 0 || !CEditorHelperManager::HasInstance())
        return nullptr;
    int i = 0;
    FOR_EACH_EDITOR_HELPER(CEditorHelperManager::GetInstance()->All(), helper) {
        if (i++ == index)
            return helper;
    }
    return nullptr;
}

void SetTools(int which) {
    static const char* const kTools[] = {"ManipulatorSelect", "ManipulatorRotate", "ManipulatorTranslate",
                                         "ManipulatorScale", "ManipulatorLink"};
    // The other four are set to 0, so one tool is active at a time: 2 turns on
    // ManipulatorTranslate. The order must match tools[] in ProcessHostRequests.
    for (int i = 0; i < 5; ++i)
        CEditorEngineCaller::SetIntVariable(kTools[i], i == which ? 1 : 0);
}

// Raised flag: the action runs and the flag goes down.
template <class F> void Handle(bool& flag, F action) {
    if (!flag)
        return;
    // The flag falls after the action, even if the action returns early, so a request that finds
    // nothing to do is not tried again next frame.
    action();
    flag = false;
}

} // namespace

void CEditorInterface::CopyHostRecords(IEditorHost* host) {
    m_hostRecords.clear();
    const EditorHostRequests& r = host->Requests();
    m_hostRecords.reserve(EditorHostRequests::RECORDS);
    for (int i = 0; i < EditorHostRequests::RECORDS; ++i)
        m_hostRecords.push_back(r.records.empty() ? EditorHostRequests::Record() : r.records[size_t(i)]);
}

int CEditorInterface::HelperTreeState(const CEditorHelper* helper) const {
    const bool highlighted = helper->IsHighlighted(), multiple = helper->IsInMultipleSelection();
    // The order decides: with the first filter on, a helper both highlighted and in the multiple
    // selection gets 0. With that filter off, a visible highlighted helper gets -1 even if the
    // second is on, because state 2 is for unselected helpers.
    if (highlighted && m_treeFilters[0])
        return 0;
    if (multiple && m_treeFilters[0])
        return 1;
    if (helper->IsVisible() && !highlighted && !multiple && m_treeFilters[1])
        return 2;
    if (!helper->IsVisible() && m_treeFilters[2])
        return 3;
    return -1;
}

void CEditorInterface::RefreshHelperTree(IEditorHost* host, const bool options[4]) {
    std::vector<EditorControl> items;
    // The items are gathered before any is removed, so removals cannot shift the positions still
    // being asked for.
    for (int i = 0; i < EditorHostRequests::RECORDS; ++i) {
        const EditorControl item = host->GetHelperTreeItem(i);
        if (item == 0)
            break;
        items.push_back(item);
    }
    for (EditorControl item : items)
        host->RemoveHelperTreeItem(item);
    if (CEditorHelperManager::HasInstance()) {
        int index = 0;
        FOR_EACH_EDITOR_HELPER(CEditorHelperManager::GetInstance()->All(), helper) {
            const int state = HelperTreeState(helper);
            if (state >= 0)
                host->AddHelperTreeItem(helper->GetName(), helper->GetHelperType(), index, state, options);
            // Counted for left-out helpers too: with the second of three filtered out, the tree
            // gets indexes 0 and 2, and ListedHelper(2) still finds the third.
            ++index;
        }
    }
    host->EndHelperTree();
}

bool CEditorInterface::IsSectorSelected(int sector) const {
    return sector >= 0 && sector < MAX_SECTORS && m_sectorSelected[sector];
}

void CEditorInterface::AddSelectedSector(int sector) {
    if (sector < 0 || sector >= GetSectorCount() || sector >= MAX_SECTORS) {
        DebugPrintf("EditorInterface: sector %d refused (the world has %d)\n", sector, GetSectorCount());
        return;
    }
    m_sectorSelected[sector] = true;
    // The first free slot takes the sector: adding 9 to 4, -1, 7 gives 4, 9, 7.
    for (int& entry : m_sectors)
        if (entry == -1) {
            entry = sector;
            return;
        }
}

void CEditorInterface::RemoveSelectedSector(int sector) {
    if (sector < 0 || sector >= MAX_SECTORS)
        return;
    m_sectorSelected[sector] = false;
    for (int& entry : m_sectors)
        if (entry == sector)
            entry = -1;
}

bool CEditorInterface::CheckScriptSyntax(const std::string& text) {
    lua_State* state = GetLuaState();
    if (!state)
        return false;
    const std::string source = text.substr(0, 2047);
    // Compiled only: the chunk is dropped unrun.
    const int status = luaL_loadstring(state, source.c_str());
    // luaL_loadstring pushes one value either way, the compiled chunk or the error message, so one
    // pop restores the stack.
    lua_pop(state, 1);
    return status == 0;
}

void CEditorInterface::ProcessHostRequests() {
    IEditorHost* host = GetEditorHost();
    if (!host)
        return;
    EditorHostRequests& r = host->Requests();
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    const bool none[4] = {false, false, false, false};

    Handle(r.spareRequest, [] {});
    Handle(r.consoleTextRequest, [&] {
        // Terminated here so that a completely filled buffer still ends as a C string.
        r.consoleText[sizeof(r.consoleText) - 1] = '\0';
        RunEditorConsoleLine(r.consoleText);
    });
    Handle(r.freeRequest, [] { RunFixedScript("QuickConsole.free()"); });
    Handle(r.lightToggleRequest, [] {
        int shadows = 0;
        // The variable is left alone if it cannot be read. A non-zero value turns into 0, so 2
        // becomes 0 and the next toggle gives 1.
        if (CEditorEngineCaller::GetIntVariable("R_LightShadows", &shadows))
            CEditorEngineCaller::SetIntVariable("R_LightShadows", shadows ? 0 : 1);
    });
    Handle(r.godRequest, [] { RunFixedScript("QuickConsole.god()"); });
    Handle(r.allGodRequest, [] { RunFixedScript("QuickConsole.allgod()"); });
    Handle(r.reloadRequest, [] { RunFixedScript("QuickConsole.reload()"); });
    Handle(r.deleteSelectionRequest, [&] {
        CEditorHelper* selected = manager->GetSelectedHelper();
        if (!selected)
            return;
        // Marked before the selection is dropped, since the selection is what names the helpers.
        selected->Shared().bToBeDelete = true;
        FOR_EACH_EDITOR_HELPER(manager->Selection(), helper) helper->Shared().bToBeDelete = true;
        manager->SetHelperSelected(nullptr);
        host->ClearProperties();
    });
    bool* const tools[] = {&r.selectTool, &r.rotateTool, &r.translateTool, &r.scaleTool, &r.linkTool};
    // If several tool flags are up, the last in the list wins, as each SetTools call turns the
    // others off: rotate and scale together leave scale.
    for (int i = 0; i < 5; ++i)
        Handle(*tools[i], [i] { SetTools(i); });
    Handle(r.showTree, [&] {
        host->ShowHelperTree(true);
        RefreshHelperTree(host, none);
    });
    bool* const toggles[] = {&r.toggleHighlighted, &r.toggleVisible, &r.toggleHidden};
    for (int i = 0; i < 3; ++i)
        Handle(*toggles[i], [&, i] {
            m_treeFilters[i] = !m_treeFilters[i];
            host->RefreshTreeFilters();
            RefreshHelperTree(host, none);
        });
    Handle(r.showAllRequest, [&] {
        m_treeFilters[0] = m_treeFilters[1] = m_treeFilters[2] = true;
        host->RefreshTreeFilters();
    });
    Handle(r.clearRecordsRequest, [&] { m_hostRecords.clear(); });
    // The listed requests: each listed helper changed, then the tree shown anew.
    auto listed = [&](void (*change)(CEditorHelper*)) {
        CopyHostRecords(host);
        for (const EditorHostRequests::Record& record : m_hostRecords)
            if (CEditorHelper* helper = ListedHelper(record.index))
                change(helper);
        host->RefreshTreeFilters();
        RefreshHelperTree(host, none);
    };
    Handle(r.selectListed, [&] {
        CEditorEngineCaller::SetIntVariable("SelectionMode", 1);
        listed([](CEditorHelper* h) { h->SetInMultipleSelection(true); });
    });
    Handle(r.deselectListed, [&] { listed([](CEditorHelper* h) { h->SetInMultipleSelection(false); }); });
    Handle(r.hideListed, [&] {
        listed([](CEditorHelper* h) {
            // Both marks go as well as the visibility, because HelperTreeState tests them first:
            // with the first filter on, a hidden helper still highlighted would be listed as 0,
            // not 3.
            h->SetHighlighted(false);
            h->SetInMultipleSelection(false);
            h->SetVisible(false);
        });
    });
    Handle(r.showListed, [&] { listed([](CEditorHelper* h) { h->SetVisible(true); }); });
    bool* const options[] = {&r.displayOption1, &r.displayOption2, &r.displayOption3, &r.displayOption4};
    for (int i = 0; i < 4; ++i)
        Handle(*options[i], [&, i] {
            CopyHostRecords(host);
            host->RefreshTreeFilters();
            bool only[4] = {false, false, false, false};
            only[i] = true;
            RefreshHelperTree(host, only);
        });
    Handle(r.treeShown, [&] {
        host->PrintConsole("TREESHOWED\n", 255, 1);
        r.treeVisible = true;
    });
    Handle(r.treeHidden, [&] { r.treeVisible = false; });
    Handle(r.templateRequest, [&] {
        r.templateName[sizeof(r.templateName) - 1] = '\0';
        ShowTemplateHelpers(r.templateName, r.templateVisible);
    });
    Handle(r.syntaxCheckRequest, [&] {
        r.syntaxOk = CheckScriptSyntax(r.syntaxText);
        if (r.syntaxOk) {
            host->PrintConsole("Syntax successfull\n", 255, 1);
        } else {
            host->PrintConsole("Syntax error\n", 255, 1);
            host->ShowConsoleError();
        }
        r.syntaxText.clear();
    });
    Handle(r.spareRequest2, [] {});
    {
        int x = 0, y = 0;
        // While the row is held, the cursor is put back on the remembered row and can move
        // sideways only: with row 300 held, a move to (512, 340) ends at (512, 300). Otherwise the
        // current row is remembered.
        if (r.holdCursorRow) {
            if (GetMainWindowCursorPos(&x, &y))
                SetMainWindowCursorPos(x, r.cursorRow);
        } else if (GetMainWindowCursorPos(&x, &y)) {
            r.cursorRow = y;
        }
        // -1 marks the height as not yet known, so the screen is not asked again each frame.
        if (r.screenHeight == -1) {
            int w = 0, h = 0;
            GetPrimaryScreenSize(&w, &h);
            r.screenHeight = h;
        }
    }
    Handle(r.portalsTwo, [] { CEditorEngineCaller::SetIntVariable("R_UsePortals", 2); });
    Handle(r.portalsOne, [] { CEditorEngineCaller::SetIntVariable("R_UsePortals", 1); });
    Handle(r.sectorListRequest, [&] {
        host->ClearSectorList();
        for (int i = 0; i < GetSectorCount() && i < MAX_SECTORS; ++i) {
            char name[256] = "";
            CopySectorName(i, name, int(sizeof(name)));
            // The flag is worked out anew from m_sectors, so the entries decide if the two
            // disagree.
            m_sectorSelected[i] = false;
            for (int entry : m_sectors)
                if (entry == i)
                    m_sectorSelected[i] = true;
            host->AddSectorToList(name, m_sectorSelected[i]);
        }
    });
    Handle(r.addSectorRequest, [&] {
        AddSelectedSector(r.addSector);
        r.addSector = -1;
    });
    Handle(r.removeSectorRequest, [&] {
        RemoveSelectedSector(r.removeSector);
        r.removeSector = -1;
    });
    Handle(r.selectAllSectors, [&] {
        const int count = GetSectorCount();
        // All slots are written, not just the first count: with 3 sectors, m_sectors holds 0, 1, 2
        // and then -1, and the flags past the third are cleared.
        for (int i = 0; i < MAX_SECTORS; ++i) {
            m_sectors[i] = i < count ? i : -1;
            m_sectorSelected[i] = i < count;
        }
    });
    Handle(r.deselectAllSectors, [&] {
        for (int& entry : m_sectors) {
            if (entry >= 0 && entry < MAX_SECTORS)
                m_sectorSelected[entry] = false;
            // Freed last, since the entry was still needed to find its flag.
            entry = -1;
        }
    });
    Handle(r.filterSectorOn, [] { CEditorEngineCaller::SetIntVariable("FilterHelperSector", 1); });
    Handle(r.filterSectorOff, [] { CEditorEngineCaller::SetIntVariable("FilterHelperSector", 0); });
    if (r.goToWarning) {
        // Lowered before the jump, unlike in Handle, so a request raised during the jump is kept
        // for the next frame.
        r.goToWarning = false;
        GoToSelectedMapWarning();
    }
    host->EndRequests();
}
