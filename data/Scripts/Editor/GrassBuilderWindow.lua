-- The grass painter's tool window: the painter calls these as its window
-- opens and closes; the window's own controls are the editor host's.
function GrassBuilderWindow.ShowWindow()
    print("GrassBuilderWindow: shown, preset " .. tostring(Editor.GetGrassBuilder().materialPreset))
end

function GrassBuilderWindow.CloseWindow()
    print("GrassBuilderWindow: closed")
end

function GrassBuilderWindow.main()
end
