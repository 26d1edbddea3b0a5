-- The editor's start-up: the editor interface as each level's scripts find
-- it, and, in tool mode, the editor host's menu for the level.
local function report(text)
    print("Editor: " .. text)
end

function EditorIni.Start()
    print("EditorIni: Start called")
    EditorConfig.BindDefaultKeys()
    local editor = Game.GetEditorInterface()
    if editor == nil then
        report("no editor interface")
        return
    end
    report("interface " .. tostring(editor))
    report("GetMaxSectors " .. tostring(editor:GetMaxSectors()))
    editor:SetSectorFromArray(5, 12)
    report("sector entry 5 = " .. tostring(editor:GetSectorFromArray(5)))
    editor:ClearSectorArray()

    editor:DeleteCallback("Editor.LevelCallback")
    local callback = editor:NewCallback("Editor.LevelCallback")
    local second = editor:NewCallback("Editor.LevelCallback")
    report("callback made " .. tostring(callback ~= nil) .. ", second of that name refused " .. tostring(second == nil))
    if callback ~= nil then
        callback.Comment = "Runs when the level starts"
        report("callback comment '" .. tostring(callback.Comment) .. "'")
    end

    editor:CreatePopUpMenu()
    editor:AddPopUpMenuItem_String("Reload", "MapCallbacks.OnLevelStarted('popup')")
    editor:AddPopUpMenuItem_Separator()
    local tools = editor:AddPopUpMenuItem_SubMenu("Tools")
    editor:AddPopUpMenuItem_SubMenuItem_String("Save", "EditorConfig.SaveConfig()")
    report("popup menu holds " .. tostring(tools + 1) .. " items")

    if Game.Get("ToolMode") == 1 then
        local menu = editor:AddMenu("Level", "LevelMenu", 0)
        local item = editor:AddSubMenuItem("Level", "Reload level", 1)
        report("tool mode menu " .. tostring(menu ~= nil) .. ", item " .. tostring(item ~= nil))
        report("GetTabSize " .. tostring(editor:GetTabSize()))
    end
    MapCallbacks.OnLevelStarted(Game.GetLevelPath())
end

-- The undo history tells whether undo and redo are possible.
function EditorIni.EnableUndo(available)
    print("EditorIni: undo " .. tostring(available))
end

function EditorIni.EnableRedo(available)
    print("EditorIni: redo " .. tostring(available))
end

function EditorIni.main()
end
