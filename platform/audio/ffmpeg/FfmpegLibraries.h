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
    F(avutil, av_log_set_level)                                                                    \
    F(avutil, av_strerror)                                                                         \
    F(avutil, av_gettime_relative)                                                                 \
    F(avutil, av_rescale)                                                                          \
    F(avutil, av_rescale_q)                                                                        \
    F(avutil, av_dict_set)                                                                         \
    F(avutil, av_dict_free)                                                                        \
    F(avutil, av_channel_layout_default)                                                           \
    F(avutil, av_channel_layout_uninit)                                                            \
    F(avutil, av_frame_alloc)                                                                      \
    F(avutil, av_frame_free)                                                                       \
    F(avutil, av_frame_unref)                                                                      \
    F(avutil, av_malloc_array)                                                                     \
    F(avutil, av_free)                                                                             \
    F(avutil, av_tx_init)                                                                          \
    F(avutil, av_tx_uninit)                                                                        \
    F(swresample, swr_alloc_set_opts2)                                                             \
    F(swresample, swr_init)                                                                        \
    F(swresample, swr_free)                                                                        \
    F(swresample, swr_convert)                                                                     \
    F(swresample, swr_get_out_samples)                                                             \
    F(avcodec, avcodec_find_decoder)                                                               \
    F(avcodec, avcodec_descriptor_get)                                                             \
    F(avcodec, avcodec_alloc_context3)                                                             \
    F(avcodec, avcodec_parameters_to_context)                                                      \
    F(avcodec, avcodec_open2)                                                                      \
    F(avcodec, avcodec_free_context)                                                               \
    F(avcodec, avcodec_send_packet)                                                                \
    F(avcodec, avcodec_receive_frame)                                                              \
    F(avcodec, avcodec_flush_buffers)                                                              \
    F(avcodec, av_packet_alloc)                                                                    \
    F(avcodec, av_packet_free)                                                                     \
    F(avcodec, av_packet_unref)                                                                    \
    F(avcodec, av_packet_get_side_data)                                                            \
    F(avformat, avformat_alloc_context)                                                            \
    F(avformat, avformat_open_input)                                                               \
    F(avformat, avformat_find_stream_info)                                                         \
    F(avformat, avformat_close_input)                                                              \
    F(avformat, av_find_best_stream)                                                               \
    F(avformat, av_read_frame)                                                                     \
    F(avformat, av_seek_frame)                                                                     \
    F(avformat, avformat_seek_file)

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
const FfmpegFunctions& Ffmpeg();

} // namespace varnelo
