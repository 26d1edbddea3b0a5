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
    Act.SetCls("ModelFilePath", "Models/Characters/Walker/Walker.M3D")
    Act.SetCls("Life", 120)
    Act.SetCls("Radius", 35)
    Act.SetCls("HiCapsule", 160)
    Act.SetCls("Mass", 80)
    Act.SetCls("UserSlotFPS", 30)
    Act.SetCls("TurnAngLimit", 60)
    Act.SetCls("Size", "average")
    local actions = {
        { "Relax", "Models/Characters/Walker/Idle.M3D", 1 },
        { "Walk", "Models/Characters/Walker/Walk.M3D", 1 },
        { "Run", "Models/Characters/Walker/Walk.M3D", 1 },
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

function Preload.main()
    local walker = Preload.BuildWalkerClass()
    if walker ~= nil then
        saveWalkerEvents(walker)
    end
    -- The frame rate and the frame counters stay on screen, loading frames included.
    Game.Set("R_ShowInfo", 1)
    Game.Set("R_ShowFrame", 1)
    -- Every frame carries the version text at the top right.
    Game.Set("RenderGameVersion", "1")
    Preload.ready = table.concat(shared, ", ")
    print(string.format("Preload.main: shared resources ready (%s)", Preload.ready))
end
