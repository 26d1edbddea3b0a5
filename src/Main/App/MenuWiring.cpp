// The menu's hooks in the render side, the texture effects and the Game library.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/TextureEffects.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderTarget.h"
#include "LuaInterface/Libs/GameLibApp.h"
#include "Main/App/App.h"
#include "Main/App/Menu.h"
#include "hud/BookScene.h"
#include "hud/core/Scorer.h"
#include "hud/items/BookSceneScorer.h"

void InstallMenuWiring() {
    FrontEndHooks& front = GetFrontEndHooks();
    front.menuShowing = [] { return GetMenu() && GetMenu()->SceneShowing(); };
    // Every drawn frame, loading frames included.
    front.menuUpdate = [] {
        if (GetMenu())
            GetMenu()->FrameUpdate();
    };
    GetRenderModuleHooks().menuSceneShowing = [] {
        return GetMenu() && GetMenu()->SceneShowing() && !GetMenu()->SceneSuspended();
    };
    GetTextureEffectHooks().menuPageTarget = [](int page) {
        CMenu* menu = GetMenu();
        return menu && menu->SceneShowing() ? menu->GetPageSide(page) : -1;
    };
    // Page picture 0 is the menu frame's kept copy of its 2D layer (target
    // 10); picture 1 is the layer it draws this frame (target 8), which the
    // G-buffer's fill reads. A frame without the fill draws the book into
    // target 8 itself and reads the menu frame's copy of the layer; a page drawn
    // into the target of its picture keeps its own map rather than read the
    // target it writes.
    GetTextureEffectHooks().bookPageTexture = [](int target) -> IDirect3DTexture9* {
        const int frameTarget = target == 0 ? 10 : target == 1 ? 8 : -1;
        CRenderTarget* page = frameTarget >= 0 && g_pRenderFrame ? g_pRenderFrame->GetTarget(frameTarget) : nullptr;
        CRenderTarget* copy = MenuLayerCopyForBook();
        if (target == 1 && page && page == g_pCurrentRenderTarget && copy)
            page = copy;
        return page && page != g_pCurrentRenderTarget ? page->GetTexture() : nullptr;
    };
    GetEngineSceneHooks().menuState = [] { return GetMenu() ? GetMenu()->GetState() : 0; };
    GetEngineSceneHooks().bookScenePicture = [] {
        return MenuVars().ShowAldricOnBook != 0 && RenderThisFrameAldricOnBook() != 0 && BookSceneActive != 0;
    };
    GetGameAppHooks().menuObject = []() -> cBaseScriptType* { return GetMenu(); };
    // While the book is on screen the cameras keep the display's whole aspect.
    GetModelCameraHooks().menuKeepsAspect = [] { return GetMenu() && GetMenu()->IsActive(); };
    GetHudShellHooks().menuSetAccept = [](bool on) {
        if (GetMenu())
            GetMenu()->SetAccept(on);
    };
}

void AttachMenuRenderRequest(CMenu* menu) {
    GetEngineSceneHooks().menuCaptureRequest = menu ? menu->RenderRequest() : nullptr;
}
