-- The level's HUD on layer 0. At level start only what play calls for: the
-- player's life bar and stamina, the talk line that shows what is spoken,
-- and the level's opening. The showcase (Hud.Showcase, started by the
-- console line "SampleShowcase = 1") adds every other item: sprite items
-- from the HUD sheet placed at anchors that this module lays out, a sheet
-- sprite drawn every frame by an item's OnRender, a timed fade-out, the text
-- items, the boss bar and gauges, sparks, the pad, a menu page and its
-- widgets, the mission badge, a modal message, pad prompts, pictures, the
-- menu over the game and the credits.
local SHEET = "2D/HUD/HUD.alpha.tga"
local ITEMS = {"HudBadge", "HudRing", "HudEmblemHost"}

-- Lays an anchor out and answers where it now is on the virtual screen.
local function place(name, alignX, alignY, x, y)
    local pos = Scorer.GetScorerPos(name)
    if pos == nil then
        return nil
    end
    pos.AlignX = alignX
    pos.AlignY = alignY
    pos.LocalPos = V3D(x, y, 0)
    return pos.Pos
end

-- A sprite item showing one frame of the sheet at a point.
local function sheetItem(name, frame, at)
    if Scorer.NewItem(0, name, "Sprite", 1) == nil then
        return false
    end
    Scorer.Set(0, name, "IsMultiSprite", 1)
    Scorer.Set(0, name, "File", SHEET)
    Scorer.Set(0, name, "SpriteIndex", frame)
    Scorer.Set(0, name, "X", at.x)
    Scorer.Set(0, name, "Y", at.y)
    return true
end

-- OnRender of the emblem's host item: the sheet sprite drawn at its anchor.
function Hud.DrawEmblem(layer, name, step)
    local pos = Scorer.GetScorerPos("BuyComboIcon")
    if pos ~= nil then
        Scorer.RenderSprite(layer, pos.Pos, "HudEmblem", 7)
    end
end

function Hud.FadeRing()
    Scorer.Set(0, "HudRing", "FadeOut", 2)
    print("HUD: ring fading out")
end

-- A text item of layer 0 at a point; false when it could not be made.
local function textItem(name, kind, x, y)
    if Scorer.NewItem(0, name, kind, 1) == nil then
        return false
    end
    Scorer.Set(0, name, "X", x)
    Scorer.Set(0, name, "Y", y)
    return true
end

-- The text items: a title, the player's name field (edited on the
-- on-screen keyboard when accepted), the focused item's hint, the system
-- message, the label and the talk line that shows subtitles.
local function textItems()
    if textItem("HudTitle", "Text", 320, 24) then
        Scorer.Set(0, "HudTitle", "Font", "Horatio")
        Scorer.Set(0, "HudTitle", "Effect", "Outline")
        Scorer.Set(0, "HudTitle", "Text", "The Crypt")
        Scorer.Set(0, "HudTitle", "CentralText", 1)
    end
    if textItem("HudName", "Text", 260, 60) then
        Scorer.Set(0, "HudName", "Font", "Horatio")
        Scorer.Set(0, "HudName", "MaxInput", 12)
        Scorer.Set(0, "HudName", "CenterEdit", 1)
        Scorer.Set(0, "HudName", "EditHint", "Type the name of the player")
        Scorer.Set(0, "HudName", "Hint", "Accept to change the name")
        Scorer.Set(0, "HudName", "Text", "Kestrel")
        Scorer.Set(0, "HudName", "OnAccept", "!EditText")
    end
    textItem("HudHint", "Hint", 320, 450)
    textItem("HudMsg", "Msg", 320, 120)
    textItem("HudLabel", "Label", 40, 440)
    if Scorer.GetItem(0, "HudTalk") == nil then
        textItem("HudTalk", "Talk", 320, 400)
    end
    print("HUD: text items ready " .. tostring(Scorer.Get(0, "HudTitle", "Text")))
end

-- The boss bar's damage handler: the fractions of the boss's life before
-- and after the change.
-- Experience for the life bar: at once, or flying from a world point.
function Hud.GiveExperience(amount, from)
    local bar = Scorer.GetItem(0, "HudLifeBar")
    if bar == nil then
        return
    end
    local p = from or V3D(0, 0, 0)
    bar.ShowExperienceMovement = from ~= nil and 1 or 0
    bar:AddEnemyExperience(amount, p.x, p.y, p.z)
    print("HUD: experience " .. amount)
end

function Hud.BossHit(before, after)
    print(string.format("HUD: boss hit %.2f -> %.2f", before, after))
    local guard = Game.GetEntity("Guard")
    if guard ~= nil and after < before then
        Hud.GiveExperience(10, guard.Pos)
    end
end

-- An anchor placed as an offset from the life panel's frame (no alignment).
local function offset(name, x, y)
    return place(name, "none", "none", x, y)
end

-- The player's life bar at the bottom left, the magic bars beside it and
-- the boss bar's frame at the bottom right, and the stamina meter.
local function lifeBar()
    place("LifeFrame", "left", "down", 8, -60)
    offset("LifeBarMask", 20, 4)
    offset("LifeShining", 0, 0)
    offset("LifeBarHide", 20, 2)
    offset("LifeHead", -4, -14)
    offset("WeaponsGrayCircle", 0, 18)
    place("LightMagicFrame", "left", "down", 160, -150)
    offset("LightMagicBarMask", 4, 4)
    offset("LightMagicBarHide", 0, 0)
    offset("LightMagicShining", -3, -6)
    offset("LightMagicHead", -3, -10)
    place("DarkMagicFrame", "left", "down", 180, -150)
    offset("DarkMagicBarMask", 4, 4)
    offset("DarkMagicBarHide", 0, 0)
    offset("DarkMagicShining", -3, -6)
    offset("DarkMagicHead", -3, -10)
    place("BossLifeFrame", "right", "down", -200, -60)
    offset("BossLifeShining", 140, 0)
    if Scorer.NewItem(0, "HudLifeBar", "LifeBar", 1) == nil then
        print("HUD: no life bar")
        return
    end
    Scorer.Set(0, "HudLifeBar", "PlayerFinalLife", 150)
    Scorer.Set(0, "HudLifeBar", "PlayerFinalLightMagic", 6)
    Scorer.Set(0, "HudLifeBar", "PlayerFinalDarkMagic", 6)
    Scorer.Set(0, "HudLifeBar", "OnDamage", "Hud.BossHit")
    Game.Set("LifeBarColor", V4D(40, 200, 70, 255))
    Game.Set("LifeBarOverlayColor", V4D(20, 90, 30, 120))
    Game.Set("BossLifeBarColor", V4D(150, 40, 170, 255))
    Game.Set("BossLifeBarOverlayColor", V4D(80, 20, 90, 120))
    Game.Set("LightMagicColor", V4D(210, 210, 240, 255))
    Game.Set("DarkMagicColor", V4D(120, 60, 160, 255))
    print("HUD: life bar ready")
end

-- The focus meter shows the player's stamina; it stays out of sight until
-- the stamina has a level.
local function staminaMeter()
    if Scorer.GetItem(0, "HudFocus") == nil then
        Scorer.NewItem(0, "HudFocus", "Focus", 1)
    end
    return Scorer.GetItem(0, "HudFocus") ~= nil
end

-- The showcase's meter, its stamina set.
local function focusMeter()
    if Scorer.GetItem(0, "HudFocus") == nil and staminaMeter() then
        Game.Set("ScorerStaminaLevel", 60)
        print("HUD: focus meter on")
    end
end

-- In play Kestrel has neither magic nor a secondary weapon to count, so the
-- life bar draws no magic bars and no weapon panel (the showcase gives both).
local function playLifeBar()
    Game.Set("ScorerLightPowerMax", 0)
    Game.Set("ScorerLightPower", 0)
    Game.Set("ScorerDarkPowerMax", 0)
    Game.Set("ScorerDarkPower", 0)
    for n = 0, 3 do
        Game.Set("ScorerWeapon" .. n .. "Active", false)
    end
end

-- The showcase's life bar: the magic bars filled, the first guard standing
-- as the boss, the travel book glowing once at the top right, the weapon
-- panel, keys and gem, experience, gauges over the guards and the player,
-- and Kestrel's head.
local function lifeBarShowcase()
    if Scorer.GetItem(0, "HudLifeBar") == nil then
        return
    end
    Game.Set("ScorerLightPowerMax", 3)
    Game.Set("ScorerLightPower", 3)
    Game.Set("ScorerDarkPowerMax", 2)
    Game.Set("ScorerDarkPower", 2)
    -- The boss's maximum is its action class's life.
    local boss = Game.GetEntity("Guard")
    if boss ~= nil and boss.ActCtrl == "" then
        boss.ActCtrl = "Walker"
    end
    Game.Set("ScorerBossName", "Guard")
    Game.Set("ScorerTravelBook", 3)
    -- the weapon panel, a key row, a gem and the combo threshold
    Game.Set("ScorerWeaponId", 0)
    Game.Set("ScorerWeapon0Active", true)
    Game.Set("ScorerWeapon0", 3)
    Game.Set("ScorerTotalKeys", 3)
    Game.Set("ScorerKeys", 1)
    Game.Set("RedGemTaken", true)
    Game.Set("NextComboExperience", 50)
    Hud.GiveExperience(25, nil)
    -- gauges over the guards and the player
    for _, name in ipairs({ "Walker", "Kestrel" }) do
        local cls = Act.GetClass(name)
        if cls ~= nil then
            cls.bShowLifeBar = true
        end
    end
    local gauges = Scorer.NewItem(0, "HudEnemyStatus", "EnemyStatus", 1)
    if gauges ~= nil then
        gauges.bShowEnemies = 1
        gauges.bShowPlayer = 1
        print("HUD: enemy status on")
    end
    focusMeter()
    -- Kestrel's head in a box of its own at the top
    -- the model stands centred on its place, its top about 90 above it: the
    -- camera looks at 75 above it from 5.5 x 14 away, so the box shows the head
    Scorer.AddModel(0, "KestrelHead", "Models/Chars/Kestrel/Kestrel", "Models/Chars/Kestrel/Head", 1, 14, 75)
    if Scorer.NewItem(0, "HudHead", "Head", 1) ~= nil then
        Scorer.Set(0, "HudHead", "X", 270)
        Scorer.Set(0, "HudHead", "Y", 20)
        Scorer.Set(0, "HudHead", "VW", 100)
        Scorer.Set(0, "HudHead", "VH", 100)
        Scorer.Set(0, "HudHead", "HeadModel", "KestrelHead")
        Scorer.Set(0, "HudHead", "HeadAnimIndex", 0)
        print("HUD: head " .. tostring(Scorer.Get(0, "HudHead", "HeadAnimIndex")))
    end
end

-- The sparks' last particle reports the end of its step.
function Hud.SparksDone(particle)
    print("HUD: sparks done")
end

-- A burst of sparks from the torch: twelve particles fly up and out from one
-- point; the last one, appended with the longest life, reports the end.
local function sparks(x, y)
    local item = Scorer.NewItem(0, "HudSparks", "Particle", 1)
    if item == nil then
        return
    end
    item:AddSprite("spark", "2D/HUD/Sparks.alpha.tga", "AddAlpha", false, true)
    local last = nil
    for i = 0, 11 do
        local p = item:AddParticle("spark", 0.8 + 0.05 * i, true)
        p:SetIdx(1 + i % 2)
        local a = math.rad(200 + i * 12)
        p.oFrom.Pos = V3D(x, y, 0)
        p.oTo.Pos = V3D(x + math.cos(a) * 50, y + math.sin(a) * 60, 0)
        p.oTo.Rot = 180
        p.Func = "s"
        last = p
    end
    last.OnEndStep = "Hud.SparksDone"
    print("HUD: sparks launched")
end

-- The pad picture at the bottom, shown in the "Walk" set while ShowScorerPad is on.
local function padPicture()
    if Scorer.NewItem(0, "HudPad", "Pad", 1) == nil then
        return
    end
    Scorer.Set(0, "HudPad", "X", 320)
    Scorer.Set(0, "HudPad", "Y", 440)
    Scorer.Set(0, "HudPad", "W", 32)
    Scorer.Set(0, "HudPad", "H", 32)
    Game.Set("ShowScorerPad", true)
end

-- OnAccept of the menu page's entries.
function Hud.MenuAccept(layer, name)
    print("HUD menu: accepted " .. tostring(name))
    if name == "MenuCredits" then
        init.OpenCredits()
    end
end

function Hud.SpeechEnded()
    print("HUD: speech ended")
end

function Hud.CinemaOff()
    Scorer.SetCinema(0, 0, 0.5)
end

-- The menu widgets' sheet (tab tiles, button pieces, slider, bar, flame).
local WIDGETS = "2D/HUD/MenuWidgets.alpha.tga"

-- A small menu page on layer 0 inside a tab panel: four buttons linked up
-- and down with the volume slider, each with a hint and an accept function,
-- and a hidden pointer cursor, so the focus marker frames the focused entry,
-- the focused button pulses and the menu input steps through them.
function Hud.MenuPage()
    if Scorer.NewItem(0, "MenuTab", "Tab", 1) ~= nil then
        Scorer.Set(0, "MenuTab", "File", WIDGETS)
        Scorer.Set(0, "MenuTab", "TabSpriteIndex", 1)
        Scorer.Set(0, "MenuTab", "X", 436)
        Scorer.Set(0, "MenuTab", "Y", 150)
        Scorer.Set(0, "MenuTab", "SizeX", 196)
        Scorer.Set(0, "MenuTab", "SizeY", 208)
        Scorer.Set(0, "MenuTab", "TabInit", 1)
        Scorer.Set(0, "MenuTab", "TabEnd", 7)
        Scorer.Set(0, "MenuTab", "SizeTabQuad", 2)
        Scorer.Set(0, "MenuTab", "Type", 2)
    end
    local entries = {
        {"MenuResume", "Resume", "Back to the crypt"},
        {"MenuMap", "Map", "Look at the crypt's map"},
        {"MenuVolume", "Volume: 7", "Drag the slider below"},
        {"MenuVolumeSlider", nil, "Hold accept and move the pointer"},
        {"MenuCredits", "Credits", "Who made the crypt"},
        {"MenuQuit", "Quit", "Leave the crypt"},
    }
    for i, e in ipairs(entries) do
        local made
        if e[2] == nil then
            made = Hud.VolumeSlider(e[1], 470, 190 + 26 * (i - 1))
        else
            made = textItem(e[1], "Button", 520, 190 + 26 * (i - 1))
        end
        if made then
            if e[2] ~= nil then
                Scorer.Set(0, e[1], "File", WIDGETS)
                Scorer.Set(0, e[1], "SpriteIndex", 16)
                Scorer.Set(0, e[1], "FocusSpriteIndex", 25)
                Scorer.Set(0, e[1], "Highlight", 1)
                Scorer.Set(0, e[1], "TextAlign", "Left")
                Scorer.Set(0, e[1], "HighLightColorBlue", 80)
                Scorer.Set(0, e[1], "Text", e[2])
                Scorer.Set(0, e[1], "XAlignCenter", 534)
            end
            Scorer.Set(0, e[1], "Hint", e[3])
            Scorer.Set(0, e[1], "OnAccept", "Hud.MenuAccept")
            if i > 1 then
                Scorer.Set(0, e[1], "Up", entries[i - 1][1])
            end
            if i < #entries then
                Scorer.Set(0, e[1], "Down", entries[i + 1][1])
            end
        end
    end
    if Scorer.NewItem(0, "MenuCursor", "Sprite", 1) ~= nil then
        Scorer.Set(0, "MenuCursor", "Visible", 0)
        Scorer.SetCursor(0, "MenuCursor")
    end
    Scorer.SetMarkerSprite(0, "")
    Scorer.SetDefault(0, "MenuResume")
end

-- The volume slider of the menu page (0 to 10, at 7); false when not made.
function Hud.VolumeSlider(name, x, y)
    if Scorer.NewItem(0, name, "Slider", 1) == nil then
        return false
    end
    Scorer.Set(0, name, "File", WIDGETS)
    Scorer.Set(0, name, "BackSpriteIndex", 29)
    Scorer.Set(0, name, "SliderSpriteIndex", 30)
    Scorer.Set(0, name, "FocusSpriteIndex", 31)
    Scorer.Set(0, name, "X", x)
    Scorer.Set(0, name, "Y", y)
    Scorer.Set(0, name, "W", 128)
    Scorer.Set(0, name, "H", 16)
    Scorer.Set(0, name, "MaxValue", 10)
    Scorer.Set(0, name, "Value", 7)
    Scorer.Set(0, name, "OnChange", "Hud.VolumeChanged")
    return true
end

-- OnChange of the volume slider.
function Hud.VolumeChanged(layer, name)
    local v = Scorer.Get(layer, name, "Value")
    print(string.format("HUD: volume %.1f", v))
    Scorer.Set(layer, "MenuVolume", "Text", string.format("Volume: %d", math.floor(v + 0.5)))
end

function Hud.TorchOut()
    print("HUD: the torch is out")
end

-- The other widgets: a torch-oil bar that runs out within the first second,
-- an animated torch flame, a gradient title band, a typing line and a
-- scroller of help headings and paragraphs from the language file.
function Hud.MenuWidgets()
    if Scorer.NewItem(0, "HudOil", "Bar", 1) ~= nil then
        Scorer.Set(0, "HudOil", "IsMultiSprite", 1)
        Scorer.Set(0, "HudOil", "File", WIDGETS)
        Scorer.Set(0, "HudOil", "X", 40)
        Scorer.Set(0, "HudOil", "Y", 400)
        Scorer.Set(0, "HudOil", "MainBarIndex", 32)
        Scorer.Set(0, "HudOil", "BlackBarIndex", 33)
        Scorer.Set(0, "HudOil", "BackIndex", 34)
        Scorer.Set(0, "HudOil", "BlackAlpha", 255)
        Scorer.Set(0, "HudOil", "MaxValue", 10)
        Scorer.Set(0, "HudOil", "Value", 10)
        Scorer.Set(0, "HudOil", "AutoUpdateSpeedFactor", 20)
        Game.Set("OnFinishAutoUpdate", "Hud.TorchOut")
        Scorer.Set(0, "HudOil", "IsAutoUpdatable", 1)
    end
    if Scorer.NewItem(0, "HudFlame", "AnimSprite", 1) ~= nil then
        Scorer.Set(0, "HudFlame", "IsMultiSprite", 1)
        Scorer.Set(0, "HudFlame", "File", WIDGETS)
        Scorer.Set(0, "HudFlame", "X", 400)
        Scorer.Set(0, "HudFlame", "Y", 96)
        Scorer.Set(0, "HudFlame", "ScaleX", 2)
        Scorer.Set(0, "HudFlame", "ScaleY", 2)
        Scorer.Set(0, "HudFlame", "FirstAnimIndex", 35)
        Scorer.Set(0, "HudFlame", "LastAnimIndex", 38)
        Scorer.Set(0, "HudFlame", "TimeBetweenFrames", 0.08)
    end
    if Scorer.NewItem(0, "HudBand", "Gradient", 1) ~= nil then
        Scorer.Set(0, "HudBand", "X", 170)
        Scorer.Set(0, "HudBand", "Y", 4)
        Scorer.Set(0, "HudBand", "ScaleX", 37.5)
        Scorer.Set(0, "HudBand", "ScaleY", 2.5)
        local corners = {{120, 20, 20}, {20, 20, 120}, {20, 20, 120}, {120, 20, 20}}
        for i, c in ipairs(corners) do
            Scorer.Set(0, "HudBand", "ColorSelected", i - 1)
            Scorer.Set(0, "HudBand", "Red", c[1])
            Scorer.Set(0, "HudBand", "Green", c[2])
            Scorer.Set(0, "HudBand", "Blue", c[3])
            Scorer.Set(0, "HudBand", "Alpha", 160)
        end
    end
    if textItem("HudTyping", "TextTyping", 40, 100) then
        Scorer.Set(0, "HudTyping", "Font", "Horatio")
        Scorer.Set(0, "HudTyping", "Text", "The oil is running low...")
    end
    local help = Scorer.NewItem(0, "HudHelp", "TextScroller", 1)
    if help ~= nil then
        Scorer.Set(0, "HudHelp", "X", 40)
        Scorer.Set(0, "HudHelp", "Y", 150)
        help.BoldFont = "Horatio"
        help.IndentFont = "Horatio"
        help.LineSplitSize = 220
        help.LineStep = 16
        help.MaxLines = 6
        help.Text = "MenuHelp"
        print("HUD: help lines " .. tostring(help.NumLines))
    end
end

-- The level's opening: a fade in from black, cinema bars for the first
-- seconds, a pop-up naming the level and a short spoken line on the talk line.
local function opening()
    if Hud.opened then
        return
    end
    Hud.opened = true
    Scorer.Fade(0, Color(0, 0, 0, 255), Color(0, 0, 0, 0), 2)
    Scorer.SetCinema(0, 1, 0)
    Scorer.AddScheduledFunc(0, 1.5, "cinema", "Hud.CinemaOff")
    Scorer.PopUpMessage(0, 320, 150, "The Crypt\nThe lower halls", 2)
    if Scorer.GetItem(0, "HudTalk") == nil then
        textItem("HudTalk", "Talk", 320, 400)
    end
    Scorer.SetSpeechText("Down we go.", 0.8)
    Scorer.SetSpeechCallback("Hud.SpeechEnded")
end

-- The showcase's chat: two lines in a chat box.
local function chat()
    if Scorer.NewItem(0, "HudChat", "Chat", 1) ~= nil then
        Scorer.Set(0, "HudChat", "NumMsg", 4)
    end
    Scorer.AddChatMsg("Kestrel: the door is open", 255, 220, 160)
    Scorer.AddChatMsg("Aldric: mind the steps", 160, 200, 255)
end

-- A picture scene over the crypt (when Hud.picturesAt names its second): a
-- scene controller on the camera rig shows the blue picture at once, mixes
-- the orange one in over a second, then fades it out and ends the scene.
local PICTURES = {"2D/Scenes/CryptPicture1.alpha.tga", "2D/Scenes/CryptPicture2.alpha.tga"}
-- The width the pictures count as: 128 texels drawn 600 units wide.
local PICTURE_SIZE = 10240

function Hud.ScenePictures()
    if Act.CreateClass("SceneRig") ~= nil then
        Act.SetCls("ModelFilePath", "Models/Cameras/CameraRig/CameraRig.M3D")
        Act.CreateAction("Play")
        Act.SetAct("AnmFilePath", "Models/Cameras/CameraRig/Scene.M3D")
        Act.SetCls("DefAction", "Play")
    end
    local rig = Game.CreateEntity("PictureRig", "WithLife", V3D(-3000, 0, -3000))
    rig.ActCtrl = "SceneRig"
    local scene = Game.CreateSceneController("PictureRig")
    if scene == nil then
        print("HUD: no picture scene")
        return
    end
    Hud.pictureScene = scene
    Game.Set("HUDFullScreenPicPath", PICTURES[1])
    scene:ImageAppear("None", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PICTURE_SIZE)
    print("HUD: picture appears " .. tostring(Game.Get("HUDFullScreenPicActive")))
    Scorer.AddScheduledFunc(0, 1, "picture2", "Hud.MixPicture")
end

function Hud.MixPicture()
    Game.Set("HUDFullScreenAuxPicPath", PICTURES[1])
    Game.Set("HUDFullScreenPicPath", PICTURES[2])
    Hud.pictureScene:ImageMixAndAppear("FadeIn", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, PICTURE_SIZE)
    print("HUD: second picture mixing in")
    Scorer.AddScheduledFunc(0, 1.5, "picture3", "Hud.PictureShown")
end

function Hud.PictureShown()
    print("HUD: second picture shown " .. tostring(Game.Get("HUDFullScreenPicAppearActive")))
    Scorer.AddScheduledFunc(0, 1, "picture4", "Hud.PictureFades")
end

function Hud.PictureFades()
    Hud.pictureScene:ImageDisappear(0.5)
    Scorer.AddScheduledFunc(0, 1, "picture5", "Hud.EndPictures")
end

function Hud.EndPictures()
    Game.DeleteSceneController()
    Hud.pictureScene = nil
    print("HUD: pictures done")
end

-- The front-end menu over the crypt (when Hud.menuAt names its second): the
-- frame is captured as the menu fades in, and a render item on layer 0
-- shows that capture, its alpha following the menu's slide; the menu then
-- fades out again (unless Hud.menuHold).
local function backdropAlpha()
    local item = Scorer.GetItem(0, "HudBackdrop")
    return item ~= nil and math.floor(item.Color.a + 0.5) or -1
end

function Hud.OpenMenu()
    local menu = Game.GetMenu()
    if menu == nil then
        print("HUD: no menu over the game")
        return
    end
    if Scorer.NewItem(0, "HudBackdrop", "Render", 1) ~= nil then
        Scorer.Set(0, "HudBackdrop", "Unit", 1)
        Scorer.Set(0, "HudBackdrop", "ScaleX", 640)
        Scorer.Set(0, "HudBackdrop", "ScaleY", 480)
        Scorer.Set(0, "HudBackdrop", "PivotX", 0.5)
        Scorer.Set(0, "HudBackdrop", "PivotY", 0.5)
        Scorer.Set(0, "HudBackdrop", "ShaderFilterMask", Scorer.SPR2D_FILTER_DESATURATE)
        -- The menu frame clears its picture after the layer's first pass, so
        -- the backdrop is drawn in the second.
        Scorer.Set(0, "HudBackdrop", "Outside", 1)
    end
    menu:NeedRender()
    menu:DoFadeIn("Hud.MenuIn")
    print("HUD: menu over the game")
    Scorer.AddScheduledFunc(0, 0.3, "menuhalf", "Hud.MenuHalfIn")
end

function Hud.MenuHalfIn()
    print("HUD: menu sliding in, backdrop alpha " .. backdropAlpha())
end

function Hud.MenuIn()
    print("HUD: menu in, backdrop alpha " .. backdropAlpha())
    if Hud.menuHold then
        return
    end
    Game.GetMenu():DoFadeOut("Hud.MenuOut")
end

function Hud.MenuOut()
    print("HUD: menu out, backdrop alpha " .. backdropAlpha())
    local item = Scorer.GetItem(0, "HudBackdrop")
    if item ~= nil then
        item:Del()
    end
end

-- The mission badge at the left: the next mission's station from the save,
-- two states set at the start, blinking for a second, shown in full for
-- five.
local function missionBadge()
    if Scorer.NewItem(0, "Mission", "Mission", 1) == nil then
        return
    end
    Scorer.Set(0, "Mission", "IsMultiSprite", 1)
    Scorer.Set(0, "Mission", "File", SHEET)
    Scorer.Set(0, "Mission", "X", 40)
    Scorer.Set(0, "Mission", "Y", 150)
    Scorer.Set(0, "Mission", "BackIndex", 6)
    Scorer.Set(0, "Mission", "PrimaryIndex", 7)
    Scorer.Set(0, "Mission", "SecondaryIndex", 7)
    Scorer.Set(0, "Mission", "TextRed", 255)
    Scorer.Set(0, "Mission", "TextGreen", 230)
    Scorer.Set(0, "Mission", "TextBlue", 180)
    if Game.CreateSaveVar("Mission.Map", "Menu") == 0 then
        Game.SetSaveVar("Mission.Map", "Menu")
    end
    Scorer.Set(0, "Mission", "SolidTime", 5)
    Scorer.Set(0, "Mission", "Status0", 1)
    Scorer.Set(0, "Mission", "Status2", 1)
    Scorer.Set(0, "Mission", "BlinkTime", 1)
    print("HUD: mission badge set, last status " .. tostring(Scorer.Get(0, "Mission", "LastStatus")))
end

-- The modal message of the level's first minute; accepting it reports.
function Hud.ShowModal()
    local modal = Scorer.GetItem(0, "HudModal")
    if modal ~= nil then
        modal:ShowById("Modal_Crypt_Title", 2, Game.GetLangStr("Modal_Crypt_Body"))
        -- the message holds the controls until the player acknowledges it
        Hud.modalPrevSet = Input.GetActionSet()
        Input.SetActionSet("Menu")
        Input.Bind(0, "Menu", "Accept", "Hud.ModalAcceptPressed")
    end
end

-- The player's accept press: taken only once the held-back line is shown.
function Hud.ModalAcceptPressed(slot)
    local modal = Scorer.GetItem(0, "HudModal")
    if modal ~= nil and modal.TimeForAccept <= 0 then
        modal:Accept()
    end
end

function Hud.AcceptModal()
    local modal = Scorer.GetItem(0, "HudModal")
    if modal ~= nil then
        modal:Accept()
    end
end

function Hud.ModalShown()
    print("HUD: modal shown")
end

function Hud.ModalAccepted()
    Input.Bind(0, "Menu", "Accept", "")
    if Hud.modalPrevSet ~= nil and Hud.modalPrevSet ~= "" then
        Input.SetActionSet(Hud.modalPrevSet)
    end
    Hud.modalPrevSet = nil
    print("HUD: modal accepted")
end

-- When the message comes up, and when it is accepted for the player (nil:
-- by the player), in layer seconds.
Hud.modalAt = 60
Hud.acceptAt = nil
-- When the credits page opens over the level (nil: when the menu asks).
Hud.creditsAt = nil

-- The modal message item with its show and accept reports.
function Hud.ModalMessage()
    local modal = Scorer.NewItem(0, "HudModal", "ModalMsg", 1)
    if modal == nil then
        return
    end
    modal.OnShow = "Hud.ModalShown"
    modal.OnAccept = "Hud.ModalAccepted"
    Scorer.AddScheduledFunc(0, Hud.modalAt, "modal", "Hud.ShowModal")
    if Hud.acceptAt ~= nil then
        Scorer.AddScheduledFunc(0, Hud.acceptAt, "modalaccept", "Hud.AcceptModal")
    end
end

-- The tutorial's pad prompts: a stick and a line of text, drawn by the
-- script pad's handler while the tutorial flag is up.
Hud.tutorial = false
local promptReported = false

function Hud.DrawPadPrompts(item)
    if not Hud.tutorial then
        return
    end
    item:DrawStickUp(560, 380, 0)
    item:RenderText(560, 420, "Push the stick up: 100% forward", 0, 255)
    if not promptReported then
        promptReported = true
        print("HUD: pad prompt drawn")
    end
end

function Hud.EndTutorial()
    Hud.tutorial = false
end

local function padPrompts()
    local pad = Scorer.NewItem(0, "HudLuaPad", "LuaPad", 1)
    if pad == nil then
        return
    end
    pad.OnRender = "Hud.DrawPadPrompts"
    Hud.tutorial = true
    Scorer.AddScheduledFunc(0, 8, "tutorial", "Hud.EndTutorial")
end

-- Play's HUD, at level start (the showcase's when it is on).
function Hud.main()
    if SampleShowcase then
        Hud.Showcase()
        return
    end
    lifeBar()
    playLifeBar()
    staminaMeter()
    opening()
    print("HUD: play's items ready")
end

-- The showcase: every other item of the HUD over the level (once).
function Hud.Showcase()
    if Hud.showcased then
        return
    end
    Hud.showcased = true
    local badgeAt = place("LifeBack", "left", "up", 32, 32)
    local ringAt = place("TravelBook", "right", "up", -40, 40)
    place("BuyComboIcon", "right", "down", -40, -40)
    if badgeAt == nil or ringAt == nil then
        print("HUD: anchors missing")
        return
    end
    -- The badge: the checker frame, doubled, with a drop shadow and a blink.
    if sheetItem("HudBadge", 6, badgeAt) then
        Scorer.Set(0, "HudBadge", "ScaleX", 2)
        Scorer.Set(0, "HudBadge", "ScaleY", 2)
        Scorer.Set(0, "HudBadge", "ShadowScaleX", 2)
        Scorer.Set(0, "HudBadge", "ShadowScaleY", 2)
        Scorer.Set(0, "HudBadge", "ShadowX", 4)
        Scorer.Set(0, "HudBadge", "ShadowY", 4)
        Scorer.Set(0, "HudBadge", "ShadowZ", 160)
        Scorer.Set(0, "HudBadge", "BlinkFactorizer", "os")
    end
    -- The ring glows through the native OnRender.
    if sheetItem("HudRing", 7, ringAt) then
        Scorer.Set(0, "HudRing", "OnRender", "!ScorerSpriteGlow")
    end
    Scorer.AddSprite(0, "HudEmblem", SHEET, "Blend", false, true)
    if Scorer.NewItem(0, "HudEmblemHost", "Sprite", 1) ~= nil then
        Scorer.Set(0, "HudEmblemHost", "SkipRender", 1)
        Scorer.Set(0, "HudEmblemHost", "OnRender", "Hud.DrawEmblem")
    end
    Scorer.AddScheduledFunc(0, 3, "hudfade", "Hud.FadeRing")
    textItems()
    if Scorer.GetItem(0, "HudLifeBar") == nil then
        lifeBar()
    end
    lifeBarShowcase()
    sparks(560, 300)
    padPicture()
    Hud.MenuPage()
    Hud.MenuWidgets()
    opening()
    chat()
    missionBadge()
    Hud.ModalMessage()
    padPrompts()
    if Hud.picturesAt ~= nil then
        Scorer.AddScheduledFunc(0, Hud.picturesAt, "pictures", "Hud.ScenePictures")
    end
    if Hud.menuAt ~= nil then
        Scorer.AddScheduledFunc(0, Hud.menuAt, "menu", "Hud.OpenMenu")
    end
    if Hud.creditsAt ~= nil then
        Scorer.AddScheduledFunc(0, Hud.creditsAt, "credits", "init.OpenCredits")
    end
    local found = 0
    for _, name in ipairs(ITEMS) do
        if Scorer.GetItem(0, name) ~= nil then
            found = found + 1
        end
    end
    print("HUD: layer 0 built, " .. found .. " items")
end
