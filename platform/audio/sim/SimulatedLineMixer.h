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

    int deviceLastIndex() override { return 0; }
    void selectDevice(int) override {}
    QString deviceName() override;
    int deviceLineCount() override;
    void selectLine(int line) override;
    QString lineName() override;
    bool lineSelected() override;
    void setLineSelected(bool selected) override;
    int lineVolume() override;
    void setLineVolume(int volume) override;

private:
    bool lineValid() const;

    std::shared_ptr<SimulatedSoundServer> server_;
    int line_ = 0; // 0: none
};

} // namespace varnelo
