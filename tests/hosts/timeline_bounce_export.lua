-- Opens the session whose Reelbox state check_timeline_bounce.sh wrote (HOST on, in timeline mode),
-- and exports REELBOX_EXPORT_SECONDS seconds from the sample REELBOX_EXPORT_FROM_SAMPLE as 32-bit float WAV.
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session(os.getenv("REELBOX_SESSION_DIR"), "recall")
assert(s, "the session could not be loaded")
-- The restored playlist is read and published by the plug-in's own threads.
ARDOUR.LuaAPI.usleep(1000000)
print("block " .. s:get_block_size())
local export = s:simple_export()
export:set_name("bounce")
export:set_folder(os.getenv("REELBOX_EXPORT_DIR"))
local from = tonumber(os.getenv("REELBOX_EXPORT_FROM_SAMPLE"))
export:set_range(from, from + 48000 * tonumber(os.getenv("REELBOX_EXPORT_SECONDS")))
assert(export:set_preset("6f1e2d0a-5b7c-4c1e-9a55-2f6f0c1d7e31"), "the export preset was not found")
assert(export:run_export(), "the export failed")
print("exported")
io.stdout:flush()
