#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QObject;

namespace varnelo {

// Work on a user's file that may take long (copying a large file, a drive
// that answers slowly or not at all) runs here on a thread of its own while
// the GUI thread goes on with every event, the user's input included; its end
// is handed back to the GUI thread. The work asks `cancelled` between its
// steps and ends early, changing nothing, once it is set. It must own what it
// captures (copies, shared or moved values): a work cancelled, or one whose
// receiver went away, runs on unseen until it ends.
using FileWork = std::function<void(const std::atomic<bool>& cancelled)>;

class BackgroundFileWork {
public:
    // GUI thread: starts `work`. `done` runs later on the GUI thread with the
    // message of the error the work threw, or an empty text when it
    // succeeded; it does not run when the work was cancelled first or
    // `receiver` was destroyed first.
    static std::shared_ptr<BackgroundFileWork> start(QObject* receiver, FileWork work,
                                                     std::function<void(const QString&)> done);
    ~BackgroundFileWork();

    // GUI thread: asks the work to stop; `done` will not run.
    void cancel();

    // Threads of background file work still running, those cancelled
    // included. Any thread.
    static int running();

    struct Shared;

private:
    explicit BackgroundFileWork(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> shared_;
};

} // namespace varnelo
