-- Makes an Ardour session with one audio track that holds the module, for a run of Ardour's
-- GUI that shows the module's editor. Prints "ardour-editor-session: P-<route id>-<processor
-- id>", the name of the plugin window that the session's UI state reopens.
--
-- Environment: MORVANE_SESSION_DIR (a new folder for the session), MORVANE_PLUGIN_NAME (the
-- name the scanner cached).

local function say (...)
	print (...)
	io.stdout:flush ()
end

local function run ()
	local tracks = Session:new_audio_track (2, 2, nil, 1, "morvane", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	assert (tracks:size () == 1, "no audio track")
	local track = tracks:front ()
	local module = ARDOUR.LuaAPI.new_plugin (Session, os.getenv ("MORVANE_PLUGIN_NAME"),
		ARDOUR.PluginType.LXVST, "")
	assert (not module:isnil (), "the module could not be made")
	assert (track:add_processor_by_index (module, 0, nil, true) == 0, "the module was refused")
	Session:save_state ("", false, false, false, false, false)
	say (string.format ("ardour-editor-session: P-%s-%s", track:to_stateful ():id ():to_s (),
		module:to_stateful ():id ():to_s ()))
end

ARDOUR.config ():set_hide_dummy_backend (false)
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
assert (create_session (os.getenv ("MORVANE_SESSION_DIR"), "editor", 48000), "no session")
local ok, failure = pcall (run)
close_session ()
say (ok and "ardour-editor-session: made" or ("ardour-editor-session: FAIL " .. tostring (failure)))
