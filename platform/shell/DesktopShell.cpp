#include "platform/shell/DesktopShell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QTimer>

namespace varnelo {

namespace {
DesktopOpener& openerSlot() {
    static DesktopOpener opener;
    return opener;
}

void open(const QUrl& url) {
    if (const auto& opener = openerSlot()) {
        opener(url);
        return;
    }
    // QDesktopServices starts the desktop's handler (xdg-open and the like)
    // as a detached process. It is queued so that a slow start never holds
    // up the handler that asked for it; the result is not examined.
    QTimer::singleShot(0, qApp, [url] { QDesktopServices::openUrl(url); });
}
} // namespace

void openFolder(const QString& directory) {
    open(QUrl::fromLocalFile(QDir(directory).absolutePath()));
}

void openWebAddress(const QString& url) {
    open(QUrl::fromUserInput(url));
}

void openMailTo(const QString& address) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    open(url);
}

QString helpFilePath() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("help/varnguide.html"));
}

void openHelpFile() {
    open(QUrl::fromLocalFile(helpFilePath()));
}

DesktopOpener setDesktopOpener(DesktopOpener opener) {
    auto previous = std::move(openerSlot());
    openerSlot() = std::move(opener);
    return previous;
}

} // namespace varnelo
