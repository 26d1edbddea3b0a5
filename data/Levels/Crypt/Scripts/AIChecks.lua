-- The crypt's AI checks: while the lycanthrope's AI drives it, its own
-- target search (the one its weapons use) aims only at what its chase-and-act
-- state is after; the first target found is logged once.
local LYCAN = "Lycan"

function CryptAIChecks.Watch()
    local lycan = Game.GetEntity(LYCAN)
    if lycan ~= nil and lycan.Life <= 0 then
        return
    end
    -- Relation mode 3 (same team) would find no enemy of its own: only the
    -- AI state's target passes without the relation test.
    local target = lycan and lycan:GetViewTarget(180, 5000, 3, 1)
    if target ~= nil then
        print("AI: Lycan aims at " .. target.Name)
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "lycanaim", "CryptAIChecks.Watch")
end

function CryptAIChecks.main()
    Game.AddScheduledFunc(Game.GetTime() + 0.25, "lycanaim", "CryptAIChecks.Watch")
end
