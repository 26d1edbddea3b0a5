/*
 * Keeps at most one animation tester and one scene tester, each made by its Get on first use and
 * deleted by its Release. A Get after a Release builds an empty tester, so a pointer taken earlier
 * must not be kept across a Release.
 */
#include "EditorInterface/EditorTesters.h"

namespace {
CEditorAnimTester* g_anim = nullptr;
CEditorSceneTester* g_scene = nullptr;
} // namespace

// Keep("type", {"a", "b"}) stores "type|a|b"; a '|' inside a field is not escaped.
void CEditorTesterBase::Keep(const char* kind, const std::vector<std::string>& fields) {
    std::string row = kind;
    for (const std::string& f : fields)
        row += "|" + f;
    m_events.push_back(row);
}

CEditorAnimTester* CEditorAnimTester::Get() {
    if (!g_anim)
        g_anim = new CEditorAnimTester;
    return g_anim;
}

void CEditorAnimTester::Release() {
    delete g_anim;
    g_anim = nullptr;
}

void CEditorAnimTester::AddActionFilter(const char* filter, const char* actions) {
    m_actionFilters.push_back(std::string(filter ? filter : "") + "|" + (actions ? actions : ""));
}

CEditorSceneTester* CEditorSceneTester::Get() {
    if (!g_scene)
        g_scene = new CEditorSceneTester;
    return g_scene;
}

void CEditorSceneTester::Release() {
    delete g_scene;
    g_scene = nullptr;
}

void CEditorSceneTester::AddSceneActor(cBaseScriptType* actor) {
    if (actor)
        m_actors.emplace_back(actor);
}
