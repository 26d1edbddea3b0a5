-- The editor view's script side: what a helper's tag shows and what a link does.
EditorViewport = EditorViewport or {}

-- Returning 0 lets the view print the helper's name on its tag; torches
-- draw nothing of their own.
function EditorViewport.OnDrawHelper(helper, highlighted, depth)
    return 0
end

function EditorViewport.OnLink(helper, target)
    print(string.format("Editor: linked %s to %s", helper.Text, target.Text))
    return 0
end

function EditorViewport.main()
end
