-- The relic at Kestrel's feet.
-- Loaded by the crypt's Level.lua, in its order of scenes.

-- The relic at Kestrel's feet is for the player alone, and only while his
-- running action lets him take ("TakeItems"): relaxing he leaves it, his
-- reach (the punch, here) takes it.
function init.PlaceRelic()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    kestrel.oActCtrl.oActClass:GetAct("Punch").TakeItems = 1
    -- the walls' warden may still hold player slot 0: Kestrel takes it back
    local warden = Game.GetEntity("Warden")
    if warden ~= nil then
        warden.UsrControl = -1
    end
    kestrel.UsrControl = 0
    local relic = Game.CreateEntity("Relic", "Item", kestrel.Pos)
    relic.Radius = 60
    relic.bOnlyUser = true
    relic.bOnlyTakeActions = true
    relic.OnTake = "init.RelicTaken"
    print("Relic: lies at Kestrel's feet while he plays " .. (kestrel.oActCtrl.Action or ""))
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "relicreach", "init.KestrelReachesForRelic")
end

function init.KestrelReachesForRelic()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil or init.relicTaker ~= nil then
        return
    end
    print("Relic: still lying there after " .. (kestrel.oActCtrl.Action or "") .. "; Kestrel reaches for it")
    kestrel.oActCtrl:SetAction("Punch")
end

function init.RelicTaken(item, taker)
    if init.relicTaker ~= nil then
        return
    end
    init.relicTaker = taker
    local who = Game.GetEntity(taker)
    print(string.format("Relic: %s takes %s during %s", taker, item, who and who.oActCtrl.Action or ""))
end
