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
    void SaveSettingsDialog() override {}
    void addRecordingToJoinList(const QString&) override {}
    bool joinRuns() const override { return false; }
    bool mainWindowDragged() const override { return false; }
    std::optional<FileComments> StoredTagComments(QString&) override { return FileComments(); }
    void ShowMessage(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void FinishJoin() override {}
};

class EmptyPlaylist : public IPlaylist {
public:
    int Count() const override { return 0; }
    int FirstSelectedIndex() const override { return -1; }
    void SelectItem(int) override {}
    QString ItemPath(int) const override { return {}; }
};

} // namespace varnelo::testing
