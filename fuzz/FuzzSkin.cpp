// The skin loader: any bytes as a skin file (gzip, SVG, skin attributes).
// A refused file throws AppError; nothing else may happen.
#include "platform/core/AppError.h"
#include "platform/skin/SkinDocument.h"

#include <QGuiApplication>

using varnelo::AppError;
using varnelo::SkinDocument;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The drawings are SVG documents rendered by Qt, which wants its GUI side.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    try {
        const auto document = SkinDocument::fromData(data, QStringLiteral("fuzzed skin"));
        // What the program asks of a loaded skin: its forms and named objects.
        for (const auto& form : document->forms()) {
            auto& window = form->window();
            for (const char* name : {"vavudizu", "stop", "play_bar", "s_time", "close", "join"})
                if (auto* object = window.findObject(QLatin1String(name))) {
                    (void)object->getName();
                    (void)object->queryElement();
                    (void)object->queryLabel();
                    (void)object->querySlider();
                }
        }
    } catch (const AppError&) {
    }
    return 0;
}
