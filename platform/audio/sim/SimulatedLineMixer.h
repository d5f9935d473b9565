#pragma once

#include "platform/audio/api/ILineMixer.h"

#include <memory>

namespace varnelo {

class SimulatedSoundServer;

// The line mixer of the simulated server: one device, the server's lines.
// GUI thread only.
class SimulatedLineMixer : public ILineMixer {
public:
    explicit SimulatedLineMixer(std::shared_ptr<SimulatedSoundServer> server);

    int DeviceLastIndex() override { return 0; }
    void SelectDevice(int) override {}
    QString DeviceName() override;
    int DeviceLineCount() override;
    void SelectLine(int line) override;
    QString LineName() override;
    bool LineSelected() override;
    void SetLineSelected(bool selected) override;
    int LineVolume() override;
    void SetLineVolume(int volume) override;

private:
    bool lineValid() const;

    std::shared_ptr<SimulatedSoundServer> server_;
    int line_ = 0; // 0: none
};

} // namespace varnelo
