-- Makes an Ardour session with one bus holding Reelbox (VST3) and saves it. Run by
-- check_session_recall.sh through Ardour's headless ardour7-lua; paths come from the environment.
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(os.getenv("REELBOX_SESSION_DIR"), "recall", 48000)
assert(s, "the session could not be created")
local routes = s:new_audio_route(1, 2, nil, 1, "Player", ARDOUR.PresentationInfo.Flag.AudioBus,
                                 ARDOUR.PresentationInfo.max_order)
-- As Ardour's window makes new busses (its preference "strict I/O" is on by default, while the
-- headless tool's is off): the bus keeps its two outputs, which the main output feeds, and the
-- plug-in's preview outputs wait to be routed.
routes:front():set_strict_io(true)
local plugin = ARDOUR.LuaAPI.new_plugin(s, "Reelbox", ARDOUR.PluginType.VST3, "")
assert(not plugin:isnil(), "Reelbox (VST3) was not found")
assert(routes:front():add_processor_by_index(plugin, 0, nil, true) == 0, "Reelbox could not be inserted")
s:save_state("", false, false, false, false, false)
print("session saved")
io.stdout:flush()
