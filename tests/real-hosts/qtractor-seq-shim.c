/* Preloaded into qtractor on machines without an ALSA sequencer (no /dev/snd/seq): opening the
 * "default" sequencer answers a handle on which every sequencer call does nothing, so qtractor
 * starts its engine instead of stopping at a modal error. Calls that take no handle (sizes,
 * info records in the caller's memory) go on to ALSA itself.
 *
 * With MORVANE_IDLE_LOG set it also notes, one line per call, the monotonic time in seconds of
 * each effEditIdle the host sends to a loaded VST module, so the caller can tell its rate.
 * With MORVANE_SEQ_LOG set it notes every event qtractor sends to the sequencer, one line each:
 * "note-on CHANNEL KEY VELOCITY", "note-off ...", "note ..." (a note with its length), "control CHANNEL NUMBER VALUE" or "event TYPE". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int silent_handle;

int snd_seq_open(void** handle, const char* name, int streams, int mode) {
    (void)streams; (void)mode;
    if (!handle || !name || strcmp(name, "default") != 0) return -ENOENT;
    *handle = &silent_handle;
    return 0;
}

int snd_seq_event_input(void* seq, void** event) { (void)seq; if (event) *event = NULL; return -EAGAIN; }
int snd_seq_client_id(void* seq) { (void)seq; return 128; }

/* Calls that answer "nothing there": enumerations end at once, lookups find nothing. */
#define ANSWER_NONE(name) int name(void) { return -ENOENT; }
ANSWER_NONE(snd_seq_query_next_client)
ANSWER_NONE(snd_seq_query_next_port)
ANSWER_NONE(snd_seq_query_port_subscribers)
ANSWER_NONE(snd_seq_get_any_client_info)
ANSWER_NONE(snd_seq_get_any_port_info)

/* Calls that succeed without doing anything. */
#define ANSWER_ZERO(name) int name(void) { return 0; }
ANSWER_ZERO(snd_seq_close)
ANSWER_ZERO(snd_seq_set_client_name)
ANSWER_ZERO(snd_seq_alloc_queue)
ANSWER_ZERO(snd_seq_free_queue)
ANSWER_ZERO(snd_seq_control_queue)
ANSWER_ZERO(snd_seq_create_simple_port)
ANSWER_ZERO(snd_seq_delete_simple_port)
ANSWER_ZERO(snd_seq_drain_output)
ANSWER_ZERO(snd_seq_drop_input)
ANSWER_ZERO(snd_seq_drop_output)
ANSWER_ZERO(snd_seq_event_input_pending)
ANSWER_ZERO(snd_seq_get_port_info)
ANSWER_ZERO(snd_seq_set_port_info)
ANSWER_ZERO(snd_seq_get_queue_status)
ANSWER_ZERO(snd_seq_get_queue_tempo)
ANSWER_ZERO(snd_seq_set_queue_tempo)
ANSWER_ZERO(snd_seq_set_queue_timer)
ANSWER_ZERO(snd_seq_poll_descriptors)
ANSWER_ZERO(snd_seq_poll_descriptors_count)
ANSWER_ZERO(snd_seq_remove_events)
ANSWER_ZERO(snd_seq_subscribe_port)
ANSWER_ZERO(snd_seq_unsubscribe_port)

/* An ALSA sequencer event: its type in byte 0, its data from byte 16 on (channel, then key and
 * velocity of a note; a controller's number and value as 32-bit integers at 20 and 24). */
enum { kNoteEvent = 5, kNoteOnEvent = 6, kNoteOffEvent = 7, kControllerEvent = 10, kEventData = 16 };

static void note_sequencer_event(const unsigned char* event) {
    const char* path = getenv("MORVANE_SEQ_LOG");
    /* Type 0 is qtractor's own system event, sent many times a second: not the track's MIDI. */
    if (!path || !event || event[0] == 0) return;
    FILE* log = fopen(path, "a");
    if (!log) return;
    const unsigned char* data = event + kEventData;
    if (event[0] == kNoteEvent || event[0] == kNoteOnEvent || event[0] == kNoteOffEvent) {
        const char* kind = event[0] == kNoteEvent ? "note" : event[0] == kNoteOnEvent ? "note-on" : "note-off";
        fprintf(log, "%s %u %u %u\n", kind, data[0], data[1], data[2]);
    } else if (event[0] == kControllerEvent) {
        uint32_t number;
        int32_t value;
        memcpy(&number, data + 4, sizeof number);
        memcpy(&value, data + 8, sizeof value);
        fprintf(log, "control %u %u %d\n", data[0], number, value);
    } else {
        fprintf(log, "event %u\n", event[0]);
    }
    fclose(log);
}

int snd_seq_event_output(void* seq, void* event) { (void)seq; note_sequencer_event(event); return 0; }
int snd_seq_event_output_direct(void* seq, void* event) { (void)seq; note_sequencer_event(event); return 0; }

/* The effect record starts with a 32-bit magic; its dispatcher pointer sits at offset 8. */
enum { kEditIdleOpcode = 19 };
typedef intptr_t (*Dispatcher)(void*, int32_t, int32_t, intptr_t, void*, float);
typedef void* (*EntryPoint)(void*);
static Dispatcher module_dispatcher;
static EntryPoint module_entry;

static intptr_t noting_dispatcher(void* effect, int32_t opcode, int32_t index, intptr_t value,
                                  void* ptr, float opt) {
    if (opcode == kEditIdleOpcode) {
        FILE* log = fopen(getenv("MORVANE_IDLE_LOG"), "a");
        if (log) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            fprintf(log, "%.6f\n", now.tv_sec + now.tv_nsec / 1e9);
            fclose(log);
        }
    }
    return module_dispatcher(effect, opcode, index, value, ptr, opt);
}

static void* noting_entry(void* host_callback) {
    void* effect = module_entry(host_callback);
    if (effect) {
        Dispatcher* slot = (Dispatcher*)((char*)effect + 8);
        module_dispatcher = *slot;
        *slot = noting_dispatcher;
    }
    return effect;
}

void* dlsym(void* library, const char* symbol) {
    static void* (*real_dlsym)(void*, const char*);
    if (!real_dlsym) real_dlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!real_dlsym) real_dlsym = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    void* found = real_dlsym(library, symbol);
    if (found && getenv("MORVANE_IDLE_LOG") && strcmp(symbol, "VSTPluginMain") == 0) {
        module_entry = (EntryPoint)found;
        return (void*)noting_entry;
    }
    return found;
}
