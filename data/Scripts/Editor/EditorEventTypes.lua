-- The frame events the testers offer: a "Sound" filter whose "Step" events
-- carry a volume and a pitch, and the action filter that lets every action
-- through. Built for both testers through the Editor library.
function EditorEventTypes.ActionFilterAll(className, action)
    return 1
end

function EditorEventTypes.Build()
    Editor.AddEventFilter("Common", "Sound", "", "", "")
    Editor.AddEventTypeToFilter("Common", "Sound", "Step", "!AnmStepEvent", 0, 0, 0, "")
    Editor.AddEventParamsToType("Common", "Sound", "Step", "Volume", "INT", ",", 0, 100, 1, "0")
    Editor.AddEventParamsToType("Common", "Sound", "Step", "Pitch", "FLOAT", ",", -12, 12, 0.5, "0.0")
end

-- A track type of the track timing manager: the character cannot be hurt
-- while a segment of its "Invulnerable" track runs.
function EditorEventTypes.BuildTracks()
    local tracks = Editor.GetTrackTimingManager()
    tracks:AddFilter("Common", "Combat", "", "", "")
    tracks:AddTrackTypeToFilter("Common", "Combat", "Invulnerable", "EditorEventTypes.OnInvulnerable",
        "EditorEventTypes.OnInvulnerableMove", 0, 0, 0, "")
    tracks:AddRangeParamsToTrack("Common", "Combat", "Invulnerable", "Hits", "INT", ";", 0, 10, 1, "1")
    return tracks
end

function EditorEventTypes.OnInvulnerable()
end

function EditorEventTypes.OnInvulnerableMove()
end

function EditorEventTypes.main()
end
