/*
 * Forwards tag work to a TagLib module loaded with dlopen from the executable's folder and reached
 * through its exported function table. Every wrapper calls module(), which caches the outcome of
 * the load in a function-local static. The first call pays for loading, and a failure is reported
 * again on each later call. read also turns the genre text TagLib gives into an index.
 */
#include "platform/audio/tags/TagLibAccess.h"

#include "platform/audio/tags/TagLibModule.h"
#include "platform/core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace varnelo::taglib_access {
namespace {

struct Loaded {
    const ModuleFunctions* functions = nullptr;
    QString failure; // why the module could not be loaded; empty when it was
};

Loaded load() {
    Loaded loaded;
    std::error_code error;
    // On Linux this link names the running program, whose folder holds kModuleFile.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        loaded.failure = QStringLiteral("the program's own file cannot be found (%1)")
                             .arg(QString::fromStdString(error.message()));
        return loaded;
    }
    const std::string module = (executable.parent_path() / kModuleFile).string();
    // Never closed: the functions are used until the program ends.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the module's symbols here, so a missing one fails the load rather than a
    // later call.
    const auto entry = handle ? reinterpret_cast<decltype(&varneloTaglibFunctions)>(
                                    dlsym(handle, "varneloTaglibFunctions"))
                              : nullptr;
    // One message covers both a failed dlopen and a missing entry symbol; dlerror reports the last
    // of them.
    if (!entry) {
        loaded.failure =
            QStringLiteral("%1 cannot be loaded (%2)")
                .arg(QFile::decodeName(module.c_str()), QString::fromLocal8Bit(dlerror()));
        return loaded;
    }
    loaded.functions = entry();
    return loaded;
}

// TagLib's code is loaded when tags are first read or written, not at the
// program's start. Throws AppError when it cannot be loaded. Any thread.
const ModuleFunctions& module() {
    // Initialized once, thread-safely, on first use; a failure is kept and never retried.
    static const Loaded kLoaded = load();
    if (!kLoaded.functions)
        throw AppError(QStringLiteral("Tags cannot be read or written: ") + kLoaded.failure,
                       kLoaded.failure);
    return *kLoaded.functions;
}

} // namespace

Format formatOf(const QString& path) {
    // Extension only, any case: "a.MP3" is Mp3, while a file with no extension throws.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("mp3"))
        return Format::Mp3;
    if (ext == QLatin1String("ogg") || ext == QLatin1String("oga"))
        return Format::Ogg;
    if (ext == QLatin1String("wma") || ext == QLatin1String("asf"))
        return Format::Wma;
    if (ext == QLatin1String("wav"))
        return Format::Wav;
    if (ext == QLatin1String("flac"))
        return Format::Flac;
    throw AppError(
        QStringLiteral("Cannot handle the tags of \"%1\": only MP3, OGG, WMA, WAV and FLAC files "
                       "have tags here.")
            .arg(path));
}

void read(const QString& path, Format format, const QString& shownName, AudioInfo::Tags& tags,
          AudioInfo::Stream& stream) {
    std::optional<QString> genre;
    module().read(path, format, shownName, tags, stream, genre);
    // genre stays empty when the file has no tag, and tags.genre then keeps its value.
    if (genre)
        tags.genre = AudioInfo::genreIndexOf(*genre);
}

void write(const QString& path, Format format, const QString& shownName,
           const AudioInfo::Tags& tags) {
    module().write(path, format, shownName, tags);
}

FileComments oggComments(const AudioInfo::Tags& tags) {
    return module().oggComments(tags);
}

QString genreName(int index) {
    return module().genreName(index);
}

} // namespace varnelo::taglib_access
