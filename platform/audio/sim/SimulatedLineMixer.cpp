/*
 * Maps the ILineMixer calls onto the simulated server's lines, numbered from 1, with 0 meaning
 * none. Every access checks the line first and gives an empty name or a volume of 0 when it is out
 * of range.
 */
#include "platform/audio/sim/SimulatedLineMixer.h"

#include "platform/audio/sim/SimulatedSoundServer.h"

#include <algorithm>

namespace varnelo {

SimulatedLineMixer::SimulatedLineMixer(std::shared_ptr<SimulatedSoundServer> server)
    : server_(std::move(server)) {}

QString SimulatedLineMixer::deviceName() {
    return SimulatedSoundServer::deviceName();
}

int SimulatedLineMixer::deviceLineCount() {
    return int(server_->lines().size());
}

bool SimulatedLineMixer::lineValid() const {
    return line_ >= 1 && line_ <= int(server_->lines().size());
}

void SimulatedLineMixer::selectLine(int line) {
    line_ = line;
}

QString SimulatedLineMixer::lineName() {
    return lineValid() ? server_->lines()[size_t(line_ - 1)].name : QString();
}

bool SimulatedLineMixer::lineSelected() {
    return lineValid() && server_->activeLine() == line_;
}

// Only selecting does anything: clearing the selection leaves the server's active line as it is.
void SimulatedLineMixer::setLineSelected(bool selected) {
    if (selected && lineValid())
        server_->setActiveLine(line_);
}

int SimulatedLineMixer::lineVolume() {
    return lineValid() ? server_->lines()[size_t(line_ - 1)].volume : 0;
}

// Negative volumes become 0; there is no upper limit.
void SimulatedLineMixer::setLineVolume(int volume) {
    if (lineValid())
        server_->lines()[size_t(line_ - 1)].volume = std::max(volume, 0);
}

} // namespace varnelo
