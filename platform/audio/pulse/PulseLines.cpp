#include "platform/audio/pulse/PulseLines.h"

namespace varnelo {

PulseLines::PulseLines() : server_(PulseServer::connect()) {
    if (server_)
        refresh();
}

bool PulseLines::ensureServer() {
    if ((capture_ && capture_->capturing()) || (server_ && server_->alive()))
        return server_ != nullptr;
    // The server went away or was not running yet: one that runs now (a
    // restarted one, too) is connected to; its lines and volumes are new.
    replaceServer(PulseServer::connect());
    if (server_)
        refresh();
    return server_ != nullptr;
}

void PulseLines::replaceServer(std::shared_ptr<PulseServer> server) {
    if (capture_)
        capture_->serverReplacing();
    server_ = std::move(server);
    lines_.clear();
}

void PulseLines::refresh() {
    refresh(server_->sources());
}

void PulseLines::refresh(const std::vector<PulseServer::Source>& sources) {
    lines_.clear();
    for (const auto& source : sources) {
        if (source.ports.empty())
            lines_.push_back({source.name, {}, source.description});
        for (const auto& port : source.ports) {
            // One port of a one-port source is best known by the source's name.
            const QString name =
                source.ports.size() == 1
                    ? source.description
                    : port.description + QStringLiteral(" (") + source.description + u')';
            lines_.push_back({source.name, port.name, name});
        }
    }
}

void PulseLines::choose(int line) {
    line_ = line;
}

const PulseLines::Line* PulseLines::current() const {
    return line_ >= 1 && line_ <= int(lines_.size()) ? &lines_[size_t(line_ - 1)] : nullptr;
}

QByteArray PulseLines::currentSource() const {
    const Line* l = current();
    return l ? l->source.toUtf8() : QByteArray();
}

void PulseLines::announceChoice() {
    if (capture_)
        capture_->choiceChanged();
}

} // namespace varnelo
