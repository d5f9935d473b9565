#include "platform/audio/ffmpeg/FfmpegLibraries.h"

#include "platform/core/AppError.h"

#include <QString>
#include <dlfcn.h>

namespace varnelo {

namespace {

// The libraries by the names their headers' major versions give them, each
// after the ones it needs.
#define VARNELO_FFMPEG_LIBRARIES(F)                                                                \
    F(avutil, "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR))                               \
    F(swresample, "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR))                   \
    F(avcodec, "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR))                            \
    F(avformat, "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR))

struct Loaded {
    FfmpegFunctions functions;
    QString failure; // why they could not be loaded; empty when they were
};

Loaded Load() {
    Loaded loaded;
    const auto fail = [&loaded](const QString& what) {
        loaded.failure =
            what + QStringLiteral(" (") + QString::fromLocal8Bit(dlerror()) + QStringLiteral(")");
        return loaded;
    };
    // Never closed: the decoders and converters made from them live until
    // the program ends.
#define VARNELO_FFMPEG_OPEN(library, file)                                                         \
    void* const library = dlopen(file, RTLD_NOW | RTLD_LOCAL);                                     \
    if (!library)                                                                                  \
        return fail(                                                                               \
            QStringLiteral("FFmpeg's library %1 cannot be loaded").arg(QLatin1String(file)));
    VARNELO_FFMPEG_LIBRARIES(VARNELO_FFMPEG_OPEN)
#undef VARNELO_FFMPEG_OPEN
#define VARNELO_FFMPEG_RESOLVE(library, name)                                                      \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));            \
    if (!loaded.functions.name)                                                                    \
        return fail(                                                                               \
            QStringLiteral("FFmpeg's function %1 cannot be found").arg(QLatin1String(#name)));
    VARNELO_FFMPEG_FUNCTIONS(VARNELO_FFMPEG_RESOLVE)
#undef VARNELO_FFMPEG_RESOLVE
    return loaded;
}

} // namespace

const FfmpegFunctions& Ffmpeg() {
    static const Loaded loaded = Load();
    if (!loaded.failure.isEmpty())
        throw AppError(QStringLiteral("The audio decoders cannot be used: ") + loaded.failure,
                       loaded.failure);
    return loaded.functions;
}

} // namespace varnelo
