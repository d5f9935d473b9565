#include "platform/audio/pulse/PulseLineMixer.h"

#include "platform/core/AppError.h"

#include <algorithm>

namespace varnelo {

PulseLineMixer::PulseLineMixer(std::shared_ptr<PulseLines> lines) : lines_(std::move(lines)) {}

int PulseLineMixer::DeviceLastIndex() {
    return lines_->ensureServer() ? 0 : -1;
}

void PulseLineMixer::SelectDevice(int) {
    if (lines_->ensureServer())
        lines_->refresh();
}

QString PulseLineMixer::DeviceName() {
    return lines_->server() ? lines_->server()->ServerName() : QString();
}

int PulseLineMixer::DeviceLineCount() {
    return int(lines_->lines().size());
}

void PulseLineMixer::SelectLine(int line) {
    lines_->choose(line);
    lines_->announceChoice();
}

QString PulseLineMixer::LineName() {
    const PulseLines::Line* l = lines_->current();
    return l ? l->name : QString();
}

bool PulseLineMixer::LineSelected() {
    const PulseLines::Line* l = lines_->current();
    PulseServer* server = lines_->server().get();
    if (!l || !server || server->DefaultSource() != l->source)
        return false;
    if (l->port.isEmpty())
        return true;
    for (const auto& s : server->Sources())
        if (s.name == l->source)
            return s.activePort == l->port;
    return false;
}

void PulseLineMixer::SetLineSelected(bool selected) {
    const PulseLines::Line* l = lines_->current();
    PulseServer* server = lines_->server().get();
    if (!selected || !l || !server)
        return;
    liveSource(*l); // a line that went away is reported by name
    server->SetDefaultSource(l->source);
    if (!l->port.isEmpty())
        server->SetSourcePort(l->source, l->port);
    lines_->announceChoice();
}

PulseServer::Source PulseLineMixer::liveSource(const PulseLines::Line& line) {
    for (auto& s : lines_->server()->Sources())
        if (s.name == line.source)
            return s;
    throw AppError(
        QStringLiteral("The recording line \"%1\" is no longer available.").arg(line.name));
}

int PulseLineMixer::LineVolume() {
    const PulseLines::Line* l = lines_->current();
    if (!l || !lines_->server())
        return 0;
    const PulseServer::Source s = liveSource(*l);
    return int(pa_cvolume_max(&s.volume));
}

void PulseLineMixer::SetLineVolume(int volume) {
    const PulseLines::Line* l = lines_->current();
    PulseServer* server = lines_->server().get();
    if (!l || !server)
        return;
    if (scalesServer_.lock() != lines_->server()) {
        volumeScales_.clear();
        scalesServer_ = lines_->server();
    }
    const pa_cvolume now = liveSource(*l).volume;
    LineVolumeScale& kept = volumeScales_[l->source];
    if (!pa_cvolume_equal(&now, &kept.lastSet))
        kept.balance = now;
    pa_cvolume v = kept.balance;
    pa_cvolume_scale(&v, pa_volume_t(std::clamp<int64_t>(volume, 0, PA_VOLUME_MAX)));
    server->SetSourceVolume(l->source, v);
    kept.lastSet = v;
}

} // namespace varnelo
