-- The crypt's friends: the villager, Mirela, the fairies and Tarrin.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local dummyAt = CryptScenes.dummyAt

-- The crypt's friends: a villager ("Villager", behaviour "Villager01") is
-- made beside Kestrel at "DM_Start" and follows him; once the lycanthrope's
-- attacks are let go its own AI picks it as target and attacks it. Every
-- second the script logs what it does, and each attack as it starts. After
-- the lycanthrope dies Kestrel sends out a fairy: with no enemy left it
-- wanders and flies home.
Fairy = Fairy or {}
function Fairy.OnSwitchToNormal(name)
    print("Fairy: " .. name .. " in normal mode")
end
function Fairy.OnSwitchToLightMagic(name)
    print("Fairy: " .. name .. " in light magic")
end
function Fairy.OnStartFairyAttack(name)
    print("Fairy: " .. name .. " enthrals")
end
function Fairy.OnEndFairyAttack(name)
    print(string.format("Fairy: %s goes home", name))
end
function Fairy.PerformDamage(name, target)
    print("Fairy: " .. name .. " strikes " .. target)
end
function Fairy.OnFairyDelete(name)
    print("Fairy: " .. name .. " is gone")
end
function Fairy.PlayScreamSound(name, index)
    print("Fairy: " .. name .. " screams")
end
function Fairy.FXFrightened(name)
    print("Fairy: " .. name .. " is frightened")
end

-- The walking people's gaits for a class being made: forward, back and to
-- either side (left is +x of the walker's own frame).
local function addWalkerGaits(cls, path)
    for _, a in ipairs({ { "Walk", 0, -200 }, { "Run", 0, -400 }, { "Back", 0, 150 }, { "StrLeft", 150, 0 },
                         { "StrRight", -150, 0 } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. "Walk.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(a[1])
        act.InitVel = V3D(a[2], 0, a[3])
        act.EndVel = V3D(a[2], 0, a[3])
    end
end

local function loadVillagerClass()
    local cls = Act.CreateClass("Villager")
    if cls == nil then
        return
    end
    local path = "Models/Chars/Folk/"
    Act.SetCls("ModelFilePath", path .. "Folk.M3D")
    Act.SetCls("Life", 100)
    addWalkerGaits(cls, path)
    for _, name in ipairs({ "Relax", "HitSoftFront", "HitMedFront", "HitHardFront", "HitSoftBack", "HitMedBack",
                            "HitHardBack" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. "Idle.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
    end
    for _, name in ipairs({ "Attack", "Attack0", "Attack1" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. "Idle.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("NextToLaunch", "Relax")
        local event = cls:GetAct(name):NewEvent(0.96)
        event.Name = "AfterAttack"
        event.Func = "init.VillagerAfterAttack"
        -- Its blows carry no hit: the lycanthrope's life stays the script's.
        event = cls:GetAct(name):NewEvent(0.05)
        event.Name = "Attacks"
        event.Func = "init.VillagerAttacks"
    end
    Act.SetCls("DefAction", "Relax")
end

function init.VillagerAfterAttack(name)
    local villager = Game.GetEntity(name)
    if villager ~= nil and villager.oAI ~= nil then
        pcall(function() villager.oAI:OnAfterAttack() end)
    end
end

-- Each attack's first frames, so that none is missed between two reports.
function init.VillagerAttacks(name)
    local villager = Game.GetEntity(name)
    if villager ~= nil then
        print("Friend: Villager attacks with " .. (villager.oActCtrl.Action or ""))
        -- once the lycanthrope has attacked, Kestrel's last blow may come
        init.villagerJoined = init.lycanAttack ~= nil
    end
end

function init.VillagerLooks()
    local villager, kestrel = Game.GetEntity("Villager"), Game.GetEntity("Kestrel")
    if villager == nil or kestrel == nil then
        return
    end
    local action = villager.oActCtrl and villager.oActCtrl.Action or ""
    local a, b = villager.Pos, kestrel.Pos
    local dx, dz = a.x - b.x, a.z - b.z
    print(string.format("Friend: Villager %s, %.0f units from Kestrel", action, math.sqrt(dx * dx + dz * dz)))
    if Game.GetTime() - (init.kestrelBorn or Game.GetTime()) < 60 then
        Game.AddScheduledFunc(Game.GetTime() + 1, "villagerlook", "init.VillagerLooks")
    end
end

local function placeVillager()
    loadVillagerClass()
    AISpec.CreateAIBehavSpec("Villager01")
    -- North of Kestrel's start: coming to the lycanthrope, which meets Kestrel
    -- from the east, it does not wait behind Kestrel for him to step aside.
    local at = dummyAt("DM_Start")
    local villager = Game.CreateEntity("Villager", "WalkChar", V3D(at.x + 100, at.y, at.z + 350))
    villager.ActCtrl = "Villager"
    villager.oActCtrl.RotSpeed = 360
    AISpec.CreateAI("Villager", 1, "Villager01")
    villager.oAI.MaxVelRot = 3
    print("Friend: Villager made")
    Game.AddScheduledFunc(Game.GetTime() + 1, "villagerlook", "init.VillagerLooks")
end

-- The crypt's companion: once the lycanthrope is gone Mirela (behaviour and
-- class "Mirela", on the folk model) is made near "DM_Start" and follows
-- Kestrel; every 2 s the script logs how far she is. Her "DisappearToPlayer"
-- ends by calling FirstAppear, which places her near Kestrel again. Six
-- seconds after she is made the script sends her to "DM_MirelaSpot".
Mirela = Mirela or {}
function Mirela.StunMirela(name)
    print("Companion: " .. name .. " stunned")
end
function Mirela.CamOn(speed, time)
end

local function loadMirelaClass()
    local cls = Act.CreateClass("Mirela")
    if cls == nil then
        return
    end
    local path = "Models/Chars/Folk/"
    Act.SetCls("ModelFilePath", path .. "Folk.M3D")
    Act.SetCls("Life", 100)
    for _, a in ipairs({ { "Walk", 200 }, { "Run", 400 } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. "Walk.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(a[1])
        act.InitVel = V3D(0, 0, -a[2])
        act.EndVel = V3D(0, 0, -a[2])
    end
    for _, name in ipairs({ "Relax", "AttackD", "AttackAreaAI", "WhipDodgeFront", "WhipDodgeRight", "WhipDodgeLeft",
                            "WhipDodgeBack", "DisappearToPlayer", "Disappear", "Appear", "Float", "HitSoftFront",
                            "HitMedFront", "HitHardFront", "HitSoftBack", "HitMedBack", "HitHardBack" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. "Idle.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        if name ~= "Relax" then
            Act.SetAct("NextToLaunch", "Relax")
        end
    end
    cls:GetAct("DisappearToPlayer"):NewEvent(0.96).Func = "init.MirelaVanished"
    cls:GetAct("Appear"):NewEvent(0.1).Func = "init.MirelaAppeared"
    Act.SetCls("DefAction", "Relax")
end

function init.MirelaVanished(name)
    print("Companion: Mirela disappears")
    local mirela = Game.GetEntity(name)
    if mirela ~= nil and mirela.oAI ~= nil then
        pcall(function() mirela.oAI:FirstAppear() end)
    end
end

function init.MirelaAppeared(name)
    local p = Game.GetEntity(name).Pos
    print(string.format("Companion: Mirela appears at (%.0f, %.0f, %.0f)", p.x, p.y, p.z))
end

function init.MirelaLooks()
    local mirela, kestrel = Game.GetEntity("Mirela"), Game.GetEntity("Kestrel")
    if mirela == nil or kestrel == nil then
        return
    end
    local a, b = mirela.Pos, kestrel.Pos
    local dx, dz = a.x - b.x, a.z - b.z
    print(string.format("Companion: Mirela follows Kestrel (%.0f away)", math.sqrt(dx * dx + dz * dz)))
    if Game.GetTime() - init.mirelaBorn < 60 then
        Game.AddScheduledFunc(Game.GetTime() + 2, "mirelalook", "init.MirelaLooks")
    end
end

function init.MirelaGoesToSpot()
    local mirela = Game.GetEntity("Mirela")
    local at = dummyAt("DM_MirelaSpot")
    if mirela == nil or mirela.oAI == nil or at == nil then
        return
    end
    local from = mirela.Pos
    print(string.format("Companion: Mirela goes to (%.0f, %.0f, %.0f) from (%.0f, %.0f, %.0f)", at.x, at.y, at.z,
                        from.x, from.y, from.z))
    mirela.oAI:GoAndAction(at.x, at.y, at.z, 0, 0, 0, "Relax", 0, "init.MirelaAtSpot")
end

function init.MirelaAtSpot(name)
    print("Companion: Mirela reached her spot")
end

local function placeMirela()
    loadMirelaClass()
    AISpec.CreateAIBehavSpec("Mirela")
    local start = dummyAt("DM_Start")
    local mirela = Game.CreateEntity("Mirela", "WalkChar", V3D(start.x + 250, start.y, start.z + 250))
    mirela.ActCtrl = "Mirela"
    mirela.oActCtrl.RotSpeed = 360
    AISpec.CreateAI("Mirela", 1, "Mirela")
    mirela.oAI.MaxVelRot = 3
    init.mirelaBorn = Game.GetTime()
    print("Companion: Mirela made")
    Game.AddScheduledFunc(Game.GetTime() + 2, "mirelalook", "init.MirelaLooks")
    Game.AddScheduledFunc(Game.GetTime() + 6, "mirelaspot", "init.MirelaGoesToSpot")
end

function init.FairyWatch()
    local kestrel, lycan = Game.GetEntity("Kestrel"), Game.GetEntity("Lycan")
    if kestrel == nil or kestrel.oAI == nil then
        return
    end
    local record = kestrel.oAI
    if not init.fairyOut then
        if lycan == nil or lycan.Life <= 0 then
            init.fairyOut = true
            local mirelaPlaced, mirelaFailure = pcall(placeMirela)
            if not mirelaPlaced then
                print("Companion: not placed: " .. tostring(mirelaFailure))
            end
            record:SwitchFairies()
            print(string.format("Fairy: out, %d in the pocket", record:GetNumFairiesInPocket()))
        end
    elseif record:GetNumFairiesInPocket() == record:NumFairies() then
        print("Fairy: LilFairy0 back in the pocket")
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "fairywatch", "init.FairyWatch")
end

local function placeFriends(kestrel)
    if AISpec.SetBehavParamValue ~= nil then
        AISpec.SetBehavParamValue("Fairy", "Energy", 10, 0, 100)
        AISpec.SetBehavParamValue("Fairy", "LightConsume", 5, 0, 100)
    end
    local placed, failure = pcall(placeVillager)
    if not placed then
        print("Friend: not placed: " .. tostring(failure))
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "fairywatch", "init.FairyWatch")
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "tarrinwatch", "init.TarrinWatch")
end

-- The crypt's ally: once the lycanthrope is gone (so he never joins its
-- fight) Tarrin ("Tarrin", behaviour "Tarrin", the folk model) is made east
-- of Kestrel, on the lycanthrope's road, and follows him. A "tarrin_point"
-- stands farther east; the script sends him there ("GoToStatue"), he plays the
-- point's "Search", then the script lets him go ("LeaveStick") and he comes
-- back to Kestrel. The script logs what he does every second.
local function loadTarrinClass()
    local cls = Act.CreateClass("Tarrin")
    if cls == nil then
        return
    end
    local path = "Models/Chars/Folk/"
    Act.SetCls("ModelFilePath", path .. "Folk.M3D")
    Act.SetCls("Life", 100)
    addWalkerGaits(cls, path)
    for _, name in ipairs({ "Relax", "Search", "SearchEnd", "DodgeLeft", "DodgeRight", "HitSoftFront",
                            "HitMedFront", "HitHardFront", "HitSoftBack", "HitMedBack", "HitHardBack",
                            "Attack", "Attack0", "Attack1", "Attack2" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. "Idle.M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
    end
    local event = cls:GetAct("Search"):NewEvent(0.05)
    event.Name = "Searches"
    event.Func = "init.TarrinSearches"
    Act.SetCls("DefAction", "Relax")
end

-- One report of what Tarrin does; once he plays the point's "Search" the
-- script lets him go, and once back within 500 units he follows Kestrel again.
local function tarrinLook()
    local tarrin, kestrel = Game.GetEntity("Tarrin"), Game.GetEntity("Kestrel")
    if tarrin == nil or kestrel == nil or tarrin.oAI == nil then
        return
    end
    local action = tarrin.oActCtrl and tarrin.oActCtrl.Action or ""
    local a, b = tarrin.Pos, kestrel.Pos
    local dx, dz = a.x - b.x, a.z - b.z
    print(string.format("Ally: Tarrin %s, %.0f units from Kestrel", action, math.sqrt(dx * dx + dz * dz)))
    if action == "Search" and not init.tarrinSearched then
        init.tarrinSearched = true
        print("Ally: Tarrin searches at the statue")
        tarrin.oAI:LeaveStick()
        print("Ally: Tarrin leaves the statue")
    elseif init.tarrinSearched and not init.tarrinBack and dx * dx + dz * dz < 500 * 500 then
        init.tarrinBack = true
        print("Ally: Tarrin follows Kestrel again")
    end
end

function init.TarrinLooks()
    tarrinLook()
    if Game.GetTime() - (init.kestrelBorn or Game.GetTime()) < 90 then
        -- Every quarter second while he comes back, so his return is seen.
        local returning = init.tarrinSearched and not init.tarrinBack
        Game.AddScheduledFunc(Game.GetTime() + (returning and 0.25 or 1), "tarrinlook", "init.TarrinLooks")
    end
end

-- The "Search" action's first frames: he is let go at once, not at the next
-- report, so he is back before Kestrel leaves for the chapel's wall line.
function init.TarrinSearches(name)
    if not init.tarrinSearched then
        tarrinLook()
    end
end

function init.TarrinToStatue()
    local tarrin = Game.GetEntity("Tarrin")
    if tarrin == nil or tarrin.oAI == nil then
        return
    end
    tarrin.oAI:GoToStatue()
    print("Ally: Tarrin goes to the statue")
end

local function placeTarrin(kestrel)
    loadTarrinClass()
    AISpec.CreateAIBehavSpec("Tarrin")
    local at = kestrel.Pos
    local tarrin = Game.CreateEntity("Tarrin", "WalkChar", V3D(at.x + 300, at.y, at.z - 20))
    tarrin.ActCtrl = "Tarrin"
    tarrin.oActCtrl.RotSpeed = 360
    AISpec.CreateAI("Tarrin", 1, "Tarrin")
    tarrin.oAI.MaxVelRot = 3
    local statue = AISpec.CreateSmartObject()
    statue.Name = "TarrinStatue"
    statue.RawType = "tarrin_point"
    local point = statue:CreateSmartData()
    point.UsableBy = "Tarrin"
    point.PickAction = "Search"
    point.Pos = V3D(at.x + 600, at.y, at.z - 20)
    point.Ang = V3D(0, 90, 0)
    AISpec.ActivateSmartObject("TarrinStatue")
    print("Ally: Tarrin made")
    Game.AddScheduledFunc(Game.GetTime() + 1, "tarrinlook", "init.TarrinLooks")
    -- His errand is over before Kestrel leaves for the chapel's wall line,
    -- where he cannot follow him.
    Game.AddScheduledFunc(Game.GetTime() + 1.2, "tarrinstatue", "init.TarrinToStatue")
end

function init.TarrinWatch()
    local kestrel, lycan = Game.GetEntity("Kestrel"), Game.GetEntity("Lycan")
    if kestrel == nil then
        return
    end
    if lycan == nil or lycan.Life <= 0 then
        local placed, failure = pcall(placeTarrin, kestrel)
        if not placed then
            print("Ally: not placed: " .. tostring(failure))
        end
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "tarrinwatch", "init.TarrinWatch")
end

-- shared with the scenes after this one
CryptScenes.loadMirelaClass = loadMirelaClass
CryptScenes.loadTarrinClass = loadTarrinClass
CryptScenes.loadVillagerClass = loadVillagerClass
CryptScenes.placeFriends = placeFriends
