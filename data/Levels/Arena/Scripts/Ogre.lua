-- The ogre's fight in the arena: "Ogre01" stands where it enters, turns to
-- Kestrel and fights him in waves. The ogre never changes its wave itself:
-- this module watches it and switches the wave through its "SetWave" from
-- the values it offers: wave 2 once its life share is at most "LifeToWave2",
-- 22 and back to 2 each time "iNumHits" (Kestrel's blows since its last
-- attack) reaches 2, and 3 once the share is at most "LifeToWave3". Each
-- change logs "Arena: Ogre01 CurrentWave <n>".
local OGRE = "Ogre01"
local LIFE = 200
local HITS_TO_SWITCH = 2
local lastLife = nil

local ACTIONS = { "Relax", "HitDeath", "BlindInit", "BlindEnd", "Wave1Relax", "Wave1PalmLeft", "Wave1PalmRight",
                  "Wave1DoublePalm", "Wave1PunchLeft", "Wave1PunchRight", "Wave1DoublePunch", "Wave1HitLeft",
                  "Wave1HitRight", "Wave1HitCenter", "Wave1SpecialLeft", "Wave1SpecialRight",
                  "Wave1HitCenterToSpecial", "Wave2Relax", "Wave2PalmLeft", "Wave2PalmRight", "Wave2DoublePalm",
                  "Wave2PunchLeft", "Wave2PunchRight", "Wave2DoublePunch", "Wave2Relax0", "Wave2Relax1",
                  "Wave2PickRock", "Wave2HitLeft", "Wave2HitRight", "Wave2HitCenter", "Wave2SpecialLeft",
                  "Wave2SpecialRight", "Wave2HitCenterToSpecial", "Wave22Relax", "Wave22Relax0", "Wave22Relax1",
                  "Wave22Smash", "Wave22Smash0", "Wave22HitLeft", "Wave22HitLeftToSpecialLeft", "Wave3Relax",
                  "Wave3Smell", "Wave3Alert" }
local LOOPS = { Relax = true, Wave1Relax = true, Wave2Relax = true, Wave22Relax = true, Wave3Relax = true }

-- The ogre's class: its model, each wave's actions and the stone node.
local function buildClass()
    if Act.GetClass("Ogre") ~= nil then
        return Act.GetClass("Ogre")
    end
    local cls = Act.CreateClass("Ogre")
    if cls == nil then
        return nil
    end
    local path = "Models/Chars/Ogre/"
    Act.SetCls("ModelFilePath", path .. "Ogre.M3D")
    Act.SetCls("Life", LIFE)
    Act.SetCls("Radius", 150)
    cls.bShowLifeBar = true
    for _, a in ipairs(ACTIONS) do
        Act.CreateAction(a)
        Act.SetAct("AnmFilePath", path .. a .. ".M3D")
        Act.SetAct("UseUserControl", 1)
        Act.SetAct("RotSpeed", 360)
        Act.SetAct("isLoop", LOOPS[a] and 1 or 0)
    end
    -- each action reports its start to the arena's log
    local a = cls.oFirstAction
    while a ~= nil do
        local event = a:NewEvent(0.01)
        if event ~= nil then
            event.Name = "Plays"
            event.Func = ArenaFighters.PLAYS_EVENT
        end
        a = a.oNext
    end
    Act.SetCls("DefAction", "Wave1Relax")
    return cls
end

function ArenaOgre.Place(at)
    buildClass()
    local e = Game.CreateEntity(OGRE, "WalkChar", V3D(at.x, at.y + 150, at.z))
    e.ActCtrl = "Ogre"
    e.VRadius = 150
    e.OnDamage = "init.ArenaHurt"
    e.OnDeath = "init.ArenaDied"
    e.EntityList = "Arena"
    if AISpec.CreateAI(OGRE, 1, "Ogre") == nil then
        print("Arena: " .. OGRE .. " has no AI of its kind")
        return e
    end
    e.oAI.MaxVelRot = 3
    AITeamList.InsertMember("Arena", "ENEMIES", OGRE)
    lastLife = e.Life
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "arenaogre", "init.ArenaOgreWatch")
    return e
end

-- The wave the ogre's values call for, from the one it is in.
local function wantedWave(ai, share)
    local current = math.floor(ai.CurrentWave)
    if share <= ai.LifeToWave3 then
        return 3
    elseif current == 1 and share <= ai.LifeToWave2 then
        return 2
    elseif (current == 2 or current == 22) and ai.iNumHits >= HITS_TO_SWITCH then
        return current == 2 and 22 or 2
    end
    return current
end

function init.ArenaOgreWatch()
    local e = Game.GetEntity(OGRE)
    if init.arena.over or e == nil or e.oAI == nil or e.Life <= 0 then
        return
    end
    local ai = e.oAI
    -- each of Kestrel's blows is a hit; the ogre clears the count at each attack
    if lastLife ~= nil and e.Life < lastLife then
        ai.iNumHits = ai.iNumHits + 1
    end
    lastLife = e.Life
    -- a blow of its own lets Kestrel strike back at once
    local action = e.oActCtrl ~= nil and e.oActCtrl.Action or ""
    if action:find("Palm") or action:find("Punch") or action:find("Smash") then
        init.arena.attacked[OGRE] = true
    end
    local current = math.floor(ai.CurrentWave)
    local wave = wantedWave(ai, e.Life / LIFE)
    if wave ~= current then
        ai:SetWave(wave)
        ai.iNumHits = 0
        print(string.format("Arena: %s CurrentWave %d", OGRE, math.floor(ai.CurrentWave)))
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "arenaogre", "init.ArenaOgreWatch")
end

function ArenaOgre.main()
end
