#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/time.h>
#include <libavutil/tx.h>
#include <libswresample/swresample.h>
}

namespace varnelo {

// FFmpeg's libraries bring about a hundred more shared libraries with them
// (video codecs, TLS, network protocols): about 25 MB resident and 30 ms of
// loading and relocating. The program loads them when it first reads,
// resamples or analyses audio, not at its start: its code calls FFmpeg only
// through the table Ffmpeg() returns.
//
// Every FFmpeg function the program calls, with the library that holds it.
#define VARNELO_FFMPEG_FUNCTIONS(F)                                                                \
    F(Avutil, av_log_set_level)                                                                    \
    F(Avutil, av_strerror)                                                                         \
    F(Avutil, av_gettime_relative)                                                                 \
    F(Avutil, av_rescale)                                                                          \
    F(Avutil, av_rescale_q)                                                                        \
    F(Avutil, av_dict_set)                                                                         \
    F(Avutil, av_dict_free)                                                                        \
    F(Avutil, av_channel_layout_default)                                                           \
    F(Avutil, av_channel_layout_uninit)                                                            \
    F(Avutil, av_frame_alloc)                                                                      \
    F(Avutil, av_frame_free)                                                                       \
    F(Avutil, av_frame_unref)                                                                      \
    F(Avutil, av_malloc_array)                                                                     \
    F(Avutil, av_free)                                                                             \
    F(Avutil, av_tx_init)                                                                          \
    F(Avutil, av_tx_uninit)                                                                        \
    F(Swresample, swr_alloc_set_opts2)                                                             \
    F(Swresample, swr_init)                                                                        \
    F(Swresample, swr_free)                                                                        \
    F(Swresample, swr_convert)                                                                     \
    F(Swresample, swr_get_out_samples)                                                             \
    F(Avcodec, avcodec_find_decoder)                                                               \
    F(Avcodec, avcodec_descriptor_get)                                                             \
    F(Avcodec, avcodec_alloc_context3)                                                             \
    F(Avcodec, avcodec_parameters_to_context)                                                      \
    F(Avcodec, avcodec_open2)                                                                      \
    F(Avcodec, avcodec_free_context)                                                               \
    F(Avcodec, avcodec_send_packet)                                                                \
    F(Avcodec, avcodec_receive_frame)                                                              \
    F(Avcodec, avcodec_flush_buffers)                                                              \
    F(Avcodec, av_packet_alloc)                                                                    \
    F(Avcodec, av_packet_free)                                                                     \
    F(Avcodec, av_packet_unref)                                                                    \
    F(Avcodec, av_packet_get_side_data)                                                            \
    F(Avformat, avformat_alloc_context)                                                            \
    F(Avformat, avformat_open_input)                                                               \
    F(Avformat, avformat_find_stream_info)                                                         \
    F(Avformat, avformat_close_input)                                                              \
    F(Avformat, av_find_best_stream)                                                               \
    F(Avformat, av_read_frame)                                                                     \
    F(Avformat, av_seek_frame)                                                                     \
    F(Avformat, avformat_seek_file)

// The functions, each of the type its header declares.
struct FfmpegFunctions {
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is the member's declarator
#define VARNELO_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    VARNELO_FFMPEG_FUNCTIONS(VARNELO_FFMPEG_POINTER)
#undef VARNELO_FFMPEG_POINTER
};

// Loads the libraries on the first call. Throws AppError (its reason: which
// library or function is missing) when they cannot be loaded, at this and at
// every later call. Any thread.
const FfmpegFunctions& ffmpeg();

} // namespace varnelo
