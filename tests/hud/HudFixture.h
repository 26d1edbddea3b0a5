// A level's HUD on a clock the test moves, with an item kind that counts its
// draws and keeps the sprite items' "Alpha", "ScaleX" and "ScaleY".
#pragma once

#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/Material.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

struct CountingItem : cScorerItem {
    int renders = 0;
    int lastLayer = -1;
    int alpha = 0;
    double scaleX = 1, scaleY = 1;
    void Render(int layer) override {
        ++renders;
        lastLayer = layer;
    }
    int SetProperty(const char* p, bool set, const char** text, double* number, int* value) override {
        if (!strcasecmp(p, "Alpha") && value) {
            if (set)
                alpha = *value;
            else
                *value = alpha;
            return 3;
        }
        if ((!strcasecmp(p, "ScaleX") || !strcasecmp(p, "ScaleY")) && number) {
            double& f = !strcasecmp(p, "ScaleX") ? scaleX : scaleY;
            if (set)
                f = *number;
            else
                *number = f;
            return 2;
        }
        return cScorerItem::SetProperty(p, set, text, number, value);
    }
};

struct HudFixture : ::testing::Test {
    static double& Now() {
        static double now = 0;
        return now;
    }
    static sHudMenuState& Menu() {
        static sHudMenuState menu;
        return menu;
    }
    static bool& HasMenu() {
        static bool has = false;
        return has;
    }
    std::vector<std::string> log;

    void SetUp() override {
        Now() = 10.0;
        HasMenu() = false;
        Menu() = sHudMenuState();
        sHudShellHooks& h = GetHudShellHooks();
        h.appTotalTime = [] { return Now(); };
        h.menuState = [](sHudMenuState* out) {
            if (!HasMenu())
                return false;
            *out = Menu();
            return true;
        };
        SetDebugSink(&HudFixture::Sink, this);
        ASSERT_TRUE(InitScorerSystem());
        layer = GetScorerLayer(0);
    }
    void TearDown() override {
        ShutdownScorerSystem();
        SetDebugSink(nullptr, nullptr);
        GetHudShellHooks() = sHudShellHooks();
        GetScorerVars() = ScorerVars();
        // The sheets and fonts the scorers loaded here have no device
        // texture; left in the caches, a later test on a device would find
        // them and draw nothing. The fonts go first: they hold materials.
        CloseFonts();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetGlobalMaterialList().DeleteAll();
    }
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<HudFixture*>(user)->log.push_back(text);
    }
    bool Logged(const std::string& text) const {
        for (const std::string& l : log)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    // A counting item linked at the end of the layer's top-level chain, or
    // under a parent with its short name.
    CountingItem* Add(const char* name, cScorerItem* parent = nullptr, cScorer* owner = nullptr) {
        cScorer* l = owner ? owner : layer;
        auto* item = new CountingItem;
        item->layer = l->index;
        if (parent) {
            item->name = (std::string(parent->name.c_str()) + "/" + name).c_str();
            item->parent = parent;
            ScorerLink* link = &parent->firstChild;
            while (*link)
                link = &(*link)->next;
            *link = item;
            item->UpdateWorldPos();
            return item;
        }
        item->name = name;
        ScorerLink* link = &l->firstItem;
        while (*link)
            link = &(*link)->next;
        *link = item;
        return item;
    }
    // One layer update after the clock moved by dt.
    void Step(double dt, int index = 0) {
        Now() += dt;
        GetScorerLayer(index)->Update(index);
    }

    cScorer* layer = nullptr;
};
