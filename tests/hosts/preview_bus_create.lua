-- Makes an Ardour session with Reelbox (VST3) on a bus whose four outputs follow the plug-in's two
-- buses: the main output to the master's inputs 1-2, the "Preview" output to a bus of its own,
-- which feeds the master's inputs 3-4 (the master grows to four channels), and saves it. Run by
-- check_preview_bus.sh through Ardour's headless ardour7-lua; paths come from the environment.
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(os.getenv("REELBOX_SESSION_DIR"), "preview", 48000)
assert(s, "the session could not be created")
local flags = ARDOUR.PresentationInfo.Flag.AudioBus
-- Kept in locals: a route list that Lua collects takes its routes with it.
local players = s:new_audio_route(1, 2, nil, 1, "Player", flags, ARDOUR.PresentationInfo.max_order)
local player = players:front()
-- Without strict I/O the bus takes as many outputs as the plug-in has.
player:set_strict_io(false)
local plugin = ARDOUR.LuaAPI.new_plugin(s, "Reelbox", ARDOUR.PluginType.VST3, "")
assert(not plugin:isnil(), "Reelbox (VST3) was not found")
assert(player:add_processor_by_index(plugin, 0, nil, true) == 0, "Reelbox could not be inserted")
assert(player:n_outputs():n_audio() == 4, "the bus has " .. player:n_outputs():n_audio() .. " outputs, not 4")
print("outputs " .. player:n_outputs():n_audio())

local previews = s:new_audio_route(2, 2, nil, 1, "Preview", flags, ARDOUR.PresentationInfo.max_order)
local preview = previews:front()
local master = s:master_out()
for _ = 1, 2 do
    master:input():add_port("", nil, ARDOUR.DataType("audio"))
    master:output():add_port("", nil, ARDOUR.DataType("audio"))
end
for i = 0, 3 do
    player:output():audio(i):disconnect_all()
end
for i = 0, 1 do
    preview:input():audio(i):disconnect_all()
    preview:output():audio(i):disconnect_all()
    player:output():audio(i):connect(master:input():audio(i):name())
    player:output():audio(i + 2):connect(preview:input():audio(i):name())
    preview:output():audio(i):connect(master:input():audio(i + 2):name())
end
-- Channels go straight through: no panner spreads them over the four outputs.
for _, route in ipairs({player, preview, master}) do
    route:panner_shell():set_bypassed(true)
end
s:save_state("", false, false, false, false, false)
print("session saved")
io.stdout:flush()
