-- The editor's configuration module: the editor interface's SaveEditorConfig
-- calls SaveConfig.
function EditorConfig.SaveConfig()
    print("EditorConfig: SaveConfig called")
end

-- The editor view's default keys (the "EditorIn" actions): the mouse
-- buttons click, the arrows and Page Up/Down move the editor camera, letters
-- pick the tools. A key the user bound in that set already keeps its action.
local defaultKeys = {
    {"CLICK", "Click1"}, {"RCLCK", "Click2"}, {"MCLCK", "Click3"}, {"SHFT", "Shift"}, {"CTRL", "Ctrl"},
    {"ALT", "Alt"}, {"UP", "Up"}, {"DOWN", "Down"}, {"LEFT", "Left"}, {"RIGHT", "Right"},
    {"PgUp", "Elevate"}, {"PgDn", "Descend"}, {"Q", "Select"}, {"T", "Translate"}, {"R", "Rotate"},
    {"G", "Scale"}, {"L", "Link"}, {"DEL", "Delete"}, {"N", "New"}, {"C", "Copy"}, {"F", "LookAt"},
    {"B", "BringToCamera"}, {"V", "SwitchView"}, {"Z", "Undo"}, {"Y", "Redo"},
}

function EditorConfig.BindDefaultKeys()
    local bound = 0
    for _, key in ipairs(defaultKeys) do
        if Input.GetEntry("Kb", key[1], "EditorIn") == "" and Input.AssingEntry("Kb", key[1], 0, "EditorIn", key[2]) == 0 then
            bound = bound + 1
        end
    end
    print(string.format("EditorConfig: %d default editor keys bound, T is %s", bound, Input.GetEntry("Kb", "T", "EditorIn")))
end

function EditorConfig.main()
end
