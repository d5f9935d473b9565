#pragma once

// The other windows of the program, for a recording engine run outside it
// (a child process to be killed, a benchmark): nothing is listed, tagged or shown.

#include "audio/EngineHost.h"
#include "audio/Playlist.h"

namespace varnelo::testing {

class QuietEngineHost : public IEngineHost {
public:
    void SaveSettingsDialog() override {}
    void AddFilesToJoinList() override {}
    void WriteTagsToFile(const QString&) override {}
};

class EmptyPlaylist : public IPlaylist {
public:
    int Count() const override { return 0; }
    int FirstSelectedIndex() const override { return -1; }
    void SelectItem(int) override {}
    QString ItemPath(int) const override { return {}; }
};

} // namespace varnelo::testing
