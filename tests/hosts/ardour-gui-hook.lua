-- The body of a Lua callback hook that tests/hosts/ardour-gui.sh installs in
-- Ardour's GUI (the "ui_scripts" file of a private configuration folder):
-- Ardour runs it on its GUI thread on every signal; on the 0.1 s timer it
-- looks for a request file in the mailbox folder, runs the Lua code in it and
-- writes the reply ("ok" or "error MESSAGE", then whatever the code passed to
-- out(...)). Globals the requests set stay for the next requests.
-- MAILBOX is replaced by the script with the mailbox folder's path.
local mailbox = [==[MAILBOX]==]
local env = setmetatable({}, { __index = _ENV })
local announced = false

local function write(name, text)
  local file = io.open(mailbox .. "/" .. name .. ".tmp", "w")
  if not file then return end
  file:write(text)
  file:close()
  os.rename(mailbox .. "/" .. name .. ".tmp", mailbox .. "/" .. name)
end

return function (signal, ...)
  if signal ~= LuaSignal.LuaTimerDS then return end
  if not announced then
    announced = true
    write("ready", "ready\n")
  end
  local path = mailbox .. "/request.lua"
  local file = io.open(path, "r")
  if not file then return end
  local code = file:read("a")
  file:close()
  os.remove(path)
  local lines = {}
  env.out = function (...)
    local parts = {}
    for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    lines[#lines + 1] = table.concat(parts, " ")
  end
  local chunk, err = load(code, "request", "t", env)
  local ok = false
  if chunk then ok, err = pcall(chunk) end
  write("reply.txt", (ok and "ok" or ("error " .. tostring(err))) .. "\n" .. table.concat(lines, "\n") .. "\n")
end
