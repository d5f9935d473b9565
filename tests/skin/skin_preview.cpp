// Developer tool: renders the skin's two forms to PNG files, offscreen.
//   varnelo_skin_preview [skin file] [output directory]
// Defaults: du3vor.dll beside this tool, the current directory.
#include "platform/core/AppError.h"
#include "platform/skin/Skin.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>

using varnelo::ISkinObject;

namespace {

// Writes text into a label found by name. An object that is missing, or that is not a label, is
// skipped without a word, so a skin that lacks some of these labels still renders.
void setLabel(ISkinObject* form, const char* name, const QString& text) {
    if (ISkinObject* o = form->findObject(QString::fromLatin1(name)))
        if (o->queryLabel())
            o->queryLabel()->setText(text);
}

// Builds a new window for each picture, applies the skin and then the named form, and grabs the
// result into `file`. The result is false only when the image cannot be saved. With `demo` set,
// the play bar is enabled, the four status labels get sample texts and the bar's thumb goes to
// position 370.
bool render(varnelo::Skin& skin, const QString& form, const QString& file, bool demo) {
    QWidget window;
    skin.applySkin(&window);
    skin.applySkinForm(&window, form);
    ISkinObject* root = skin.getSkinObject(&window);
    // The form may have no play bar, so every use of `bar` checks it first.
    ISkinObject* bar = root->findObject(QStringLiteral("play_bar"));
    if (bar)
        bar->queryElement()->setEnabled(demo); // inactive unless something plays
    if (demo) {
        setLabel(root, "s_time", QStringLiteral("Time: 00:03:27"));
        setLabel(root, "s_filename", QStringLiteral("File Name: Varnelo-11-12-2024--20;14;05.OGG"));
        setLabel(root, "s_mono", QStringLiteral("File Info: Stereo 160 kbps 44100 Hz"));
        setLabel(root, "s_sizeson", QStringLiteral("File Size: 4096 KB"));
        if (bar)
            bar->querySlider()->setPosition(370);
    }
    // grab() paints the widget into a pixmap even when it was never shown, and save() picks the
    // PNG format from the file suffix.
    return window.grab().save(file);
}

} // namespace

int main(int argc, char** argv) {
    // Runs without a display unless the caller has already chosen a Qt platform. This must happen
    // before QApplication is built, because the platform is read when the application is
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument is the skin path and the second is the output directory.
    const QString skinPath =
        args.size() > 1 ? args[1]
                        : QCoreApplication::applicationDirPath() + QStringLiteral("/du3vor.dll");
    const QDir out(args.size() > 2 ? args[2] : QDir::currentPath());
    // A broken or missing skin file is reported as an AppError, printed to stderr and turned into
    // exit code 1.
    try {
        varnelo::Skin skin;
        skin.loadSkin(skinPath);
        // Idle first: texts and positions belong to the skin's objects and stay set.
        const bool ok = render(skin, QStringLiteral("ve3zod"),
                               out.filePath(QStringLiteral("skin-main-idle.png")), false) &&
                        render(skin, QStringLiteral("ve3zod"),
                               out.filePath(QStringLiteral("skin-main.png")), true) &&
                        render(skin, QStringLiteral("listwin"),
                               out.filePath(QStringLiteral("skin-list.png")), false);
        // The && chain stops at the first picture that cannot be saved, so later pictures are not
        // attempted.
        if (!ok) {
            std::fprintf(stderr, "Cannot write the pictures to %s\n", qPrintable(out.path()));
            return 1;
        }
    } catch (const varnelo::AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
