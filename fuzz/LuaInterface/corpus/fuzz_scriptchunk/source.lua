local t = {1, 2.5, 'three', x = {y = true}}
local function count(...) local n = select('#', ...) return n, ... end
function Module.main()
  local s = 0
  for i, v in ipairs(t) do if type(v) == 'number' then s = s + v * i end end
  local up = 0
  local inc = function(d) up = up + d return up end
  while s > 1 do s = s / 2 inc(1) end
  return count(s, up, t.x.y, nil, -1e300, 'a\0b')
end
