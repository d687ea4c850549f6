ardour {
	["type"]    = "dsp",
	name        = "Morvane Test MIDI Recorder",
	category    = "Utility",
	license     = "MIT",
	author      = "Brackenmoor",
	description = [[Passes audio and MIDI through and records every MIDI message it sees.]]
}

-- Shared memory: [0] number of recorded messages, then per message its sample position, counted
-- like the source counts it (frames processed while the transport rolls), and its three bytes
-- (0 where the message is shorter).
local kCapacity = 4000
local kFields = 4

local samplesSoFar = 0

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	self:shmem():allocate (1 + kCapacity * kFields)
	self:shmem():clear ()
end

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
	end
	local shm = self:shmem ()
	local store = shm:to_int (0):array ()
	local count = shm:atomic_get_int (0)
	local out = 1
	for _, event in ipairs (midiin) do
		midiout[out] = event
		out = out + 1
		if count < kCapacity then
			local at = 1 + count * kFields
			local bytes = event.data
			store[at + 1] = samplesSoFar + event.time - 1
			store[at + 2] = bytes[1] or 0
			store[at + 3] = bytes[2] or 0
			store[at + 4] = bytes[3] or 0
			count = count + 1
		end
	end
	shm:atomic_set_int (0, count)
	if Session:transport_rolling () then samplesSoFar = samplesSoFar + n_samples end
end
