-- The butcher's hook module in the boss halls: every call is logged as the
-- arena logs its hooks ("Arena hook: Butcher.<hook>(...)"). Its kitchen has
-- bottles ("butcherbotella"), knives ("butcherknife"), the ham
-- ("butcherjamon", the preferred one "Smart_o34"), the broken cauldron
-- ("butchercauldronb"), the helmet scene point "Smart_oButcherBeforeScene"
-- and the placement entities "oCrazyButcher" and "oCrazyKestrel". Its picks
-- are reported to its AI, and what it throws is made and flies off.
local function log(fn, ...)
    init.ArenaRecordCall("Butcher", fn, ...)
end

local function aiOf(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

local function spot(name, rawType, action, at)
    local object = AISpec.CreateSmartObject()
    object.Name = name
    object.RawType = rawType
    local data = object:CreateSmartData()
    data.UsableBy = "Butcher"
    data.PickAction = action
    -- a hip above the floor, where the walk to it finds the floor below
    data.Pos = V3D(at.x, at.y + 60, at.z)
    AISpec.ActivateSmartObject(name)
end

-- The kitchen round the butcher's place.
function BossButcher.SetUpHall(at)
    if at == nil then
        return
    end
    spot("ButcherBottle01", "butcherbotella", "PickBottle", V3D(at.x - 700, at.y, at.z + 300))
    spot("ButcherBottle02", "butcherbotella", "PickBottle", V3D(at.x + 700, at.y, at.z + 300))
    spot("ButcherKnife01", "butcherknife", "PickKnife", V3D(at.x - 500, at.y, at.z - 400))
    spot("ButcherKnife02", "butcherknife", "PickKnife", V3D(at.x + 500, at.y, at.z - 400))
    spot("Smart_o34", "butcherjamon", "PickJam", V3D(at.x, at.y, at.z + 800))
    spot("ButcherCauldron", "butchercauldronb", "PickCauldronLeft", V3D(at.x - 900, at.y, at.z - 900))
    spot("Smart_oButcherBeforeScene", "butcherscene", "Helmet", V3D(at.x + 900, at.y, at.z + 900))
    -- its cauldron armour counts each blow it takes from the front
    if Act.GetClass("Butcher") ~= nil then
        Act.SetCls("OnDamage", "init.ArenaButcherHurt")
    end
    Game.CreateEntity("oCrazyButcher", "Obj", V3D(at.x, at.y, at.z + 200))
    Game.CreateEntity("oCrazyKestrel", "Obj", V3D(at.x, at.y, at.z - 400))
    print("BossHalls: the kitchen has its bottles, knives, ham, cauldron and helmet scene")
end

-- A pick's moment: the object is in the butcher's hands; a cauldron piece
-- breaks off and is pushed on, and the cauldron stays for the next one.
function init.ArenaButcherPick(name)
    local e = Game.GetEntity(name)
    local ai = aiOf(name)
    if ai == nil then
        return
    end
    local action = e.oActCtrl ~= nil and e.oActCtrl.Action or ""
    log("OnPick", name, action)
    ai:OnSmartObjectPicked()
    if string.find(action, "PickCauldron") ~= nil then
        ai:OnCauldronCrash()
        ai:OnPushCauldronPiece()
        ai:OnDeleteSmartObject()
    end
end

-- A blow on the butcher: its armour is told, and a piece knocked off makes
-- the cauldron worth fetching.
function init.ArenaButcherHurt(name, attacker, damage)
    local ai = aiOf(name)
    local by = Game.GetEntity(attacker or "")
    if ai ~= nil and by ~= nil then
        ai:ModMyDamage(by, damage)
    end
end

-- A piece of armour knocked off flies off and is gone.
BodyPieces = BodyPieces or {}
BodyPieces.OnPieceLaunched = BodyPieces.OnPieceLaunched or function(owner, piece)
    print("BossHalls: " .. tostring(owner) .. " loses its armour piece " .. tostring(piece))
end

-- A throw's moment: what it held flies off and is gone from its hands.
function init.ArenaButcherThrow(name)
    local e = Game.GetEntity(name)
    local ai = aiOf(name)
    if ai == nil then
        return
    end
    log("Throw", name, e.oActCtrl ~= nil and e.oActCtrl.Action or "")
    ai:OnAfterThrowSmartObject()
    ai:OnDeleteSmartObject()
end

for _, method in ipairs({ "OnEatJam", "OnAfterEatJam" }) do
    init["Arena" .. method] = function(name)
        local ai = aiOf(name)
        if ai ~= nil then
            pcall(function() ai[method](ai) end)
        end
    end
end

Butcher = Butcher or {}
for _, fn in ipairs({ "CreateBottle", "CreateKnife", "CreateJam", "OnWithHelmet" }) do
    Butcher[fn] = function(butcher, ...)
        log(fn, butcher, ...)
    end
end

function BossButcher.main()
end
