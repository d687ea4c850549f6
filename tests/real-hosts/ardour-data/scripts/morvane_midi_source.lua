ardour {
	["type"]    = "dsp",
	name        = "Morvane Test MIDI Source",
	category    = "Utility",
	license     = "MIT",
	author      = "Brackenmoor",
	description = [[Passes audio through and, for the first blocks while the transport rolls, adds a fixed pattern of notes and control changes to the MIDI stream; records every message it adds.]]
}

-- Shared memory: [0] number of recorded messages, then per message its sample position, counted
-- from the start of the roll, and its three bytes.
local kCapacity = 4000
local kFields = 4
local kBlocks = 46 -- a little under a second at 48 kHz and 1024 frames

local samplesSoFar = 0
local block = 0

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	self:shmem():allocate (1 + kCapacity * kFields)
	self:shmem():clear ()
end

-- The pattern of one block: a note on, two control changes at the same offset on another
-- channel, the note off, and a control change on the block's last frame; offsets move with
-- the block number.
local function pattern (frames)
	local base = (block * 37) % math.max (1, frames - 200)
	local note = 36 + block % 48
	return {
		{ base,       { 0x90, note, 100 } },
		{ base + 11,  { 0xB3, 1, block % 128 } },
		{ base + 11,  { 0xB3, 7, 127 - block % 128 } },
		{ base + 150, { 0x80, note, 64 } },
		{ frames - 1, { 0xB0, 64, (block % 2) * 127 } },
	}
end

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
	end
	if not Session:transport_rolling () then return end
	if block >= kBlocks then
		samplesSoFar = samplesSoFar + n_samples
		return
	end
	local shm = self:shmem ()
	local store = shm:to_int (0):array ()
	local count = shm:atomic_get_int (0)
	local out = 1
	for _, event in ipairs (pattern (n_samples)) do
		local offset, bytes = event[1], event[2]
		if offset >= 0 and offset < n_samples and count < kCapacity then
			midiout[out] = { time = offset + 1, data = bytes }
			out = out + 1
			local at = 1 + count * kFields
			store[at + 1] = samplesSoFar + offset
			store[at + 2] = bytes[1]
			store[at + 3] = bytes[2]
			store[at + 4] = bytes[3]
			count = count + 1
		end
	end
	shm:atomic_set_int (0, count)
	samplesSoFar = samplesSoFar + n_samples
	block = block + 1
end
