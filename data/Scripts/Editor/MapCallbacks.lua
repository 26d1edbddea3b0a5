-- The editor's map callbacks: what the editor runs for a level's map.
function MapCallbacks.OnLevelStarted(levelPath)
    print("MapCallbacks: OnLevelStarted " .. tostring(levelPath))
end

function MapCallbacks.main()
end
