#pragma once

// The other windows of the program, for a recording engine run outside it
// (a child process to be killed, a benchmark): nothing is listed, there are
// no stored tags, messages go to standard error.

#include "audio/EngineHost.h"
#include "audio/Playlist.h"

#include <cstdio>

namespace varnelo::testing {

class QuietEngineHost : public IEngineHost {
public:
    void saveSettingsDialog() override {}
    void addRecordingToJoinList(const QString&) override {}
    bool joinRuns() const override { return false; }
    bool mainWindowDragged() const override { return false; }
    std::optional<FileComments> storedTagComments(QString&) override { return FileComments(); }
    void showMessage(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void finishJoin() override {}
};

class EmptyPlaylist : public IPlaylist {
public:
    int count() const override { return 0; }
    int firstSelectedIndex() const override { return -1; }
    void selectItem(int) override {}
    QString itemPath(int) const override { return {}; }
};

} // namespace varnelo::testing
