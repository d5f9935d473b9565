#include "platform/audio/visual/SpectrumDisplay.h"

#include "platform/core/ErrorReport.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace varnelo {

SpectrumDisplay::SpectrumDisplay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setInterval(kFrameMs);
    timer_.setTimerType(Qt::PreciseTimer);
    // The timer's event: an error of the analysis goes to the error policy.
    connect(&timer_, &QTimer::timeout, this, [this] { catchErrors([this] { OnTimer(); }); });
    resize(115, 81);
    SetLineCount(17);
}

SpectrumDisplay::~SpectrumDisplay() = default;

void SpectrumDisplay::SetLineCount(int bars) {
    bars = std::clamp(bars, 1, 256);
    analyzer_.SetBandCount(bars);
    meter_.SetBarCount(bars);
    meter_.SetTickTiming(tickDelayMs_, tickReleaseMs_, SpotCount());
    Restyle(); // the gaps between bars moved
    update();
}

void SpectrumDisplay::ShowArray(const SampleArray& array) {
    if (!isVisible())
        return; // nobody sees it; the sound is not kept
    const int64_t frames = array.Frames();
    if (frames <= 0 || array.sampleRate <= 0)
        return;
    // Kept for the frames to come; analysed only where they are drawn.
    analyzer_.Append(array.samples.data(), frames, array.channels, array.sampleRate);
    StartIfMoving();
}

void SpectrumDisplay::StartIfMoving() {
    if (isVisible() && (analyzer_.Pending() || !meter_.AtRest()) && !timer_.isActive()) {
        clock_.start();
        timer_.start();
    }
}

void SpectrumDisplay::OnTimer() {
    // The real time since the last step, so a late timer does not slow the
    // movement down; capped so a stalled GUI does not skip everything.
    const int ms = static_cast<int>(std::min<qint64>(clock_.restart(), 200));
    AdvanceAnimation(ms);
}

void SpectrumDisplay::AdvanceAnimation(int ms) {
    meter_.Advance(ms);
    if (const float* levels = analyzer_.Play(ms))
        meter_.Show(levels);
    UpdateChangedBars();
    const bool moving = analyzer_.Pending() || !meter_.AtRest();
    if (!moving && timer_.isActive()) {
        timer_.stop();
        emit AnimationStopped();
    }
}

void SpectrumDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shown_.clear();
    StartIfMoving();
}

void SpectrumDisplay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Shown again later, it starts from rest rather than from stale bars.
    timer_.stop();
    meter_.Clear();
    analyzer_.Reset();
    shown_.clear();
}

int SpectrumDisplay::SpotCount() const {
    const int pitch = std::max(spotHeight_ + spotInterval_, 1);
    return std::max((height() + spotInterval_) / pitch, 1);
}

double SpectrumDisplay::BarFrequency(int bar, int rate) const {
    const int bars = LineCount();
    return std::sqrt(SpectrumAnalyzer::BandEdge(bar, bars, rate) *
                     SpectrumAnalyzer::BandEdge(bar + 1, bars, rate));
}

int SpectrumDisplay::ZoneOf(int spot, int spots) const {
    // Position of the segment's middle from the top, on a 0..255 scale.
    const double fromTop = 255.0 * (spots - spot - 0.5) / spots;
    if (fromTop < highPoint_)
        return 2;
    if (fromTop < midPoint_)
        return 1;
    return 0;
}

QRect SpectrumDisplay::BarRect(int bar) const {
    const double slot = static_cast<double>(width() + lineInterval_) / LineCount();
    const int x = static_cast<int>(std::lround(bar * slot));
    const int w = static_cast<int>(std::lround((bar + 1) * slot)) - x - lineInterval_;
    return w > 0 ? QRect(x, 0, w, height()) : QRect();
}

SpectrumDisplay::DrawnBar SpectrumDisplay::Drawn(int bar) const {
    const int spots = SpotCount();
    DrawnBar drawn;
    drawn.lit = std::clamp(static_cast<int>(std::lround(meter_.Bar(bar) * spots)), 0, spots);
    if (showTicks_) {
        const int tickSpot = static_cast<int>(std::ceil(meter_.Tick(bar) * spots)) - 1;
        if (tickSpot >= drawn.lit && tickSpot < spots)
            drawn.tick = tickSpot;
    }
    return drawn;
}

// Asks for a repaint of the bars that would look different now; a bar
// that only moved within its segment stays as it was drawn. The state changes
// only here (and where shown_ is forgotten), so a paint, whenever it comes,
// draws what shown_ holds.
void SpectrumDisplay::UpdateChangedBars() {
    QRect changed;
    const int bars = LineCount();
    shown_.resize(static_cast<size_t>(bars));
    for (int b = 0; b < bars; ++b) {
        const DrawnBar drawn = Drawn(b);
        if (drawn != shown_[static_cast<size_t>(b)]) {
            changed |= BarRect(b);
            shown_[static_cast<size_t>(b)] = drawn;
        }
    }
    if (!changed.isEmpty())
        update(changed);
}

void SpectrumDisplay::Restyle() {
    const QSize size = this->size();
    if (size.isEmpty())
        return;
    litLayer_ = QImage(size, QImage::Format_RGB32);
    dimLayer_ = QImage(size, QImage::Format_RGB32);
    litLayer_.fill(backColor_);
    dimLayer_.fill(backColor_);
    const int spots = SpotCount();
    const int pitch = spotHeight_ + spotInterval_;
    QPainter lit(&litLayer_);
    QPainter dim(&dimLayer_);
    for (int b = 0; b < LineCount(); ++b) {
        const QRect bar = BarRect(b);
        if (bar.isEmpty())
            continue;
        for (int s = 0; s < spots; ++s) {
            const int y = size.height() - s * pitch - spotHeight_;
            const int zone = ZoneOf(s, spots);
            lit.fillRect(bar.x(), y, bar.width(), spotHeight_, lit_[zone]);
            dim.fillRect(bar.x(), y, bar.width(), spotHeight_, dim_[zone]);
        }
    }
    meter_.SetTickTiming(tickDelayMs_, tickReleaseMs_, spots);
    shown_.clear(); // the next frame repaints every bar
}

void SpectrumDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Restyle();
}

void SpectrumDisplay::paintEvent(QPaintEvent* event) {
    if (litLayer_.size() != size())
        Restyle();
    const QRect area = event->rect();
    QPainter painter(this);
    // Everything unlit, the gaps between bars included; then the lit parts.
    painter.drawImage(area, dimLayer_, area);
    const int pitch = spotHeight_ + spotInterval_;
    const int h = height();
    for (int b = 0; b < LineCount(); ++b) {
        const QRect bar = BarRect(b);
        if (!bar.intersects(area))
            continue;
        const DrawnBar drawn = Drawn(b);
        const int litTop = h - drawn.lit * pitch; // the lit part starts here
        const QRect litPart(bar.x(), litTop, bar.width(), h - litTop);
        painter.drawImage(litPart, litLayer_, litPart);
        if (drawn.tick >= 0) {
            const QRect tick(bar.x(), h - drawn.tick * pitch - spotHeight_, bar.width(),
                             spotHeight_);
            painter.drawImage(tick, litLayer_, tick);
        }
    }
}

namespace {
template <typename T> bool Change(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

#define VARNELO_RESTYLE_SETTER(Name, Type, field)                                                  \
    void SpectrumDisplay::Name(Type value) {                                                       \
        if (Change(field, value)) {                                                                \
            Restyle();                                                                             \
            update();                                                                              \
        }                                                                                          \
    }

VARNELO_RESTYLE_SETTER(SetBackColor, const QColor&, backColor_)
VARNELO_RESTYLE_SETTER(SetLineLowColor, const QColor&, lit_[0])
VARNELO_RESTYLE_SETTER(SetLineMidColor, const QColor&, lit_[1])
VARNELO_RESTYLE_SETTER(SetLineHighColor, const QColor&, lit_[2])
VARNELO_RESTYLE_SETTER(SetBackLineLowColor, const QColor&, dim_[0])
VARNELO_RESTYLE_SETTER(SetBackLineMidColor, const QColor&, dim_[1])
VARNELO_RESTYLE_SETTER(SetBackLineHighColor, const QColor&, dim_[2])
VARNELO_RESTYLE_SETTER(SetMidPoint, int, midPoint_)
VARNELO_RESTYLE_SETTER(SetHighPoint, int, highPoint_)
VARNELO_RESTYLE_SETTER(SetTickDelayTime, int, tickDelayMs_)
VARNELO_RESTYLE_SETTER(SetTickReleaseTime, int, tickReleaseMs_)
VARNELO_RESTYLE_SETTER(SetShowTicks, bool, showTicks_)
VARNELO_RESTYLE_SETTER(SetLineInterval, int, lineInterval_)
#undef VARNELO_RESTYLE_SETTER

void SpectrumDisplay::SetSpotHeight(int pixels) {
    if (Change(spotHeight_, std::max(pixels, 1))) {
        Restyle();
        update();
    }
}

void SpectrumDisplay::SetSpotInterval(int pixels) {
    if (Change(spotInterval_, std::max(pixels, 0))) {
        Restyle();
        update();
    }
}

} // namespace varnelo
