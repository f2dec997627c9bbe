// The FFmpeg functions the sound and movie code calls, opened at the first use (see LateLibrary.h).
//
// Usage (inside namespace platform):
//   std::string error;
//   if (!ff::load(&error)) return fail(error);      // every entry point asks first
//   ff::avformat_open_input(&ctx, url, nullptr, &options);
//
// Each `ff::name` is a pointer of the exact type of FFmpeg's own `name`, filled by `load` from the shared
// libraries the program was built against; until then, and after a failed load, it is null. Inline
// helpers of FFmpeg's headers (av_q2d, AVERROR) are used as they are.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#define OBEL_FFMPEG_FUNCTIONS(X)                                                                              \
    X(av_channel_layout_compare) X(av_channel_layout_copy) X(av_channel_layout_default)                      \
    X(av_channel_layout_uninit) X(av_dict_free) X(av_dict_set) X(av_find_best_stream) X(av_frame_alloc)      \
    X(av_frame_free) X(av_frame_get_buffer) X(av_frame_unref) X(av_guess_format) X(av_interleaved_write_frame) \
    X(av_log_set_level) X(av_max_alloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts)         \
    X(av_packet_unref) X(av_read_frame) X(av_rescale_q) X(av_seek_frame) X(av_shrink_packet) X(av_strerror)  \
    X(av_write_trailer) X(avcodec_alloc_context3) X(avcodec_find_encoder_by_name) X(avcodec_flush_buffers)   \
    X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_from_context)                              \
    X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_receive_packet) X(avcodec_send_frame) \
    X(avcodec_send_packet) X(avformat_alloc_output_context2) X(avformat_close_input)                          \
    X(avformat_find_stream_info) X(avformat_free_context) X(avformat_index_get_entries_count)                \
    X(avformat_index_get_entry) X(avformat_new_stream) X(avformat_open_input) X(avformat_write_header)       \
    X(avio_closep) X(avio_open2) X(avio_size) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free)              \
    X(swr_get_out_samples) X(swr_init) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)

namespace platform::ff {

// Opens the libraries and fills every pointer, once for the process. False, with `error` saying what is
// missing, when they cannot be opened; every later call answers the same.
bool load(std::string* error = nullptr);
// Whether a load has succeeded, without loading.
bool loaded();

#define OBEL_FFMPEG_DECLARE(name) extern decltype(&::name) name;
OBEL_FFMPEG_FUNCTIONS(OBEL_FFMPEG_DECLARE)
#undef OBEL_FFMPEG_DECLARE

}  // namespace platform::ff
