#include "platform/audio/ffmpeg/FfmpegLibraries.h"

#include "platform/core/AppError.h"

#include <QString>
#include <dlfcn.h>

namespace varnelo {

namespace {

// The libraries, each after the ones it needs, by the names their headers'
// major versions give them.
enum Library { Avutil, Swresample, Avcodec, Avformat, KLibraries };
const char* const kLibraryFiles[KLibraries] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

struct Loaded {
    FfmpegFunctions functions;
    QString failure; // why they could not be loaded; empty when they were
};

Loaded load() {
    Loaded loaded;
    const auto fail = [&loaded](const QString& what) {
        loaded.failure =
            what + QStringLiteral(" (") + QString::fromLocal8Bit(dlerror()) + QStringLiteral(")");
        return loaded;
    };
    // Never closed: the decoders and converters made from them live until
    // the program ends.
    void* handles[KLibraries] = {};
    for (int library = 0; library < KLibraries; ++library) {
        handles[library] = dlopen(kLibraryFiles[library], RTLD_NOW | RTLD_LOCAL);
        if (!handles[library])
            return fail(QStringLiteral("FFmpeg's library %1 cannot be loaded")
                            .arg(QLatin1String(kLibraryFiles[library])));
    }
#define VARNELO_FFMPEG_RESOLVE(library, name)                                                      \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handles[(library)], #name)); \
    if (!loaded.functions.name)                                                                    \
        return fail(                                                                               \
            QStringLiteral("FFmpeg's function %1 cannot be found").arg(QLatin1String(#name)));
    VARNELO_FFMPEG_FUNCTIONS(VARNELO_FFMPEG_RESOLVE)
#undef VARNELO_FFMPEG_RESOLVE
    return loaded;
}

} // namespace

const FfmpegFunctions& ffmpeg() {
    static const Loaded kLoaded = load();
    if (!kLoaded.failure.isEmpty())
        throw AppError(QStringLiteral("The audio decoders cannot be used: ") + kLoaded.failure,
                       kLoaded.failure);
    return kLoaded.functions;
}

} // namespace varnelo
