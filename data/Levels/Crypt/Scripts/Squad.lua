-- The crypt's page of the squad displays for the mini-game tour
-- (MiniGames.Squad(done), as the shared pages): Tavish takes player slot 0
-- beside Kestrel with a machinegun and a shotgun, Dree and Quorvin stand in
-- the squad halves "Alpha" and "Omega", Ulvey lies dead; the aim, weapon,
-- ammo and team-status displays show on HUD layer 0 for a few seconds, then
-- the squad leaves and Kestrel has the view again.
CryptSquad = CryptSquad or {}

function CryptSquad.main()
end

local SHOTGUN, MACHINEGUN = 2, 3
local DISPLAYS = { { "SquadAim", "Aim" }, { "SquadWeapon", "Weapon" }, { "SquadAmmo", "Ammo" },
                   { "SquadTeam", "TeamStatus" } }
local state = { done = nil, draws = 0 }

local function member(name, list, dx, dz)
    local kestrel = Game.GetEntity("Kestrel")
    local p = kestrel.Pos
    local e = Game.GetEntity(name) or Game.CreateEntity(name, "WalkChar", V3D(p.x + dx, p.y, p.z + dz))
    e.ActCtrl = "Kestrel"
    if list ~= nil then
        if Game.GetEntityList(list) == nil then
            Game.CreateEntityList(list)
        end
        e.EntityList = list
    end
    return e
end

-- The weapon display calls it with the player every frame it draws.
function CryptSquad.DrawScorer(player)
    state.draws = state.draws + 1
end

function MiniGames.Squad(done)
    state.done = done
    state.draws = 0
    state.waits = 0
    CryptSquad.Start()
end

-- The squad joins Kestrel once he stands in the crypt as its player.
function CryptSquad.Start()
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil or kestrel.UsrControl ~= 0 then
        state.waits = state.waits + 1
        if state.waits > 40 then
            print("Squad: no Kestrel to join")
            Game.AddScheduledFunc(Game.GetTime(), "mgdone", state.done)
            return
        end
        Game.AddScheduledFunc(Game.GetTime() + 0.25, "squadstart", "CryptSquad.Start")
        return
    end
    local tavish = member("Tavish", "Alpha", 120, 0)
    member("Dree", "Alpha", -120, 0)
    member("Quorvin", "Omega", 0, 120)
    local ulvey = member("Ulvey", nil, 0, -200)
    ulvey.Life = 0
    local weapons = tavish.oWeapCtrl
    weapons.Slot00Id = MACHINEGUN
    weapons.Slot01Id = SHOTGUN
    weapons.Slot00AmmoLoaded = 31
    weapons.Slot01AmmoLoaded = 5
    weapons.Ammo02 = 12
    weapons.Ammo03 = 7
    tavish.FuncDrawScorer = "CryptSquad.DrawScorer"
    -- whoever holds player slot 0 (Kestrel, or a walker that borrowed it) lets go
    local other = tavish.oNextWalkCharEntity
    while other ~= nil do
        if other.UsrControl == 0 then
            other.UsrControl = -1
        end
        other = other.oNextWalkCharEntity
    end
    tavish.UsrControl = 0
    for _, d in ipairs(DISPLAYS) do
        if Scorer.GetItem(0, d[1]) == nil then
            Scorer.NewItem(0, d[1], d[2], 1)
        end
    end
    local team = Scorer.GetItem(0, "SquadTeam")
    if team ~= nil then
        team.LocalPos = V3D(20, 20, 0)
    end
    print(string.format("Squad: Tavish leads, shotgun %d/%d, machinegun %d/%d, Ulvey down",
                        weapons.Slot01AmmoLoaded, weapons.Slot01AmmoSupply, weapons.Slot00AmmoLoaded,
                        weapons.Slot00AmmoSupply))
    Game.AddScheduledFunc(Game.GetTime() + 3, "squadend", "CryptSquad.End")
end

function CryptSquad.End()
    local weapon = Scorer.GetItem(0, "SquadWeapon")
    print(string.format("Squad: the weapon display shows ammo %s and called Tavish's drawing %s",
                        tostring(weapon ~= nil and weapon.bshowAmmo), state.draws > 0 and "each frame" or "never"))
    -- the aim display counts the cure hint's seconds down while Ulvey lies dead
    print(string.format("Squad: the cure hint has %.1f seconds left", Game.Get("CureCounterHint")))
    for _, d in ipairs(DISPLAYS) do
        local it = Scorer.GetItem(0, d[1])
        if it ~= nil then
            it:Del()
        end
    end
    local tavish = Game.GetEntity("Tavish")
    if tavish ~= nil then
        tavish.UsrControl = -1
        tavish.FuncDrawScorer = ""
    end
    Game.GetEntity("Kestrel").UsrControl = 0
    print("Squad: Kestrel has the view again")
    Game.AddScheduledFunc(Game.GetTime(), "mgdone", state.done)
end
