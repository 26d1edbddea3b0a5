-- The nave: the weapons, the bolt thrower's shots at the statues, the blows
-- and the weapon demo.
-- Loaded by the crypt's Level.lua, in its order of scenes.
local statueClass = CryptScenes.statueClass

-- The crypt's weapon types: a bolt thrower of five rounds and the fists,
-- then the squad's shotgun and machinegun (Scripts/Squad.lua).
local function defineWeapons()
    Game.NumWeapons(4)
    local bolt = Game.GetWeapon(0)
    bolt.Name = "Bolt"
    bolt.AmmoLoad = 5
    bolt.hasSemiautomatic = 1
    bolt.InstantChange = 1
    bolt.OnShot = "init.KestrelShot"
    bolt.OnReload = "init.KestrelReload"
    local fists = Game.GetWeapon(1)
    fists.Name = "Fists"
    fists.AmmoLoad = 0
    fists.OnMeleeHit = "init.KestrelStrikes"
    local shotgun = Game.GetWeapon(2)
    shotgun.Name = "Shotgun"
    shotgun.AmmoLoad = 6
    local machinegun = Game.GetWeapon(3)
    machinegun.Name = "Machinegun"
    machinegun.AmmoLoad = 31
end

local function armKestrel(kestrel)
    local weapons = kestrel.oWeapCtrl
    weapons.Slot00Id = 0
    weapons.Slot01Id = 1
    weapons.Slot00AmmoLoaded = 5
    weapons.Ammo00 = 10
    print(string.format("Weapons: Kestrel carries %s and %s (%d rounds, %d spare)",
                        Game.GetWeapon(weapons.Slot00Id).Name, Game.GetWeapon(weapons.Slot01Id).Name,
                        weapons.Slot00AmmoLoaded, weapons.Ammo00))
end

-- Where a person plays, a blow of Kestrel's weapons that meets one of the
-- crypt's foes (by name, here) hurts it as much as one of the demo's
-- scripted blows: its hit record names him and the weapon, then its life
-- drops, so its damage and death handlers run as for any blow.
init.kestrelFoes = init.kestrelFoes or {}
local KESTREL_BLOW = 40

function init.KestrelBlowLands(owner, target, weapon)
    if not init.personPlays or owner ~= "Kestrel" or not init.kestrelFoes[target] then
        return
    end
    local foe = Game.GetEntity(target)
    if foe == nil or foe.Life <= 0 then
        return
    end
    local hit = foe.oWeapHit
    hit.Attacker = "Kestrel"
    hit.Type = weapon
    print(string.format("Player: Kestrel's %s hurts %s", weapon, target))
    foe.Life = foe.Life - KESTREL_BLOW
end

-- Each shot looses a bolt that flies from Kestrel's chest to where the ray
-- ended, carrying a smoke trail; it is gone when it arrives.
local BOLT_KEY = "EFFECT_MISSILETRAIL\183Bolt"

local function looseBolt(x, y, z)
    local kestrel = Game.GetEntity("Kestrel")
    if kestrel == nil then
        return
    end
    init.boltCount = (init.boltCount or 0) + 1
    local name = "KestrelBolt" .. init.boltCount
    local from = V3D(kestrel.Pos.x, kestrel.Pos.y + 140, kestrel.Pos.z)
    local dx, dy, dz = x - from.x, y - from.y, z - from.z
    local d = math.max(math.sqrt(dx * dx + dy * dy + dz * dz), 1)
    local bolt = Game.CreateEntity(name, "Missile", from)
    bolt.CharColMode = 0
    bolt.TimeToExplode = d / 3000
    bolt.OnExplode = "init.BoltArrived"
    bolt.Vel = V3D(dx / d * 3000, dy / d * 3000, dz / d * 3000)
    if FX.BeginEffect(BOLT_KEY, name .. "Trail", "0.02#" .. name) then
        print("FX: missile trail on " .. name)
    end
end

function init.BoltArrived(bolt, x, y, z)
    bolt:Del()
end

function init.KestrelShot(owner, target, x, y, z, ray)
    looseBolt(x, y, z)
    -- A bolt that passes through the window's glass breaks it there.
    local shooter = Game.GetEntity(owner)
    if shooter ~= nil and x ~= nil and init.BreakGlass ~= nil then
        local p = shooter.Pos
        init.BreakGlass(V3D(p.x, p.y + 150, p.z), V3D(x, y, z))
    end
    if target ~= "" then
        print(string.format("Shot: Kestrel hits %s at (%.0f, %.0f, %.0f)", target, x, y, z))
        init.BoltMarks(target)
        init.KestrelBlowLands(owner, target, "Bolt")
    else
        print("Shot: Kestrel misses")
    end
    return 0
end

function init.KestrelReload(owner)
    local weapons = Game.GetEntity(owner).oWeapCtrl
    print(string.format("Reload: %d rounds", math.min(5 - weapons.SlotAcAmmoLoaded, weapons.SlotAcAmmoSupply)))
    return 0
end

-- A statue of the nave, 120 units before Kestrel (a view of no angles looks
-- along -z): a walking figure on the idle pose whose selection box the bolts
-- and the fists meet.
function init.RaiseStatue(kestrel)
    local p = kestrel.Pos
    -- The recorded walk leaves him by the nave's south wall with his view
    -- turned from his body, where a statue before the view stood in the wall
    -- and the shots struck the stone: he turns, body and view, to the hall's
    -- middle line (z 0), so the statue stands in the open before him.
    local face = p.z < 0 and 180 or 0
    kestrel.Ang = V3D(0, face, 0)
    kestrel.ViewAng = V3D(0, face, 0)
    local yaw = math.rad(face)
    statueClass()
    local at = V3D(p.x - 120 * math.sin(yaw), p.y, p.z - 120 * math.cos(yaw))
    -- The whip's statue, when it stands, is the one that moves there.
    local statue = Game.GetEntity("Statue")
    if statue == nil then
        statue = Game.CreateEntity("Statue", "WalkChar", at)
        statue.ActCtrl = "Statue"
    else
        statue.Pos = at
    end
    -- From the floor to the head: the position stands at the hips, 130 up.
    statue.oActCtrl.oActClass.SelectionBox = V3D(40, 130, 40)
    statue.Life = 1000
end

-- The crypt's weapon demo, after the recorded walk: the statue, two shots at
-- it, a reload, the switch to the fists and a punch whose blow lands a moment
-- later. The idle animation the weapon actions borrow lasts two seconds, and
-- so does each action's recharge.
function init.KestrelWeaponDemo(slot)
    local kestrel = Game.GetEntity("Kestrel")
    local t = Game.GetTime() - (init.kestrelBorn or 0)
    if kestrel == nil or t < 6.5 or t > 18 then
        return
    end
    local c = kestrel.owc
    local weapons = kestrel.oWeapCtrl
    if not init.statueRaised then
        init.statueRaised = true
        init.RaiseStatue(kestrel)
    end
    local function within(from) return t >= from and t < from + 0.2 end
    c.Shot = (within(7) or within(9.5) or within(15)) and 1 or 0
    if t >= 12 and not init.kestrelReloaded then
        init.kestrelReloaded = true
        weapons.Reload = 1
    end
    if t >= 14.5 and not init.kestrelSwitched then
        init.kestrelSwitched = true
        weapons.iDesiredSlot = 1
    end
    if init.kestrelSwitched and not init.kestrelSwitchSeen and weapons.iSlot == 1 then
        init.kestrelSwitchSeen = true
        print("Weapons: Kestrel switches to " .. Game.GetWeapon(weapons.Slot01Id).Name)
    end
    if t >= 15.5 and not init.kestrelStruck then
        init.kestrelStruck = true
        weapons:CheckMeleeTarget(0, 1)
        -- the punch's streak from his right hand, for half a second
        if FX.BeginEffect("EFFECT_EDGETRAIL\183Fist", "KestrelFist", "0.5,Kestrel#DC_Whip1") then
            print("FX: edge trail on Kestrel's fist")
        end
    end
    -- The sample swing sweeps an arc at arm height before him: the statue
    -- steps into it before "Hit" is pressed.
    if t >= 16.3 and not init.statueMoved then
        init.statueMoved = true
        local p = kestrel.Pos
        local yaw = math.rad(kestrel.ViewAng.y)
        Game.GetEntity("Statue").Pos = V3D(p.x - 150 * math.sin(yaw), p.y, p.z - 150 * math.cos(yaw))
    end
    c.Hit = within(16.5) and 1 or 0
end

function init.KestrelStrikes(owner, kind, target)
    if kind ~= 0 then
        print("Melee: Kestrel strikes " .. target.Name)
        init.KestrelBlowLands(owner.Name, target.Name, "Fists")
    end
    return 0
end

-- Two statues of the nave behind Kestrel's start, within the arrow's reach
-- and usable from any side: the automatic targets of his target selection.
local function raiseNaveStatues(kestrel)
    statueClass()
    local p = kestrel.Pos
    for i, dx in ipairs({ -150, 150 }) do
        local statue = Game.CreateEntity("NaveStatue" .. i, "WalkChar", V3D(p.x + dx, p.y, p.z + 100))
        statue.ActCtrl = "Statue"
        statue.ArrowCanUse = 1
        statue.UseAngSel = 0
    end
end

-- shared with the scenes after this one
CryptScenes.armKestrel = armKestrel
CryptScenes.defineWeapons = defineWeapons
CryptScenes.raiseNaveStatues = raiseNaveStatues
