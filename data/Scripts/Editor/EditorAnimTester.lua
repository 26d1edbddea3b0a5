-- The animation tester calls this whenever the editor chooses an action.
function EditorAnimTester.OnActionChange(className, action)
    print(string.format("Editor: tester action %s %s", tostring(className), tostring(action)))
end

function EditorAnimTester.main()
end
