-- Opens the session whose Reelbox state was written from outside, lets the plug-in restore it and
-- saves the session again, so that the state in it is the plug-in's own. Run by
-- make_old_session_fixture.sh through Ardour's headless ardour7-lua.
AudioEngine:set_backend("None (Dummy)", "", "")
local s = load_session(os.getenv("REELBOX_SESSION_DIR"), "recall")
assert(s, "the session could not be loaded")
-- The restored playlist is read and published by the plug-in's own threads.
ARDOUR.LuaAPI.usleep(1000000)
s:save_state("", false, false, false, false, false)
print("session saved")
io.stdout:flush()
