-- The mechanical monster's hook module in the boss halls: every call is
-- logged as the arena logs its hooks ("Arena hook: MechanicalM.<hook>(...)").
-- Its hall has the recharge point "Smart_PosRechargeMech" and eight loose
-- mechanical pieces the boss pulls in its second phase. A recharge's end is
-- answered as a level would: the first with "OnElectrocutedEnd" (the player
-- caught it), the next with "OnRechargeEnd"; after the second the boss enters
-- its telekinesis phase ("OnPhase2"). Thrown pieces land and are put back
-- into play ("InsertTelekObj").
local PIECES = 8
local LANDING = 1.5
local recharges = 0

local function text(v)
    return init.ArenaText(v)
end

local function log(fn, ...)
    init.ArenaRecordCall("MechanicalM", fn, ...)
end

local function aiOf(name)
    local e = Game.GetEntity(name)
    return e ~= nil and e.oAI or nil
end

-- The recharge run's moves carry the boss as its walk and run do.
local function rechargeMoves()
    local cls = Act.GetClass("MechanicalM")
    if cls == nil then
        return
    end
    for _, a in ipairs({ { "RechargeWalkInit", 0, 200 }, { "RechargeWalk", 200, 200 }, { "RechargeWalkEnd", 200, 0 },
                         { "RechargeRunInit", 0, 450 }, { "RechargeRun", 450, 450 }, { "RechargeRunEnd", 450, 0 } }) do
        if Act.GetAction(a[1]) == 1 then
            Act.SetAct("UseDisp", 1)
            Act.SetAct("DispType", 1)
            local act = cls:GetAct(a[1])
            act.InitVel = V3D(0, 0, -a[2])
            act.EndVel = V3D(0, 0, -a[3])
        end
    end
end

-- The hall before its boss comes: the recharge point behind the boss and
-- the pieces in a ring round it.
function BossMechanicalM.SetUpHall(at)
    if at == nil then
        return
    end
    rechargeMoves()
    local point = AISpec.CreateSmartObject()
    point.Name = "Smart_PosRechargeMech"
    point.RawType = "rechargemech"
    local data = point:CreateSmartData()
    data.UsableBy = "MechanicalM"
    data.PickAction = "Recharge"
    -- a hip above the floor, where the walk to it finds the floor below
    data.Pos = V3D(at.x, at.y + 60, at.z + 900)
    AISpec.ActivateSmartObject("Smart_PosRechargeMech")
    for i = 1, PIECES do
        local a = 2 * math.pi * i / PIECES
        local name = string.format("MechPiece%02d", i)
        Game.CreateEntity(name, "SteeringEntMechanicalM", V3D(at.x + 700 * math.cos(a), at.y + 60,
                                                               at.z + 700 * math.sin(a)))
    end
    print(string.format("BossHalls: the mechanical hall has its recharge point and %d pieces", PIECES))
end

function init.ArenaMechRechargeEnd(name)
    local ai = aiOf(name)
    if ai == nil then
        return
    end
    recharges = recharges + 1
    if recharges == 1 then
        log("OnElectrocutedEnd", name)
        ai:OnElectrocutedEnd()
    else
        log("OnRechargeEnd", name)
        ai:OnRechargeEnd()
    end
    if recharges == 2 then
        log("OnPhase2", name)
        ai:OnPhase2()
    end
end

-- The throw's wind-up leads into the throw, which hurls the pieces.
function init.ArenaMechThrowInit(name)
    local e = Game.GetEntity(name)
    if e ~= nil and e.oActCtrl ~= nil then
        e.oActCtrl.ForceAction = "AttackThrow"
    end
end

function init.BossMechPieceLands(boss, piece)
    local ai = aiOf(boss)
    local p = Game.GetEntity(piece)
    if ai ~= nil and p ~= nil then
        ai:InsertTelekObj(p)
    end
end

MechanicalM = MechanicalM or {}
for _, fn in ipairs({ "LaunchFirstRechargeScene", "OnGoToRechargeElectPhase", "PerformDamageOnSeekingSmartObject",
                      "HasTelekObjAbove", "OnMagnetObject" }) do
    MechanicalM[fn] = function(...)
        log(fn, ...)
    end
end
local function landing(fn)
    return function(boss, piece, ...)
        log(fn, boss, piece, ...)
        Game.AddScheduledFunc(Game.GetTime() + LANDING, "mechland" .. text(piece), "init.BossMechPieceLands",
                              text(boss), text(piece))
    end
end
MechanicalM.OnThrowObject = landing("OnThrowObject")
MechanicalM.OnUnmagnetObject = landing("OnUnmagnetObject")

function BossMechanicalM.main()
end
