#include "platform/audio/sim/SimulatedLineMixer.h"

#include "platform/audio/sim/SimulatedSoundServer.h"

#include <algorithm>

namespace varnelo {

SimulatedLineMixer::SimulatedLineMixer(std::shared_ptr<SimulatedSoundServer> server)
    : server_(std::move(server)) {}

QString SimulatedLineMixer::DeviceName() {
    return SimulatedSoundServer::DeviceName();
}

int SimulatedLineMixer::DeviceLineCount() {
    return int(server_->lines().size());
}

bool SimulatedLineMixer::lineValid() const {
    return line_ >= 1 && line_ <= int(server_->lines().size());
}

void SimulatedLineMixer::SelectLine(int line) {
    line_ = line;
}

QString SimulatedLineMixer::LineName() {
    return lineValid() ? server_->lines()[size_t(line_ - 1)].name : QString();
}

bool SimulatedLineMixer::LineSelected() {
    return lineValid() && server_->activeLine() == line_;
}

void SimulatedLineMixer::SetLineSelected(bool selected) {
    if (selected && lineValid())
        server_->setActiveLine(line_);
}

int SimulatedLineMixer::LineVolume() {
    return lineValid() ? server_->lines()[size_t(line_ - 1)].volume : 0;
}

void SimulatedLineMixer::SetLineVolume(int volume) {
    if (lineValid())
        server_->lines()[size_t(line_ - 1)].volume = std::max(volume, 0);
}

} // namespace varnelo
