-- The lesser lycanthrope: its class, patrol, look-out and the fight with Kestrel.
-- Loaded by the crypt's Level.lua, in its order of scenes.

-- The crypt's first enemy: a lesser lycanthrope ("Lycan") with the AI of its
-- kind, in the team "Lycans" of "ENEMIES". Its attacks are held while it
-- patrols between two points east of Kestrel's start; every 0.5 s it looks for
-- Kestrel and, once it sees him, the attacks are let go. After its first
-- attack the demo's script strikes it three times as Kestrel; the last blow
-- waits for the villager to have joined the fight. Where a person plays,
-- only his own weapons hurt it.
AIEnemy = AIEnemy or {}
function AIEnemy.ObtainEnemyLevelFor(name)
    print("AIEnemy: ObtainEnemyLevelFor " .. name)
    local ai = Game.GetEntity(name).oAI
    pcall(function() ai:SetEnemyLevel(2) end)
end
LycanthropeLesser = LycanthropeLesser or {}
function LycanthropeLesser.ShowPelboCatchTuto(name)
    print("LycanthropeLesser: ShowPelboCatchTuto " .. name)
end
function LycanthropeLesser.SchedulePelboSyncBlockTuto(name, delay)
    print("LycanthropeLesser: SchedulePelboSyncBlockTuto " .. name)
end
function LycanthropeLesser.MakeIntangible(name)
    print("LycanthropeLesser: MakeIntangible " .. name)
end
WeaponsAttacks = WeaponsAttacks or {}
function WeaponsAttacks.BlindEntityByBlock(name)
    print("WeaponsAttacks: BlindEntityByBlock " .. tostring(name))
end
FXDamage = FXDamage or {}
function FXDamage.OnDamage(name)
    print("FXDamage: OnDamage " .. tostring(name))
end

local function dummyAt(name)
    Game.StartDummySearch(name)
    local _, at = Game.NextDummySearch()
    return at
end

local function loadLycanClass()
    local cls = Act.CreateClass("LycanthropeLesser")
    if cls == nil then
        return
    end
    local path = "Models/Chars/LycanthropeLesser/"
    Act.SetCls("ModelFilePath", path .. "LycanthropeLesser.M3D")
    Act.SetCls("Life", 100)
    -- the HUD's gauge stands over it
    cls.bShowLifeBar = true
    for _, a in ipairs({ { "WalkInit", 0, 200 }, { "Walk", 200, 200 }, { "WalkEnd", 200, 0 },
                         { "RunInit", 0, 500 }, { "Run", 500, 500 }, { "RunEnd", 500, 0 } }) do
        Act.CreateAction(a[1])
        Act.SetAct("AnmFilePath", path .. a[1] .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        -- the body turns towards its view at up to 360 degrees a second
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(a[1])
        act.InitVel = V3D(0, 0, -a[2])
        act.EndVel = V3D(0, 0, -a[3])
    end
    for _, name in ipairs({ "Relax", "RelaxCombat", "RelaxCombat1", "StrLeft", "StrRight", "TurnLeft", "TurnRight",
                            "Fall", "FallInit", "FallEnd", "HitSoftFront", "HitMedFront", "HitHardFront",
                            "HitDeath", "DodgeRight", "DodgeLeft", "DodgeBack", "Jump", "AttackFail" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. (name:sub(1, 4) == "Fall" and "Relax" or name) .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        -- the body turns towards its view at up to 360 degrees a second
        Act.SetAct("RotSpeed", 360)
    end
    -- Its side steps carry it sideways (left is +x of its own frame), so the
    -- chase can step round a figure that stands in its road.
    for name, x in pairs({ StrLeft = 200, StrRight = -200 }) do
        Act.GetAction(name)
        Act.SetAct("UseDisp", 1)
        Act.SetAct("DispType", 1)
        local act = cls:GetAct(name)
        act.InitVel = V3D(x, 0, 0)
        act.EndVel = V3D(x, 0, 0)
    end
    -- and its step back, on its dodge's animation
    Act.CreateAction("Back")
    Act.SetAct("AnmFilePath", path .. "DodgeBack.M3D")
    Act.SetAct("UseUserControl", 1)
    Act.SetAct("RotSpeed", 360)
    Act.SetAct("UseDisp", 1)
    Act.SetAct("DispType", 1)
    cls:GetAct("Back").InitVel = V3D(0, 0, 150)
    cls:GetAct("Back").EndVel = V3D(0, 0, 150)
    for _, name in ipairs({ "Attack", "Attack0", "Attack1", "RunAttack" }) do
        Act.CreateAction(name)
        Act.SetAct("AnmFilePath", path .. name .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        -- the body turns towards its view at up to 360 degrees a second
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("NextToLaunch", "RelaxCombat")
        local event = cls:GetAct(name):NewEvent(0.96)
        event.Name = "AfterAttack"
        event.Func = "init.LycanAfterAttack"
    end
    -- Its attacks, dodges and hit reactions run out before its chase moves it again.
    for _, name in ipairs({ "Attack", "Attack0", "Attack1", "RunAttack", "DodgeRight", "DodgeLeft", "DodgeBack",
                            "HitSoftFront", "HitMedFront", "HitHardFront" }) do
        Act.GetAction(name)
        Act.SetAct("PriorityLevel", 1)
    end
    for _, name in ipairs({ "DodgeRight", "DodgeLeft", "DodgeBack" }) do
        local event = cls:GetAct(name):NewEvent(0.05)
        event.Name = "Dodge"
        event.Func = "init.LycanDodges"
        -- no taunt in the middle of a dodge
        cls:GetAct(name).oTracks:Add("NoTaunt")
    end
    Act.SetCls("MinTimeWalking", 0.3)
    -- It stands in its combat pose, in which its turn rate holds.
    Act.SetCls("DefAction", "RelaxCombat")
end

function init.LycanAfterAttack(name)
    local lycan = Game.GetEntity(name)
    if lycan ~= nil and lycan.oAI ~= nil then
        pcall(function() lycan.oAI:OnAfterAttack() end)
    end
end

init.lycanRoute = {}
init.lycanLeg = 0
-- Whether the crypt makes its lycanthrope (runs that test Kestrel's recorded
-- walk leave it out: its blows would move him off his road).
init.cryptLycan = true

local function lycanWalkTo(index)
    local at, look = init.lycanRoute[index], init.lycanLook
    AI.SetStateChar(3, "Lycan", at.x, at.y, at.z, look.x, look.y, look.z, 1)
end

function init.LycanArrived(name)
    if init.lycanSaw then
        return
    end
    init.lycanLeg = init.lycanLeg + 1
    lycanWalkTo((init.lycanLeg % #init.lycanRoute) + 1)
end

function init.LycanHurt(name, attacker, damage)
    print(string.format("Enemy: Lycan hit by %s, life %d", attacker, Game.GetEntity(name).Life))
end

-- Its class has no ragdoll to take the body over, and a body that keeps its
-- collision stops the walkers that come after the fight: Mirela, running for
-- Kestrel, met it head on and her side step never took her round it. So the
-- body leaves collision as a ragdoll hand-over would make it.
function init.LycanDied(name, attacker)
    print("Enemy: Lycan dies")
    local lycan = Game.GetEntity(name)
    if lycan ~= nil then
        lycan.ActiveCMask = 0
    end
end

-- Each blow is announced to the lycanthrope as his attacks' pre-hits are:
-- through Kestrel's class pre-hit callback, which for these names the game's
-- "PreHit", so that the lycanthrope's defence reacts (its dodges log a line).
-- Kestrel waits for an opening, up to two seconds, while it attacks; the
-- blow then lands, dodged or not.
local function announceLycanBlow(kestrel, lycan, time)
    local at = lycan.Pos
    Act.GetClass("Kestrel")
    Act.SetCls("OnPreHit", "!PreHit")
    -- the time, the point, three unused numbers, the dodge value for each
    -- body size and the extra value
    kestrel:CallPreHit("Kestrel", "Lycan", time, at.x, at.y, at.z, 0, 0, 0, 1, 1, 1, 1, 0)
    Act.SetCls("OnPreHit", "init.WhipPreHit")
end

function init.LycanStrike()
    local lycan, kestrel = Game.GetEntity("Lycan"), Game.GetEntity("Kestrel")
    if lycan == nil or lycan.Life <= 0 or kestrel == nil or init.personPlays then
        return
    end
    local action = lycan.oActCtrl and lycan.oActCtrl.Action or ""
    init.lycanWait = (init.lycanWait or 0) + 1
    if string.find(action, "Attack") ~= nil and init.lycanWait < 20 then
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "lycanstrike", "init.LycanStrike")
        return
    end
    -- The last blow waits, up to 15 s, until the villager has struck in this fight.
    init.villagerWait = (init.villagerWait or 0) + 1
    if init.lycanBlows == 2 and not init.villagerJoined and Game.GetEntity("Villager") ~= nil and
        init.villagerWait < 150 then
        Game.AddScheduledFunc(Game.GetTime() + 0.1, "lycanstrike", "init.LycanStrike")
        return
    end
    init.lycanWait = 0
    init.villagerWait = 0
    announceLycanBlow(kestrel, lycan, 0.3)
    Game.AddScheduledFunc(Game.GetTime() + 0.3, "lycanblow", "init.LycanBlow")
end

function init.LycanBlow()
    local lycan = Game.GetEntity("Lycan")
    if lycan == nil or lycan.Life <= 0 or init.personPlays then
        return
    end
    lycan.oWeapHit.Attacker = "Kestrel"
    lycan.Life = lycan.Life - 40
    init.lycanBlows = init.lycanBlows + 1
    if init.lycanBlows < 3 then
        Game.AddScheduledFunc(Game.GetTime() + 1.7, "lycanstrike", "init.LycanStrike")
    end
end

-- Its dodges' first frames.
function init.LycanMayTaunt(lycan, doing)
    local ok, may = pcall(function() return lycan.oAI:CanSayTaunt() end)
    print(string.format("Enemy: Lycan may taunt while %s: %s", doing, tostring(ok and may)))
end

function init.LycanDodges(name)
    local lycan = Game.GetEntity(name)
    if lycan ~= nil then
        print("Enemy: Lycan dodges with " .. (lycan.oActCtrl.Action or ""))
        init.LycanMayTaunt(lycan, "dodging")
    end
end

function init.LycanLooks()
    local lycan, kestrel = Game.GetEntity("Lycan"), Game.GetEntity("Kestrel")
    if lycan == nil or kestrel == nil or lycan.Life <= 0 then
        return
    end
    if not init.lycanSaw and AI.IsVisibleEntityChar("Lycan", "Kestrel", 1.5708, 1500) then
        init.lycanSaw = true
        local a, b = lycan.Pos, kestrel.Pos
        local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
        print(string.format("Enemy: Lycan sees Kestrel at %.0f", math.sqrt(dx * dx + dy * dy + dz * dz)))
        AISpec.RestoreAllAttackers()
        pcall(function() lycan.oAI:ForceOrderNotToAttack(0) end)
    end
    local action = lycan.oActCtrl and lycan.oActCtrl.Action or ""
    -- told when it changes, not every look
    local state = string.format("Enemy: Lycan %s life %d attacking %d", action, lycan.Life, AISpec.AnyRegisteredAttacker())
    if state ~= init.lycanState then
        print(state)
    end
    init.lycanState = state
    if string.find(action, "Attack") ~= nil and action ~= init.lycanAttack then
        print("Enemy: Lycan attacks with " .. action)
        init.LycanMayTaunt(lycan, "attacking")
        -- the demo strikes back for Kestrel; a person strikes with his own weapons
        if init.lycanAttack == nil and not init.personPlays then
            init.lycanBlows = 0
            Game.AddScheduledFunc(Game.GetTime() + 0.5, "lycanstrike", "init.LycanStrike")
        end
        init.lycanAttack = action
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "lycanlook", "init.LycanLooks")
end

local function placeLycan(kestrel)
    loadLycanClass()
    if Act.CreateClass("Fairy") ~= nil then
        Act.SetCls("ModelFilePath", "Models/Chars/Hands/Hands.M3D")
        for _, name in ipairs({ "Relax", "Fall" }) do
            Act.CreateAction(name)
            Act.SetAct("AnmFilePath", "Models/Chars/Hands/Relax.M3D")
        end
        Act.SetCls("DefAction", "Relax")
    end
    local behaviour = AISpec.CreateAIBehavSpec("LycanthropeLesser")
    behaviour.OnGoToEndEvent = "init.LycanArrived"
    AISpec.SetupEnemy("LycanthropeLesser", 2, 1, 3, 3, 2.0)
    AISpec.CreateAI("Kestrel", 0, "Kestrel")
    -- his pocket holds three fairies (the count his weapon panel shows)
    Game.Set("ScorerWeapon0", 3)
    kestrel.oAI:StartFairies()
    print(string.format("Player: %d fairies in the pocket", kestrel.oAI:GetNumFairiesInPocket()))
    -- It patrols east of Kestrel's start, looking his way: the figures the
    -- crypt raises round him (the whip's statue before him, the nave's behind)
    -- stand off its road to him.
    local k, floor = kestrel.Pos, dummyAt("DM_Lycan").y
    init.lycanLook = V3D(k.x, floor, k.z)
    init.lycanRoute = { V3D(k.x + 800, floor, k.z - 20), V3D(k.x + 1000, floor, k.z - 20) }
    local lycan = Game.CreateEntity("Lycan", "WalkChar", V3D(k.x + 1000, floor, k.z - 20))
    lycan.ActCtrl = "LycanthropeLesser"
    lycan.VRadius = 60
    lycan.OnDamage = "init.LycanHurt"
    lycan.OnDeath = "init.LycanDied"
    -- a person's weapons hurt it (Nave.lua); in a window its body's box is
    -- what his whip's sweep meets
    init.kestrelFoes.Lycan = true
    if tonumber(Game.Get("PlayInWindow")) == 1 then
        lycan.oActCtrl.oActClass.SelectionBox = V3D(50, 130, 50)
    end
    Game.CreateEntityList("Lycans")
    lycan.EntityList = "Lycans"
    AISpec.CreateAI("Lycan", 1, "LycanthropeLesser")
    -- its states turn it at up to 3 radians a second
    lycan.oAI.MaxVelRot = 3
    AITeamList.InsertMember("Lycans", "ENEMIES", "Lycan")
    AISpec.SetGroupMetaMode("Lycans", 1)
    AISpec.StopAllAttackers()
    lycanWalkTo(1)
    print("Enemy: Lycan patrols")
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "lycanlook", "init.LycanLooks")
end

-- shared with the scenes after this one
CryptScenes.dummyAt = dummyAt
CryptScenes.loadLycanClass = loadLycanClass
CryptScenes.placeLycan = placeLycan
