#pragma once

#include "platform/audio/api/ILineMixer.h"
#include "platform/audio/pulse/PulseLines.h"

#include <map>
#include <memory>

namespace varnelo {

// The line mixer on the sound server. Devices: one, the server itself; its
// lines are those of PulseLines, which the recorder captures from.
class PulseLineMixer : public ILineMixer {
public:
    explicit PulseLineMixer(std::shared_ptr<PulseLines> lines);

    int deviceLastIndex() override;
    void selectDevice(int index) override;
    QString deviceName() override;
    int deviceLineCount() override;
    void selectLine(int line) override;
    QString lineName() override;
    bool lineSelected() override;
    void setLineSelected(bool selected) override;
    int lineVolume() override;
    void setLineVolume(int volume) override;

private:
    // The source of a line as the server has it now; throws when it went away.
    PulseServer::Source liveSource(const PulseLines::Line& line);

    std::shared_ptr<PulseLines> lines_;
    // By source: the balance setLineVolume scales (the channels' volumes as
    // found at its first call, or after another program changed them) and
    // what it set last. Scaling the kept balance rather than the last result
    // lets no rounding drift it and silence not lose it. They belong to the
    // server they were found on: a restarted one has new volumes.
    struct LineVolumeScale {
        pa_cvolume balance{};
        pa_cvolume lastSet{};
    };
    std::map<QString, LineVolumeScale> volumeScales_;
    std::weak_ptr<PulseServer> scalesServer_;
};

} // namespace varnelo
