// libjpeg driven a row at a time. Its errors leave through longjmp, so every
// call into it is made from a frame with nothing to destroy, and the next
// pipeline's exceptions are held until libjpeg has been left.
#include "general/jpeg_encoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace tint {

struct JpegEncoder::State {
    ~State() {
        if (created) jpeg_destroy_compress(&info);
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_destination_mgr destination{};
    std::jmp_buf jump{};
    bool created = false;
    Pipeline* next = nullptr;
    std::exception_ptr pending;  // thrown by the next pipeline
    char message[JMSG_LENGTH_MAX] = {};
    unsigned char out[1 << 16] = {};
    std::vector<unsigned char> row;
    size_t filled = 0;      // bytes of `row` so far
    unsigned rowsLeft = 0;  // rows libjpeg still expects
    JSAMPROW rowPointer = nullptr;
    unsigned width = 0, height = 0;
    int quality = 0;
};

namespace {

using State = JpegEncoder::State;

State& stateOf(j_common_ptr info) {
    return *static_cast<State*>(info->client_data);
}

[[noreturn]] void onError(j_common_ptr info) {
    State& state = stateOf(info);
    (*info->err->format_message)(info, state.message);
    std::longjmp(state.jump, 1);
}

void onMessage(j_common_ptr, int) {}

void startOutput(j_compress_ptr info) {
    State& state = stateOf(reinterpret_cast<j_common_ptr>(info));
    info->dest->next_output_byte = state.out;
    info->dest->free_in_buffer = sizeof state.out;
}

// Passes `length` bytes of the buffer on; false when the next pipeline threw.
bool passOn(State& state, size_t length) {
    try {
        state.next->write(state.out, length);
        return true;
    } catch (...) {
        state.pending = std::current_exception();
        return false;
    }
}

boolean fullOutput(j_compress_ptr info) {
    State& state = stateOf(reinterpret_cast<j_common_ptr>(info));
    if (!passOn(state, sizeof state.out)) std::longjmp(state.jump, 1);
    startOutput(info);
    return TRUE;
}

void endOutput(j_compress_ptr info) {
    State& state = stateOf(reinterpret_cast<j_common_ptr>(info));
    if (!passOn(state, sizeof state.out - info->dest->free_in_buffer)) std::longjmp(state.jump, 1);
}

// The calls into libjpeg, each from a frame of its own that a longjmp may skip.
void start(State& state) {
    jpeg_create_compress(&state.info);
    state.created = true;
    state.info.dest = &state.destination;
    state.info.image_width = state.width;
    state.info.image_height = state.height;
    state.info.input_components = 4;
    state.info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&state.info);
    jpeg_set_quality(&state.info, state.quality, TRUE);
    state.info.write_Adobe_marker = FALSE;
    state.info.write_JFIF_header = FALSE;
    jpeg_start_compress(&state.info, TRUE);
}
void writeRow(State& state) {
    jpeg_write_scanlines(&state.info, &state.rowPointer, 1);
}
void end(State& state) {
    jpeg_finish_compress(&state.info);
}

// False when libjpeg failed or the next pipeline threw.
bool guarded(State& state, void (*step)(State&)) {
    if (setjmp(state.jump) != 0) return false;
    step(state);
    return true;
}

[[noreturn]] void fail(State& state) {
    if (state.pending) std::rethrow_exception(state.pending);
    throw std::runtime_error(std::string("JPEG encoding failed: ") + state.message);
}

}  // namespace

JpegEncoder::JpegEncoder(Pipeline* next, unsigned width, unsigned height, int quality)
    : Pipeline("jpeg encoder", next), state_(std::make_unique<State>()) {
    State& state = *state_;
    state.next = next;
    state.info.err = jpeg_std_error(&state.errors);
    state.errors.error_exit = onError;
    state.errors.emit_message = onMessage;
    state.info.client_data = &state;
    state.row.resize(static_cast<size_t>(width) * 4);
    state.rowPointer = state.row.data();
    state.rowsLeft = height;
    state.width = width;
    state.height = height;
    state.quality = quality;
    state.destination.init_destination = startOutput;
    state.destination.empty_output_buffer = fullOutput;
    state.destination.term_destination = endOutput;
    if (!guarded(state, start)) fail(state);
}

JpegEncoder::~JpegEncoder() = default;

void JpegEncoder::write(unsigned char const* data, size_t length) {
    State& state = *state_;
    while (length > 0 && state.rowsLeft > 0) {
        size_t take = std::min(length, state.row.size() - state.filled);
        std::memcpy(state.row.data() + state.filled, data, take);
        state.filled += take;
        data += take;
        length -= take;
        if (state.filled < state.row.size()) break;
        if (!guarded(state, writeRow)) fail(state);
        state.filled = 0;
        --state.rowsLeft;
    }
}

void JpegEncoder::finish() {
    State& state = *state_;
    if (state.rowsLeft > 0) throw std::runtime_error("JPEG encoding ended before the last row");
    if (!guarded(state, end)) fail(state);
    getNext()->finish();
}

}  // namespace tint
