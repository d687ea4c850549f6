-- Runs the module in Ardour's headless session: a MIDI track with a Lua processor that
-- generates notes and control changes, the module, and a Lua processor that records the MIDI
-- it sees. Rolls the transport for about a second, then checks that every message fed into
-- the module came out of it unchanged, in order, at the same sample position, once.
--
-- Environment: MORVANE_SESSION_DIR (a new folder for the session), MORVANE_PLUGIN_NAME (the
-- name the scanner cached). Prints "ardour-midi: PASS" or "ardour-midi: FAIL ...".

local function say (...)
	print (...)
	io.stdout:flush ()
end

local kFields = 4

-- The messages a test processor recorded: { position, status, data1, data2 } each.
local function recorded (processor)
	local shm = processor:to_insert ():plugin (0):to_luaproc ():shmem ()
	local store = shm:to_int (0):array ()
	local messages = {}
	for k = 0, shm:atomic_get_int (0) - 1 do
		local at = 1 + k * kFields
		messages[#messages + 1] = { store[at + 1], store[at + 2], store[at + 3], store[at + 4] }
	end
	return messages
end

local function text (message)
	return string.format ("@%d %02X %02X %02X", message[1], message[2], message[3], message[4])
end

local function add (track, processor, what)
	assert (not processor:isnil (), what .. " could not be made")
	-- Index 0 puts it first among the track's own processors, so add in reverse order.
	assert (track:add_processor_by_index (processor, 0, nil, true) == 0, what .. " was refused")
end

-- Lists the differences between what went in and what came out; empty when they match.
local function differences (fed, seen)
	local found = {}
	for k = 1, math.max (#fed, #seen) do
		local a, b = fed[k], seen[k]
		if not a then
			found[#found + 1] = "extra " .. text (b)
		elseif not b then
			found[#found + 1] = "missing " .. text (a)
		elseif text (a) ~= text (b) then
			found[#found + 1] = "message " .. k .. ": fed " .. text (a) .. ", got " .. text (b)
		end
		if #found >= 10 then break end
	end
	return found
end

local function count_by_kind (messages)
	local notes, controls = 0, 0
	for _, m in ipairs (messages) do
		local kind = m[2] & 0xF0
		if kind == 0x80 or kind == 0x90 then notes = notes + 1 end
		if kind == 0xB0 then controls = controls + 1 end
	end
	return string.format ("%d messages (%d note, %d control change)", #messages, notes, controls)
end

local function run ()
	local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
	local stereo = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
	local tracks = Session:new_midi_track (midi, stereo, false, ARDOUR.PluginInfo (), nil, nil, 1,
		"through", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
	assert (tracks:size () == 1, "no MIDI track")
	local track = tracks:front ()

	local source = ARDOUR.LuaAPI.new_luaproc (Session, "Morvane Test MIDI Source")
	local module = ARDOUR.LuaAPI.new_plugin (Session, os.getenv ("MORVANE_PLUGIN_NAME"),
		ARDOUR.PluginType.LXVST, "")
	local recorder = ARDOUR.LuaAPI.new_luaproc (Session, "Morvane Test MIDI Recorder")
	add (track, recorder, "the recorder")
	add (track, module, "the module")
	add (track, source, "the source")
	say (string.format ("ardour-midi: %d Hz, %d frames a block", Session:sample_rate (),
		Session:get_block_size ()))

	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (1200000)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (200000)

	local fed, seen = recorded (source), recorded (recorder)
	say ("ardour-midi: in  " .. count_by_kind (fed))
	say ("ardour-midi: out " .. count_by_kind (seen))
	for k = 1, math.min (5, #fed) do
		say ("ardour-midi:   " .. text (fed[k]) .. "  ->  " .. (seen[k] and text (seen[k]) or "nothing"))
	end
	assert (#fed > 0, "the source fed no MIDI")
	local found = differences (fed, seen)
	for _, line in ipairs (found) do say ("ardour-midi:   " .. line) end
	assert (#found == 0, "the MIDI after the module differs from the MIDI fed in")
end

ARDOUR.config ():set_hide_dummy_backend (false)
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
assert (create_session (os.getenv ("MORVANE_SESSION_DIR"), "realhost", 48000), "no session")
local ok, failure = pcall (run)
close_session ()
say (ok and "ardour-midi: PASS" or ("ardour-midi: FAIL " .. tostring (failure)))
