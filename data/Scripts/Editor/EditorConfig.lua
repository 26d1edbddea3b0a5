-- The editor's configuration module: the editor interface's SaveEditorConfig
-- calls SaveConfig.
function EditorConfig.SaveConfig()
    print("EditorConfig: SaveConfig called")
end

function EditorConfig.main()
end
