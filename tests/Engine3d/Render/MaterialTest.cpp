/*
 * Checks CMaterial and its surroundings: sharing, sorting, render state, map loading, the global
 * material list, texture templates, pixel copies and frame animation. Many tests fill a CMaterial
 * as a template and pass it to CreateMaterial, which enters the result in the global list. Its
 * maps are loaded through a fake texture manager, whose reference counts and flags the tests then
 * read. The animator tests replace the clock and move it together with the engine frame counter,
 * since an animator needs both to advance.
 */
#include "MaterialTestKit.h"

#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/TextureFrameAnim.h"

#include <cmath>
#include <cstring>

namespace {

TEST_F(MaterialTest, SharingComparesEveryStoredField) {
    CMaterial t;
    t.SetName("Rock");
    t.SetTexture(MAT_SLOT_DIFFUSE, "rock.tga");
    CMaterial* a = CreateMaterial(&t, true);
    CMaterial* b = CreateMaterial(&t, true);
    EXPECT_EQ(a, b);
    // A shared return does not raise the count: it is 1 after two calls, as after one. A holder
    // adds its own reference, as the list test does.
    EXPECT_EQ(a->refCount, 1);

    CMaterial spare;
    spare.CopyFrom(t);
    spare.specular[3] = 1; // the spare byte counts
    EXPECT_NE(CreateMaterial(&spare, true), a);

    CMaterial renamed;
    renamed.CopyFrom(t);
    renamed.SetName("Other");
    EXPECT_EQ(CreateMaterial(&renamed, true), a); // names do not count ...

    CMaterial light;
    light.CopyFrom(t);
    light.flags = MATF_AREA_LIGHT;
    CMaterial* l = CreateMaterial(&light, true);
    // The tag stands in the name, so the names of area lights take part in the comparison: the
    // same template gives a second material once it is renamed.
    light.SetName("Lamp (+area_light:1)");
    CMaterial* l2 = CreateMaterial(&light, true);
    EXPECT_NE(l, l2); // ... except for area lights
    EXPECT_EQ(CreateMaterial(&light, true), l2);

    CMaterial mapCase;
    mapCase.CopyFrom(t);
    // Map names are compared with regard to case, so this one is not shared.
    mapCase.SetTexture(MAT_SLOT_DIFFUSE, "ROCK.tga");
    EXPECT_NE(CreateMaterial(&mapCase, true), a);
    EXPECT_EQ(CreateMaterial(&t, false)->refCount, 1); // unshared: a second, equal material
    // The six are a, spare, the two lights, the one with the upper-case map and the unshared copy.
    // The renamed template added none.
    EXPECT_EQ(GetGlobalMaterialList().Count(false), 6);
}

TEST_F(MaterialTest, TransparencyAndSortOrder) {
    // A null name or a type of 0 leaves that part at its default. The materials are made with new
    // and held by the unique_ptr, outside the global list.
    auto make = [](uint32_t flags, const char* opacity, int shaderType, const char* diffuse) {
        auto* m = new CMaterial;
        m->flags = flags;
        if (opacity)
            m->SetTexture(MAT_SLOT_OPACITY, opacity);
        if (shaderType)
            m->SetShaderType(GetMaterialShaderTypeName(shaderType));
        if (diffuse)
            m->SetTexture(MAT_SLOT_DIFFUSE, diffuse);
        return std::unique_ptr<CMaterial>(m);
    };
    auto plain = make(0, nullptr, 0, "b.tga");
    auto alphaTested = make(MATF_ALPHA_TEST, "o.tga", 0, nullptr);
    auto withOpacity = make(0, "o.tga", 0, nullptr);
    auto glass = make(0, nullptr, SHADER_TYPE_GLASS, nullptr);
    auto always = make(MATF_ALWAYS_TRANSPARENT | MATF_ALPHA_TEST, nullptr, 0, nullptr);
    auto glow = make(MATF_GLOW, nullptr, 0, "a.tga");
    auto standard = make(0, nullptr, SHADER_TYPE_STANDARD, nullptr);
    auto plainA = make(0, nullptr, 0, "a.tga");

    EXPECT_FALSE(alphaTested->IsTransparent());
    // Alpha testing takes the material out of the transparent ones even with an opacity map, but
    // it still counts as see-through.
    EXPECT_TRUE(alphaTested->IsSeeThrough());
    EXPECT_TRUE(withOpacity->IsTransparent());
    EXPECT_TRUE(glass->IsTransparent());
    EXPECT_FALSE(always->IsTransparent()); // alpha testing wins

    // A negative sign puts a first. The rows give the order plain, glow, alpha tested, opacity
    // map, glass. The diffuse name breaks ties, a.tga before b.tga, and weighs less than the glow
    // flag: glow uses a.tga and still comes after plain with b.tga.
    struct Case {
        const CMaterial* a;
        const CMaterial* b;
        int sign;
    } cases[] = {
        {alphaTested.get(), withOpacity.get(), -1}, {plain.get(), alphaTested.get(), -1},
        {alphaTested.get(), glow.get(), 1},         {plain.get(), glow.get(), -1},
        {plain.get(), standard.get(), -1},          {plainA.get(), plain.get(), -1},
        {glass.get(), withOpacity.get(), 1},        {plain.get(), plain.get(), 0},
    };
    for (const Case& c : cases) {
        int r = CompareMaterials(c.a, c.b, nullptr, nullptr);
        EXPECT_EQ((r > 0) - (r < 0), c.sign)
            << CMaterial::DescribeShort(c.a) << " vs " << CMaterial::DescribeShort(c.b);
        // The swapped call must give the opposite sign, or a sort using this comparison would have
        // no consistent order.
        int back = CompareMaterials(c.b, c.a, nullptr, nullptr);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
    // The second pair decides last.
    EXPECT_LT(CompareMaterials(plain.get(), plain.get(), plainA.get(), plain.get()), 0);
    // A material sorts after a null one in the second pair.
    EXPECT_GT(CompareMaterials(plain.get(), plain.get(), plain.get(), nullptr), 0);
}

TEST_F(MaterialTest, FillRenderState) {
    CMaterial m;
    uint8_t diffuse[4] = {255, 128, 0, 51};
    std::memcpy(m.diffuse, diffuse, 4);
    m.ambient[0] = 0;
    m.specular[1] = 255;
    m.specularLevel = 0.5f;
    m.glossiness = 0.2f;
    m.selfIllum[0] = 51; // S = 0.2 on red
    // This is a global setting, put back to 0 right after the call, so the second fill further
    // down runs without it.
    GetMaterialVars().MatEmissive = 0.5f;
    MaterialRenderState r;
    m.FillRenderState(&r);
    GetMaterialVars().MatEmissive = 0;
    // Bytes are scaled by 1/255, and self-illumination S takes its share from the diffuse colour:
    // red is 1 * (1 - 0.2) = 0.8. Emission is S plus MatEmissive times that result, 0.2 + 0.5 *
    // 0.8 = 0.6 for red and 0.5 * 128/255 for green, which has no S. Glossiness 0.2 becomes a
    // power of 0.2 * 255 = 51.
    struct Case {
        float got, want;
    } cases[] = {
        {r.diffuse[0], 0.8f},
        {r.diffuse[1], 128 / 255.0f},
        {r.diffuse[3], 0.2f},
        {r.ambient[0], 0},
        {r.ambient[1], 1},
        {r.ambient[3], 0},
        {r.specular[1], 0.5f},
        {r.specular[3], 1},
        {r.power, 51},
        {r.emissive[0], 0.2f + 0.8f * 0.5f},
        {r.emissive[1], 0.5f * 128 / 255.0f},
        {r.emissive[3], 1},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_NEAR(cases[i].got, cases[i].want, 1e-5) << i;
    m.SetTexture(MAT_SLOT_DIFFUSE, "x.tga"); // a texture supplies the colour
    m.FillRenderState(&r);
    // With a diffuse texture the colours count as white. Green rises from 128/255 to 1, and the
    // ambient red, set to 0 above, becomes 1 * (1 - 0.2) = 0.8.
    EXPECT_NEAR(r.diffuse[1], 1, 1e-6);
    EXPECT_NEAR(r.ambient[0], 0.8f, 1e-6);
}

TEST_F(MaterialTest, AnimatedMapsCountTheirFramesAndReadTxa) {
    for (int i = 0; i < 12; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "fx/fire.%03d.tga", i);
        WriteText(name, "frame");
    }
    CMapaMat map;
    // The number part in the name makes the map an animation, and loading counts the numbered
    // files, 000 to 011. Without a .txa file it plays at 25 frames a second and loops to frame 0.
    map.name = "fx/fire.000.tga";
    map.Load(nullptr, 0, 0);
    EXPECT_TRUE(map.animated);
    EXPECT_EQ(map.frameCount, 12);
    ASSERT_EQ(map.frames.size(), 12u);
    EXPECT_EQ(textures.Refs("fx/fire.011.tga"), 1);
    ASSERT_NE(map.animation, nullptr);
    EXPECT_EQ(map.animation->speed, 25);
    EXPECT_EQ(map.animation->loopFrame, 0);
    EXPECT_EQ(map.animation->state, FRAMEANIM_REPR);
    EXPECT_EQ(map.animation->frameCount, 12);
    EXPECT_EQ(map.current, &map.own);
    map.Unload();
    EXPECT_EQ(textures.Refs("fx/fire.011.tga"), 0);

    WriteText("fx/fire.000.txa", "[anim]\nfps = 10\nciclo = -1\nrandom = true\n");
    // Clears the state left by the first load, so that Load starts over and finds the .txa written
    // since. That file has the name of the first frame with another extension.
    map.state = 0;
    map.Load(nullptr, 0, 0);
    ASSERT_NE(map.animation, nullptr);
    EXPECT_EQ(map.animation->speed, 10);
    EXPECT_EQ(map.animation->loopFrame, -1);
    // With random = true the start frame is not fixed, so the test can check just its limit.
    EXPECT_LT(map.animation->frame, 12);
    map.Unload();

    // A loop frame beyond the strip stops on the last frame, a negative speed stands still.
    WriteText("fx/fire.000.txa", "[anim]\nfps = -5\nciclo = 12\n");
    map.state = 0;
    map.Load(nullptr, 0, 0);
    ASSERT_NE(map.animation, nullptr);
    EXPECT_EQ(map.animation->speed, 0);
    EXPECT_EQ(map.animation->loopFrame, -1);
    // A tenth of a frame is left, 4 ms at 25 frames a second, so even a small step would pass the
    // end. The frame must still stay within 0 to 11.
    map.animation->SetFrame(11.9f);
    map.animation->speed = 25;
    map.animation->Update();
    map.animation->Update();
    EXPECT_GE(map.animation->frame, 0);
    EXPECT_LE(map.animation->frame, 11);
}

TEST_F(MaterialTest, ResolveFallsBackToBmpAndReportsMissingFiles) {
    WriteText("lvl/bmp/wall.tga", "x");
    CMapaMat inBmp;
    inBmp.name = "lvl/wall.tga";
    // When the file is not where its name says, Resolve tries a bmp folder beside it.
    EXPECT_STREQ(inBmp.Resolve(true, nullptr, 0), "lvl/bmp/wall.tga");

    CMapaMat missing;
    missing.name = "lvl/none.tga";
    EXPECT_EQ(missing.Resolve(true, nullptr, 0), nullptr);
    EXPECT_EQ(missing.state, int(CMapaMat::STATE_NOT_FOUND));
    EXPECT_TRUE(Logged("WARN: Texture not found: 'lvl/none.tga'"));
    log.clear();
    missing.Load(nullptr, 0, 0); // skipped until resolved again
    EXPECT_TRUE(log.empty());

    CMapaMat climbing;
    climbing.name = "../outside.tga";
    EXPECT_EQ(climbing.Resolve(true, nullptr, 0), nullptr);

    // A redirect whose texture is missing stays not found, though the named file exists.
    WriteText("lvl/redirected.tga", "x");
    textures.compressedAnswer = -1;
    CMapaMat redirected;
    redirected.name = "lvl/redirected.tga";
    EXPECT_EQ(redirected.Resolve(true, nullptr, 0), nullptr);
    EXPECT_TRUE(Logged("WARN: Referred texture not found: 'lvl/redirected.tga'"));
    textures.compressedAnswer = 1;
    textures.compressedPath = "lvl/dds/redirected.dds";
    WriteText("lvl/dds/redirected.dds", "x");
    // The map was marked as not found above. Resolve looks again all the same, unlike Load, and
    // returns the path of the compressed file in place of the name.
    EXPECT_STREQ(redirected.Resolve(true, nullptr, 0), "lvl/dds/redirected.dds");
}

TEST_F(MaterialTest, PrepareLoadsMapsWithAlphaSourcesAndFlags) {
    WriteText("m/d.tga", "x");
    WriteText("m/o.tga", "x");
    WriteText("m/b.tga", "x");
    WriteText("m/s.tga", "x");
    CMaterial t;
    t.flags = MATF_NORMAL_MAP | 0x100000;
    t.SetTexture(MAT_SLOT_DIFFUSE, "m/d.tga");
    t.SetTexture(MAT_SLOT_OPACITY, "m/o.tga");
    t.SetTexture(MAT_SLOT_BUMP, "m/b.tga");
    t.SetTexture(MAT_SLOT_HEIGHT, "m/missing-h.tga");
    t.SetTexture(MAT_SLOT_SPECULAR, "m/s.tga");
    CMaterial* m = CreateMaterial(&t, false);
    // The opacity picture goes in as the alpha source of the diffuse texture, so there is one
    // texture under a key of both names. The fake manager answers -1 for a name it holds no
    // texture for.
    EXPECT_EQ(textures.Refs("m/d.tga", "m/o.tga"), 1);
    EXPECT_EQ(textures.Refs("m/o.tga"), -1); // never loaded by itself
    // Both textures carry the 0x100000 bit that is also set on the material; the bump map adds
    // 0x10000 and the specular map 0x20000. The key has no second name because the height file is
    // missing, which costs an INFO line and not the bump map.
    EXPECT_EQ(textures.textures[FakeTextureManager::Key("m/b.tga", nullptr)]->flags, 0x110100u);
    EXPECT_EQ(textures.textures[FakeTextureManager::Key("m/s.tga", nullptr)]->flags, 0x120100u);
    EXPECT_TRUE(Logged("INFO: Opacity map not found: 'm/missing-h.tga'"));
    EXPECT_TRUE(m->maps[MAT_SLOT_DIFFUSE]->hasAlpha);
    int w = 0, h = 0;
    EXPECT_TRUE(m->maps[MAT_SLOT_DIFFUSE]->GetSize(&w, &h));
    EXPECT_EQ(w, 64);

    // Deleting through the list frees textures whose count drops to 0 at once.
    GetGlobalMaterialList().Delete(m);
    // The three are the diffuse texture with its opacity, the bump map and the specular map.
    EXPECT_EQ(textures.deleted.size(), 3u);
}

TEST_F(MaterialTest, ListsReleaseUnusedAndDump) {
    CMaterial t;
    t.SetName("keep me");
    t.keep = 1;
    CreateMaterial(&t, false);
    t.keep = 0;
    t.SetName("held");
    CMaterial* held = CreateMaterial(&t, false);
    ++held->refCount;
    t.SetName("free");
    CreateMaterial(&t, false);
    t.poolKey = 0;
    t.SetName("other key");
    CreateMaterial(&t, false);
    // This goes through the materials with poolKey 1 and drops those that are neither marked keep
    // nor referenced beyond the count of 1 they are created with. "free" goes, "held" stays with
    // its count of 2, and "other key" stays because its key is 0.
    GetGlobalMaterialList().ReleaseUnused(1);
    EXPECT_EQ(GetGlobalMaterialList().Count(false), 3);
    log.clear();
    GetGlobalMaterialList().Dump();
    // A heading, one line for each of the three materials, and the total.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "Material list:\n");
    EXPECT_EQ(log[1].substr(0, 12), " keep me    ");
    EXPECT_NE(log[1].find("  0000  .......  "), std::string::npos) << log[1];
    EXPECT_EQ(log[4], "3 materials\n");
    // Gives back the extra reference taken above, which leaves the count as CreateMaterial set it.
    --held->refCount;
}

TEST_F(MaterialTest, TextureTemplatesAndSearchFolders) {
    ClearTextureTemplates();
    AddTextureTemplate("png");
    AddTextureTemplate("<D<N_&x.<E");
    for (int i = 0; i < 12; ++i)
        AddTextureTemplate("tga");
    EXPECT_EQ(GetTextureTemplateCount(), 10);
    // A bare extension is expanded to a full template. In a written-out one each < becomes &, and
    // a literal & is doubled so that it is not taken for a placeholder.
    EXPECT_STREQ(GetTextureTemplate(0), "&u&d&n.png");
    EXPECT_STREQ(GetTextureTemplate(1), "&D&N_&&x.&E");
    ClearTextureTemplates();
    EXPECT_EQ(GetTextureTemplateCount(), 0);
    ClearTextureSearchDirs();
    AddTextureSearchDir("textures/");
    EXPECT_EQ(GetTextureSearchDirCount(), 1);
    ClearTextureSearchDirs();
}

} // namespace

#include "Engine3d/Util/ImageRGBA.h"

namespace {

TEST_F(MaterialTest, CopyImageToTextureClipsAndPacks) {
    UseRecordingDevice();
    CImageRGBA image;
    ASSERT_TRUE(image.Resize(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = image.GetPixels() + (y * 4 + x) * 4;
            p[0] = uint8_t(x * 60);
            p[1] = uint8_t(y * 60);
            p[2] = 255;
            p[3] = 77;
        }
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_DXT1}) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        CMapaMat map;
        map.own.device = texture;
        map.current = &map.own;
        // The target starts at column 6 of 8, so two of the three columns fit, while all three
        // rows do. A negative target position is refused and not clipped, and so is the
        // block-compressed DXT1 format.
        bool copied = CopyImageToTexture(&map, 6, 1, &image, 1, 0, 3, 3); // clipped to 2 x 3
        EXPECT_EQ(copied, format != D3DFMT_DXT1);
        EXPECT_FALSE(CopyImageToTexture(&map, -1, 0, &image, 0, 0, 2, 2));
        if (copied) {
            D3DLOCKED_RECT lr;
            ASSERT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
            // Rows are found through Pitch, since a locked row may be longer than its pixels.
            // Target row 2 holds image row 1, because the copy starts at target row 1 and image
            // row 0.
            const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + 2 * lr.Pitch;
            if (format == D3DFMT_A8R8G8B8) {
                uint32_t p;
                std::memcpy(&p, row + 7 * 4, 4); // image (2, 1)
                EXPECT_EQ(p, 0x00783CFFu);       // alpha 0, red 120, green 60, blue 255
            } else {
                uint16_t p;
                std::memcpy(&p, row + 6 * 2, 2); // image (1, 1)
                // Red and green 60 shrink to 7 and 15 and blue 255 to 31, which packs to 0x39FF.
                EXPECT_EQ(p, uint16_t((60 >> 3) << 11 | (60 >> 2) << 5 | 31));
            }
            texture->UnlockRect(0);
        }
        map.own.device = nullptr; // not the map's to release
        texture->Release();
    }
}

// The animators read a clock the test moves and the engine frame counter.
uint32_t g_animClockMs = 0;
uint32_t AnimClock() {
    return g_animClockMs;
}
struct AnimClockScope {
    AnimClockScope() {
        g_animClockMs = 1000;
        GlobalFrameCounter() = 1;
        SetFrameAnimClock(AnimClock);
    }
    ~AnimClockScope() { SetFrameAnimClock(nullptr); }
    // One engine frame of ms milliseconds.
    void Step(uint32_t ms) {
        // Both values move together because an animator steps once per engine frame: moving the
        // clock alone does not change its frame.
        g_animClockMs += ms;
        ++GlobalFrameCounter();
    }
};

// At 25 frames a second one frame lasts 40 ms, the unit behind the step sizes in the tests below.
// A loop of -1 plays the strip once.
CTextureFrameAnim MakeAnim(int count, int loop) {
    CTextureFrameAnim a;
    a.frameCount = count;
    a.SetSpeedAndLoop(25.0f, loop);
    a.Start();
    return a;
}

TEST_F(MaterialTest, FrameAnimatorPlaysStopsAndLoops) {
    AnimClockScope clock;
    CTextureFrameAnim fresh;
    EXPECT_STREQ(GetFrameAnimStateName(fresh.state), "FIN");
    EXPECT_EQ(GetFrameAnimStateName(4), nullptr);

    CTextureFrameAnim once = MakeAnim(10, -1);
    for (int i = 0; i < 10; ++i) {
        clock.Step(20);
        once.GetFrame();
    }
    EXPECT_EQ(once.GetFrame(), 5); // 0.2 s at 25 frames a second
    for (int i = 0; i < 20; ++i) {
        clock.Step(20);
        once.GetFrame();
    }
    EXPECT_EQ(once.frame, 9);
    // Another 0.4 s would take the position to 15. It is held just below the count of 10 instead,
    // so that cutting off the fraction still gives the last frame, 9.
    EXPECT_FLOAT_EQ(once.position, 9.9999f);
    EXPECT_STREQ(GetFrameAnimStateName(once.state), "FIN");

    // Past the last frame a loop continues at the loop frame plus the overshoot.
    CTextureFrameAnim looped = MakeAnim(10, 4);
    // One frame on from 9.5 is 10.5, which is 0.5 past the end of 10 frames, so the position
    // becomes 4 + 0.5.
    looped.SetFrame(9.5f);
    clock.Step(40); // one more frame
    EXPECT_EQ(looped.GetFrame(), 4);
    EXPECT_NEAR(looped.position, 4.5f, 1e-4f);
    EXPECT_EQ(looped.state, FRAMEANIM_REPR);

    // A copy takes speed, count and loop, finished until started.
    CTextureFrameAnim copy(&looped);
    EXPECT_EQ(copy.frameCount, 10);
    EXPECT_EQ(copy.loopFrame, 4);
    EXPECT_EQ(copy.state, FRAMEANIM_FIN);
}

TEST_F(MaterialTest, FrameAnimatorStepsOncePerFrameCappedAndKeepsAPausedFrame) {
    AnimClockScope clock;
    CTextureFrameAnim hitch = MakeAnim(100, -1);
    clock.Step(2000); // a 2 s hitch counts as 0.1 s
    // 0.1 s at 25 frames a second is 2.5 frames, cut to 2; the full 2 s would have given 50.
    EXPECT_EQ(hitch.GetFrame(), 2);
    EXPECT_FLOAT_EQ(hitch.lastStep, 0.1f);

    CTextureFrameAnim asked = MakeAnim(100, -1);
    clock.Step(40);
    asked.GetFrame();
    // The 80 ms would be worth two more frames, but the frame counter stands still, so both calls
    // below return the same frame.
    g_animClockMs += 80; // same engine frame: no further step
    EXPECT_EQ(asked.GetFrame(), 1);
    EXPECT_EQ(asked.GetFrame(), 1);

    CTextureFrameAnim paused = MakeAnim(10, 0);
    paused.Pause();
    // A paused animator still accepts a frame set by hand, and 5 s of running clock must not move
    // it from there.
    paused.SetFrame(3);
    for (int i = 0; i < 50; ++i)
        clock.Step(100);
    EXPECT_EQ(paused.GetFrame(), 3);
}

} // namespace
