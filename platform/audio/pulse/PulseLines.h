#pragma once

#include "platform/audio/pulse/PulseServer.h"

#include <QString>
#include <memory>
#include <vector>

namespace varnelo {

// The sound server's connection and its recording lines, shared by the line
// mixer that chooses a line and the recorder that captures it. Lines: one per
// source port (a source without ports is one line), monitors of outputs
// included. GUI thread only.
class PulseLines {
public:
    struct Line {
        QString source;
        QString port; // empty: the source has no ports
        QString name;
    };

    // What the lines ask of the recorder on them.
    class Capture {
    public:
        virtual bool capturing() const = 0;
        // The connection is about to be replaced: nothing of the old one may
        // stay in use.
        virtual void serverReplacing() = 0;
        // Another line was chosen, or the server records another one.
        virtual void choiceChanged() = 0;

    protected:
        virtual ~Capture() = default;
    };

    PulseLines();
    PulseLines(const PulseLines&) = delete;
    PulseLines& operator=(const PulseLines&) = delete;

    // One recorder at a time; nullptr detaches it.
    void attach(Capture* capture) { capture_ = capture; }

    // nullptr while no server is connected.
    const std::shared_ptr<PulseServer>& server() const { return server_; }
    // Connects again when the server went away or was not running (a running
    // capture learns of a lost server through its stream instead); false
    // when none can be reached.
    bool ensureServer();
    // Takes `server` (a restarted one) in place of the current connection:
    // its lines are new, and none are listed until refresh().
    void replaceServer(std::shared_ptr<PulseServer> server);

    void refresh();
    void refresh(const std::vector<PulseServer::Source>& sources);
    const std::vector<Line>& lines() const { return lines_; }

    // 1-based; 0 or out of range: none.
    void choose(int line);
    int chosen() const { return line_; }
    const Line* current() const;
    // The chosen line's source; empty for the server's default source.
    QByteArray currentSource() const;
    // The server records another line now.
    void announceChoice();

private:
    std::shared_ptr<PulseServer> server_;
    std::vector<Line> lines_;
    int line_ = 0;
    Capture* capture_ = nullptr;
};

} // namespace varnelo
