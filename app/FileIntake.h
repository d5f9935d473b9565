#pragma once

#include <QObject>
#include <QStringList>

class QDropEvent;
class QMimeData;

namespace varnelo {

class IEnginePhases;
class JoinListWindow;

// Files that come from outside the open dialog (the command line, a later
// start, a drop on a skinned window) go into the join list as its Add adds
// them. Files given before the main window's show sequence has ended wait
// for it. While a recording, playback or join forbids adding, the files are
// refused with a message, so none vanish unseen. GUI thread only.
class FileIntake : public QObject {
    Q_OBJECT
public:
    FileIntake(const IEnginePhases& phases, JoinListWindow& listWindow, QObject* parent = nullptr);

    // Makes `window` take dropped files.
    void acceptDropsOn(QWidget* window);

    // Adds the files now, or once Ready() has been called.
    void add(const QStringList& paths);
    // The list may take files from now on; adds those waiting.
    void ready();

    // The local files of a drag, in its order; empty when it holds none.
    static QStringList localFiles(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const IEnginePhases& phases_;
    JoinListWindow& listWindow_;
    bool ready_ = false;
    QStringList waiting_;
};

} // namespace varnelo
