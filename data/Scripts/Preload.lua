-- Preload module: runs once at start-up, before the first level, while the
-- loading screen shows. Its main() readies what every level shares.
local shared = { "fonts", "menu book", "player" }

-- The walker's action class: model, settings and actions. Levels build the
-- same class and load the events saved here.
function Preload.BuildWalkerClass()
    local cls = Act.CreateClass("Walker")
    if cls == nil then
        return nil
    end
    Act.SetCls("ModelFilePath", "Models/Chars/Walker/Walker.M3D")
    Act.SetCls("Life", 120)
    Act.SetCls("Radius", 35)
    Act.SetCls("HiCapsule", 160)
    Act.SetCls("Mass", 80)
    Act.SetCls("UserSlotFPS", 30)
    Act.SetCls("TurnAngLimit", 60)
    Act.SetCls("Size", "average")
    local actions = {
        { "Relax", "Models/Chars/Walker/Idle.M3D", 1 },
        { "Walk", "Models/Chars/Walker/Walk.M3D", 1 },
        { "Run", "Models/Chars/Walker/Walk.M3D", 1 },
    }
    for _, a in ipairs(actions) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", a[2])
        Act.SetAct("isLoop", a[3])
        Act.SetAct("Chanel", 0)
    end
    Act.GetAction("Run")
    Act.SetAct("MaxSpeed", 2)
    Act.SetAct("MinSpeed", 1.5)
    Act.SetCls("DefAction", "Relax")
    return cls
end

-- Step and sound events and a track, saved as the class's persistent data.
local function saveWalkerEvents(cls)
    cls.AddSoundRes = "Sounds/Chars/Walker/Step.wav"
    cls.AddSoundRes = "Sounds/Chars/Walker/Breath.wav"
    local walk = cls:GetAct("Walk")
    local run = cls:GetAct("Run")
    local events = { walk:StepEvent(6, 1, 0), walk:StepEvent(18, 2, 0), run:StepEvent(4, 1, 0.2),
                     walk:ActSound(12, "Breath", 0.6) }
    for i = 1, 4 do
        -- a frame outside the animation makes no event
        if events[i] ~= nil then
            events[i].bPersistent = true
        end
    end
    local speed = run.oTracks:Add("AnimSpeed")
    speed.n = 2
    speed["1"].Init, speed["1"].End, speed["2"].End = 0, 12, 24
    speed["1"].Info, speed["2"].Info = "1.0", "1.2"
    speed.bPersistent = true
    local stream = Game.GetSingleTable()
    stream.TargetFile = "Scripts/Walker.act"
    stream:OpenFileOut()
    cls:SavePersistentEvents()
    stream:CloseFileOut()
    print("Preload: action class Walker saved (Relax, Walk, Run)")
end

-- The witch and her children: flying classes with every action their AIs
-- play, and the frame events a fight level answers (its "Witch" and
-- "WitchChild" modules pass them on to the AIs). The events are saved beside
-- the scripts as the walker's are; a level builds the same classes and loads them.
local flyers = {
    Witch = {
        -- she hovers where her attacks hold her, and flies as fast as she steers
        life = 1000, radius = 60, hovers = true, flySpeed = 3000,
        actions = { "Relax", "Fly", "FlyInitLeft", "FlyInitRight", "AttackCrow", "ScreamInit", "Scream", "ThrowEgg",
                    "CrazyInit", "Crazy", "CrazyEnd", "Stunned", "StunnedHit", "HitDeath" },
        -- her next throw starts 1.7 s in, past both egg events: they fire on that jump too
        events = { { "AttackCrow", 0.5, "LaunchCrows", "Witch.LaunchCrows" },
                   { "ScreamInit", 0.95, "AfterWitchAttack", "Witch.AfterWitchAttack" },
                   { "ThrowEgg", 0.5, "Egg", "Witch.ThrowEgg", true },
                   { "ThrowEgg", 0.95, "AfterHit", "Witch.AfterHit", true } },
    },
    WitchChild = {
        life = 100, radius = 30,
        actions = { "Relax", "Fly", "Walk", "Charge", "Attack", "Attack0", "Attack1", "AttackWing", "AttackWing0",
                    "AttackWing1", "Kamikaze", "Breath", "AttackAir", "DodgeBack", "DodgeLeft", "DodgeRight",
                    "CoverInit", "CoverCover", "CoverEnd", "Crazy", "CrazyEnd", "HitSoftFront", "HitMedFront",
                    "HitHardFront", "HitDeath" },
        events = { { "Charge", 0.95, "AfterCharge", "WitchChild.AfterCharge" },
                   { "AttackWing", 0.95, "AfterSpecialAttack", "WitchChild.AfterSpecialAttack" },
                   { "AttackWing0", 0.95, "AfterSpecialAttack", "WitchChild.AfterSpecialAttack" },
                   { "AttackWing1", 0.95, "AfterSpecialAttack", "WitchChild.AfterSpecialAttack" } },
    },
}

function Preload.BuildFlyerClass(name)
    local flyer = flyers[name]
    local cls = flyer and Act.CreateClass(name)
    if cls == nil then
        return nil
    end
    local path = "Models/Chars/" .. name .. "/"
    Act.SetCls("ModelFilePath", path .. name .. ".M3D")
    Act.SetCls("Life", flyer.life)
    Act.SetCls("Radius", flyer.radius)
    Act.SetCls("CanFly", 1)
    if flyer.hovers then
        Act.SetCls("FlyFallAccel", 0)
    end
    if flyer.flySpeed ~= nil then
        Act.SetCls("FlySpeed", flyer.flySpeed)
    end
    for _, a in ipairs(flyer.actions) do
        Act.CreateAction(a)
        Act.SetAct("AnmFilePath", path .. a .. ".M3D")
        Act.SetAct("Chanel", 0)
        Act.SetAct("isLoop", (a == "Relax" or a == "Fly" or a == "Scream" or a == "Crazy" or a == "Stunned"
            or a == "CoverCover") and 1 or 0)
    end
    Act.SetCls("DefAction", "Relax")
    return cls
end

local function saveFlyerEvents(name, cls)
    for _, e in ipairs(flyers[name].events) do
        local event = cls:GetAct(e[1]):NewEvent(e[2])
        if event ~= nil then
            event.Name = e[3]
            event.Func = e[4]
            event.bPersistent = true
            if e[5] then
                event.bDiscardable = false
            end
        end
    end
    local stream = Game.GetSingleTable()
    stream.TargetFile = "Scripts/" .. name .. ".act"
    stream:OpenFileOut()
    cls:SavePersistentEvents()
    stream:CloseFileOut()
    print(string.format("Preload: action class %s saved (%d actions, %d events)", name, #flyers[name].actions,
        #flyers[name].events))
end

-- The arena's fighter classes ("Warg", "SwordMaster" and the kinds fought
-- there), from the arena's table of fighters, so a class that cannot be
-- built shows at start-up.
local function buildFighterClasses()
    Game.PreloadLibrary("Levels/Arena/Scripts/Fighters.lua", "ArenaFighters", true)
    if ArenaFighters.BuildClasses == nil then
        return
    end
    local built = ArenaFighters.BuildClasses()
    print("Preload: action classes " .. table.concat(built, ", ") .. " built")
end

function Preload.main()
    local walker = Preload.BuildWalkerClass()
    if walker ~= nil then
        saveWalkerEvents(walker)
    end
    for _, name in ipairs({ "Witch", "WitchChild" }) do
        local cls = Preload.BuildFlyerClass(name)
        if cls ~= nil then
            saveFlyerEvents(name, cls)
        end
    end
    buildFighterClasses()
    -- The menu book's candle outlives every level, as the book does: loaded
    -- here its scene is kept when a level's scenes are released.
    local book = Game.GetMenu()
    if book ~= nil then
        book:CreateLight(0, "Candle")
    end
    -- Effect pools made here outlive every level: two global light ramps and
    -- the crypt's sky tint layer.
    FX.InitEffect("EFFECT_GLOBALLIGHT", 2)
    FX.InitEffect("EFFECT_SKYTINT\183Crypt", 1, "FX/Sky/SkyTint.ps.xml")
    -- The combat effects: chips where bolts strike stone, the dust each
    -- footstep raises (the pool the surfaces name for their steps), the bolt
    -- marks' decal system, blood, tracers, the thrown guide and embers on
    -- a fallen body's parts.
    FX.InitEffect("EFFECT_IMPACT\183STONE", 4, "FX/Crypt/StoneHit.ps.xml#")
    FX.InitEffect("EFFECT_IMPACT\183StepDust", 4, "FX/Crypt/StepDust.ps.xml#")
    FX.InitEffect("EFFECT_DECALSYSTEM", 1)
    FX.InitEffect("EFFECT_BLOOD\183Red", 2, "FX/Crypt/BloodA.ps.xml#FX/Crypt/BloodB.ps.xml")
    FX.InitEffect("EFFECT_BULLETTRACER", 4, "FX/Crypt/Tracer.ps.xml")
    FX.InitEffect("EFFECT_SHAPEDGUIDE", 1, "FX/Crypt/Guide.ps.xml")
    FX.InitEffect("EFFECT_RAGDOLL\183Embers", 1, "FX/Embers/Embers.ps.xml")
    -- Kestrel's whip: its chain of "A" links, the ribbon behind it and the
    -- spark at its tip; his bolts' trails and the thrown grenade's.
    FX.InitEffect("EFFECT_WHIP", 1, "A")
    FX.InitEffect("EFFECT_SPLINETRAIL\183Whip", 1, "FX/Crypt/WhipTrail.ps.xml")
    FX.InitEffect("EFFECT_WHIPIMPACT\183Spark", 2, "FX/Sparks/Sparks.ps.xml")
    FX.InitEffect("EFFECT_MISSILETRAIL\183Bolt", 3, "FX/Crypt/BoltHead.ps.xml#FX/Crypt/BoltSmoke.ps.xml")
    FX.InitEffect("EFFECT_GRENADETRAIL", 1)
    -- The final boss's rings of either colour (five at most at a time).
    FX.InitEffect("EFFECT_ARCHFIEND_RING\183RED", 5, "FX/Archfiend/Ring.ps.xml")
    FX.InitEffect("EFFECT_ARCHFIEND_RING\183BLUE", 5, "FX/Archfiend/RingBlue.ps.xml")
    -- The line and body effects: the chapel's ray, the altar's veins and
    -- blood puzzle, the grenade's explosion, blood at a fallen body's neck
    -- and behind a fast node, Kestrel's wings and the thread from his arm.
    FX.InitEffect("EFFECT_RAY", 1, "FX/Crypt/Ray.ps.xml")
    FX.InitEffect("EFFECT_VEINS", 1, "FX/Crypt/Veins.ps.xml")
    FX.InitEffect("EFFECT_EXPLOSION", 1)
    FX.InitEffect("EFFECT_BLOODPUDDLE", 1)
    FX.InitEffect("EFFECT_INERTIA", 1)
    FX.InitEffect("EFFECT_WINGS", 1)
    FX.InitEffect("EFFECT_DYNAMICTHREAD", 1, "FX/Crypt/Thread.ps.xml")
    FX.InitEffect("EFFECT_BLOOD_PUZZLE", 1, "FX/Crypt/BloodDrop.ps.xml")
    Preload.ready = table.concat(shared, ", ")
    print(string.format("Preload.main: shared resources ready (%s)", Preload.ready))
end
