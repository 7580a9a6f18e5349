-- Opens the session check_preview_bus.sh made, says "ready" so that the script can send its OSC
-- message, waits for it, and exports the master's four channels as 32-bit float WAV.
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session(os.getenv("REELBOX_SESSION_DIR"), "preview")
assert(s, "the session could not be loaded")
-- The restored playlist is read and published by the plug-in's own threads.
ARDOUR.LuaAPI.usleep(1000000)
print("ready")
io.stdout:flush()
ARDOUR.LuaAPI.usleep(1500000)
print("block " .. s:get_block_size())
local export = s:simple_export()
export:set_name("preview")
export:set_folder(os.getenv("REELBOX_EXPORT_DIR"))
export:set_range(0, 48000 * tonumber(os.getenv("REELBOX_EXPORT_SECONDS")))
assert(export:set_preset("6f1e2d0a-5b7c-4c1e-9a55-2f6f0c1d7e31"), "the export preset was not found")
assert(export:run_export(), "the export failed")
print("exported")
io.stdout:flush()
