-- Runs inside ardour7-lua: Kelvo as an insert on a track of a headless Ardour
-- session (dummy backend). Prints "PASS: ..." / "FAIL: ..." lines.
-- Usage: ardour7-lua ardour-session.lua FORMAT SESSION_DIR   (FORMAT: LV2 or VST3)

local format, dir = arg[1], arg[2]
local lv2Uri = "https://www.brimwork.com/plugins/kelvo"

local function check(what, ok, detail)
  print((ok and "PASS: " or "FAIL: ") .. format .. ": " .. what .. (detail and (" (" .. detail .. ")") or ""))
end

local function newKelvo(session)
  if format == "LV2" then
    return ARDOUR.LuaAPI.new_plugin(session, lv2Uri, ARDOUR.PluginType.LV2, "")
  end
  return ARDOUR.LuaAPI.new_plugin(session, "Kelvo", ARDOUR.PluginType.VST3, "")
end

-- The dummy backend's "Sine Wave" device: every capture port carries a sine
-- (its peak reads -18 dBFS on Ardour's meter), a real, paced audio source.
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_device_name("Sine Wave")

local session = create_session(dir, "kelvo", 48000)
assert(session, "could not create the session")

local _, ports = AudioEngine:get_backend_ports("", ARDOUR.DataType("audio"),
  ARDOUR.PortFlags.IsOutput | ARDOUR.PortFlags.IsPhysical, C.StringVector())
local capture = ports[4]

local function addTrack(name)
  -- No input auto-connection: Ardour makes it on a thread of its own, which on
  -- a busy machine ran after the connections below and added more sines.
  local track = session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, false):front()
  track:input():disconnect_all(nil)
  -- Different sines left and right, the same on both tracks.
  track:input():audio(0):connect(capture:at(0))
  track:input():audio(1):connect(capture:at(1))
  track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
  return track
end

local hosted = addTrack("hosted")
local reference = addTrack("reference")

local insert = newKelvo(session)
check("plug-in found and instantiated", not insert:isnil())
if insert:isnil() then
  close_session()
  return
end

check("inserted on the track", hosted:add_processor_by_index(insert, 0, nil, true) == 0)

-- Each track input hears exactly its own capture port, and nothing else.
local function onlyItsOwnSine(track)
  for channel = 0, 1 do
    for i = 0, capture:size() - 1 do
      if track:input():audio(channel):connected_to(capture:at(i)) ~= (i == channel) then
        return false
      end
    end
  end
  return true
end
local plugin = insert:to_plugininsert():plugin(0)

-- Something the saved state must carry back.
local nominalMinus12 = (-12 - -24) / (-6 - -24) -- normalised value of -12 dB on -24 .. -6
if format == "VST3" then
  ARDOUR.LuaAPI.set_processor_param(insert, 0, nominalMinus12)
  ARDOUR.LuaAPI.set_processor_param(insert, 3, 1)
else
  -- The LV2 presets are the program slots: "Program 7" makes slot 7 current.
  local preset = plugin:preset_by_label("Program 7")
  check("preset Program 7 listed", preset ~= nil)
  check("preset Program 7 loaded", preset ~= nil and plugin:load_preset(preset))
end

session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
sleep(2) -- long enough for Ardour's peak meters to settle on the steady sine
check("transport rolling", session:transport_rolling())
-- Forget what the meters held while the engine started (on a busy machine the
-- first cycles can glitch), then measure the steady sine alone.
hosted:peak_meter():reset_max()
reference:peak_meter():reset_max()
sleep(1)
check("each track hears only its own capture ports", onlyItsOwnSine(hosted) and onlyItsOwnSine(reference))

for channel = 0, 1 do
  local through = hosted:peak_meter():meter_level(channel, ARDOUR.MeterType.MeterPeak)
  local direct = reference:peak_meter():meter_level(channel, ARDOUR.MeterType.MeterPeak)
  local detail = string.format("channel %d: %.3f dB through Kelvo, %.3f dB without", channel + 1, through, direct)
  check("signal reaches the track", direct > -40, detail)
  -- Unchanged audio: the same peak to a hundredth of a dB.
  check("audio passes through unchanged", math.abs(through - direct) < 0.01, detail)
end
check("insert still active", insert:active())

session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
sleep(0.5)
session:save_state("", false, false, false, false, false)
close_session()

-- Reopen: the host hands the saved state back to a new instance.
session = load_session(dir, "kelvo")
check("session reopened", session ~= nil)
if session == nil then
  return
end
local reopened = session:route_by_name("hosted"):nth_plugin(0)
check("insert restored", not reopened:isnil())
if not reopened:isnil() then
  if format == "VST3" then
    local nominal = ARDOUR.LuaAPI.get_processor_param(reopened, 0, true)
    local stereo = ARDOUR.LuaAPI.get_processor_param(reopened, 3, true)
    check("Nominal restored", math.abs(nominal - nominalMinus12) < 1e-4, string.format("%.5f", nominal))
    check("Stereo restored", stereo > 0.5, string.format("%.1f", stereo))
  else
    -- Save again: the state now comes from the restored instance.
    session:save_state("", false, false, false, false, false)
    print("INFO: LV2 state saved again")
  end
end
close_session()
