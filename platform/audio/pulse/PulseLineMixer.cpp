/*
 * Presents the sound server as a line mixer with a single device, index 0, whose lines come from
 * the shared PulseLines list and are chosen by 1-based number. Choosing a line only records the
 * choice and announces it to the recorder. Selecting a line makes its source the server's default
 * and, for a ported line, switches that source's port. Volume reads the loudest channel of the
 * live source. Volume writes scale a kept per-source channel balance, which is reset whenever the
 * server connection changes.
 */
#include "platform/audio/pulse/PulseLineMixer.h"

#include "platform/core/AppError.h"

#include <algorithm>

namespace varnelo {

PulseLineMixer::PulseLineMixer(std::shared_ptr<PulseLines> lines) : lines_(std::move(lines)) {}

int PulseLineMixer::deviceLastIndex() {
    // Reconnects if the server went away; 0 means the one device exists, -1 means no server can be
    // reached.
    return lines_->ensureServer() ? 0 : -1;
}

// The index is ignored because there is only one device; the line list is rebuilt on each
// selection.
void PulseLineMixer::selectDevice(int) {
    if (lines_->ensureServer())
        lines_->refresh();
}

QString PulseLineMixer::deviceName() {
    return lines_->server() ? lines_->server()->serverName() : QString();
}

int PulseLineMixer::deviceLineCount() {
    return int(lines_->lines().size());
}

void PulseLineMixer::selectLine(int line) {
    lines_->choose(line);
    lines_->announceChoice();
}

QString PulseLineMixer::lineName() {
    const PulseLines::Line* l = lines_->current();
    return l ? l->name : QString();
}

bool PulseLineMixer::lineSelected() {
    const PulseLines::Line* l = lines_->current();
    PulseServer* server = lines_->server().get();
    // Only the server's default source can count as selected. A source with ports also needs this
    // line's port to be the active one.
    if (!l || !server || server->defaultSource() != l->source)
        return false;
    if (l->port.isEmpty())
        return true;
    for (const auto& s : server->sources())
        if (s.name == l->source)
            return s.activePort == l->port;
    return false;
}

void PulseLineMixer::setLineSelected(bool selected) {
    const PulseLines::Line* l = lines_->current();
    PulseServer* server = lines_->server().get();
    if (!selected || !l || !server)
        return;
    // Throws AppError, naming the line, before anything on the server is changed.
    liveSource(*l); // a line that went away is reported by name
    server->setDefaultSource(l->source);
    if (!l->port.isEmpty())
        server->setSourcePort(l->source, l->port);
    lines_->announceChoice();
}

PulseServer::Source PulseLineMixer::liveSource(const PulseLines::Line& line) {
    for (auto& s : lines_->server()->sources())
        if (s.name == line.source)
            return s;
    throw AppError(
        QStringLiteral("The recording line \"%1\" is no longer available.").arg(line.name));
}

int PulseLineMixer::lineVolume() {
    const PulseLines::Line* l = lines_->current();
    if (!l || !lines_->server())
        return 0;
    const PulseServer::Source s = liveSource(*l);
    // Reports the loudest channel; for example, channels {30000, 60000} give 60000.
    return int(pa_cvolume_max(&s.volume));
}

void PulseLineMixer::setLineVolume(int volume) {
    const PulseLines::Line* l = lines_->current();
    PulseServer* server = lines_->server().get();
    if (!l || !server)
        return;
    // Kept balances belong to the connection they were read from. After a restart the map starts
    // empty, so each source's current volume is taken as its balance.
    if (scalesServer_.lock() != lines_->server()) {
        volumeScales_.clear();
        scalesServer_ = lines_->server();
    }
    const pa_cvolume now = liveSource(*l).volume;
    LineVolumeScale& kept = volumeScales_[l->source];
    // On the first call lastSet is all channels zero. When it differs from the live volume,
    // another program changed the volume, so the live volume becomes the new balance.
    if (!pa_cvolume_equal(&now, &kept.lastSet))
        kept.balance = now;
    pa_cvolume v = kept.balance;
    // pa_cvolume_scale keeps the channel ratios and makes the loudest channel equal the value. For
    // example, balance {32768, 65536} at volume 32768 gives {16384, 32768}; a negative volume
    // gives silence without losing the balance.
    pa_cvolume_scale(&v, pa_volume_t(std::clamp<int64_t>(volume, 0, PA_VOLUME_MAX)));
    server->setSourceVolume(l->source, v);
    kept.lastSet = v;
}

} // namespace varnelo
