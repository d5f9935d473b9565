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
    connect(&timer_, &QTimer::timeout, this, [this] { catchErrors([this] { onTimer(); }); });
    resize(115, 81);
    setLineCount(17);
}

SpectrumDisplay::~SpectrumDisplay() = default;

void SpectrumDisplay::setLineCount(int bars) {
    bars = std::clamp(bars, 1, 256);
    analyzer_.setBandCount(bars);
    meter_.setBarCount(bars);
    meter_.setTickTiming(tickDelayMs_, tickReleaseMs_, spotCount());
    restyle(); // the gaps between bars moved
    update();
}

void SpectrumDisplay::showArray(const SampleArray& array) {
    if (!isVisible())
        return; // nobody sees it; the sound is not kept
    const int64_t frames = array.frames();
    if (frames <= 0 || array.sampleRate <= 0)
        return;
    // Kept for the frames to come; analysed only where they are drawn.
    analyzer_.append(array.samples.data(), frames, array.channels, array.sampleRate);
    startIfMoving();
}

void SpectrumDisplay::startIfMoving() {
    if (isVisible() && (analyzer_.pending() || !meter_.atRest()) && !timer_.isActive()) {
        clock_.start();
        timer_.start();
    }
}

void SpectrumDisplay::onTimer() {
    // The real time since the last step, so a late timer does not slow the
    // movement down; capped so a stalled GUI does not skip everything.
    const int ms = static_cast<int>(std::min<qint64>(clock_.restart(), 200));
    advanceAnimation(ms);
}

void SpectrumDisplay::advanceAnimation(int ms) {
    meter_.advance(ms);
    if (const float* levels = analyzer_.play(ms))
        meter_.show(levels);
    updateChangedBars();
    const bool moving = analyzer_.pending() || !meter_.atRest();
    if (!moving && timer_.isActive()) {
        timer_.stop();
        emit animationStopped();
    }
}

void SpectrumDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shown_.clear();
    startIfMoving();
}

void SpectrumDisplay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Shown again later, it starts from rest rather than from stale bars.
    timer_.stop();
    meter_.clear();
    analyzer_.reset();
    shown_.clear();
}

int SpectrumDisplay::spotCount() const {
    const int pitch = std::max(spotHeight_ + spotInterval_, 1);
    return std::max((height() + spotInterval_) / pitch, 1);
}

double SpectrumDisplay::barFrequency(int bar, int rate) const {
    const int bars = lineCount();
    return std::sqrt(SpectrumAnalyzer::bandEdge(bar, bars, rate) *
                     SpectrumAnalyzer::bandEdge(bar + 1, bars, rate));
}

int SpectrumDisplay::zoneOf(int spot, int spots) const {
    // Position of the segment's middle from the top, on a 0..255 scale.
    const double fromTop = 255.0 * (spots - spot - 0.5) / spots;
    if (fromTop < highPoint_)
        return 2;
    if (fromTop < midPoint_)
        return 1;
    return 0;
}

QRect SpectrumDisplay::barRect(int bar) const {
    const double slot = static_cast<double>(width() + lineInterval_) / lineCount();
    const int x = static_cast<int>(std::lround(bar * slot));
    const int w = static_cast<int>(std::lround((bar + 1) * slot)) - x - lineInterval_;
    return w > 0 ? QRect(x, 0, w, height()) : QRect();
}

SpectrumDisplay::DrawnBar SpectrumDisplay::drawn(int bar) const {
    const int spots = spotCount();
    DrawnBar look;
    look.lit = std::clamp(static_cast<int>(std::lround(meter_.bar(bar) * spots)), 0, spots);
    if (showTicks_) {
        const int tickSpot = static_cast<int>(std::ceil(meter_.tick(bar) * spots)) - 1;
        if (tickSpot >= look.lit && tickSpot < spots)
            look.tick = tickSpot;
    }
    return look;
}

// Asks for a repaint of the bars that would look different now; a bar
// that only moved within its segment stays as it was drawn. The state changes
// only here (and where shown_ is forgotten), so a paint, whenever it comes,
// draws what shown_ holds.
void SpectrumDisplay::updateChangedBars() {
    QRect changed;
    const int bars = lineCount();
    shown_.resize(static_cast<size_t>(bars));
    for (int b = 0; b < bars; ++b) {
        const DrawnBar look = drawn(b);
        if (look != shown_[static_cast<size_t>(b)]) {
            changed |= barRect(b);
            shown_[static_cast<size_t>(b)] = look;
        }
    }
    if (!changed.isEmpty())
        update(changed);
}

void SpectrumDisplay::restyle() {
    const QSize size = this->size();
    if (size.isEmpty())
        return;
    litLayer_ = QImage(size, QImage::Format_RGB32);
    dimLayer_ = QImage(size, QImage::Format_RGB32);
    litLayer_.fill(backColor_);
    dimLayer_.fill(backColor_);
    const int spots = spotCount();
    const int pitch = spotHeight_ + spotInterval_;
    QPainter lit(&litLayer_);
    QPainter dim(&dimLayer_);
    for (int b = 0; b < lineCount(); ++b) {
        const QRect bar = barRect(b);
        if (bar.isEmpty())
            continue;
        for (int s = 0; s < spots; ++s) {
            const int y = size.height() - s * pitch - spotHeight_;
            const int zone = zoneOf(s, spots);
            lit.fillRect(bar.x(), y, bar.width(), spotHeight_, lit_[zone]);
            dim.fillRect(bar.x(), y, bar.width(), spotHeight_, dim_[zone]);
        }
    }
    meter_.setTickTiming(tickDelayMs_, tickReleaseMs_, spots);
    shown_.clear(); // the next frame repaints every bar
}

void SpectrumDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    restyle();
}

void SpectrumDisplay::paintEvent(QPaintEvent* event) {
    if (litLayer_.size() != size())
        restyle();
    const QRect area = event->rect();
    QPainter painter(this);
    // Everything unlit, the gaps between bars included; then the lit parts.
    painter.drawImage(area, dimLayer_, area);
    const int pitch = spotHeight_ + spotInterval_;
    const int h = height();
    for (int b = 0; b < lineCount(); ++b) {
        const QRect bar = barRect(b);
        if (!bar.intersects(area))
            continue;
        const DrawnBar look = drawn(b);
        const int litTop = h - look.lit * pitch; // the lit part starts here
        const QRect litPart(bar.x(), litTop, bar.width(), h - litTop);
        painter.drawImage(litPart, litLayer_, litPart);
        if (look.tick >= 0) {
            const QRect tick(bar.x(), h - look.tick * pitch - spotHeight_, bar.width(),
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
            restyle();                                                                             \
            update();                                                                              \
        }                                                                                          \
    }

VARNELO_RESTYLE_SETTER(setBackColor, const QColor&, backColor_)
VARNELO_RESTYLE_SETTER(setLineLowColor, const QColor&, lit_[0])
VARNELO_RESTYLE_SETTER(setLineMidColor, const QColor&, lit_[1])
VARNELO_RESTYLE_SETTER(setLineHighColor, const QColor&, lit_[2])
VARNELO_RESTYLE_SETTER(setBackLineLowColor, const QColor&, dim_[0])
VARNELO_RESTYLE_SETTER(setBackLineMidColor, const QColor&, dim_[1])
VARNELO_RESTYLE_SETTER(setBackLineHighColor, const QColor&, dim_[2])
VARNELO_RESTYLE_SETTER(setMidPoint, int, midPoint_)
VARNELO_RESTYLE_SETTER(setHighPoint, int, highPoint_)
VARNELO_RESTYLE_SETTER(setTickDelayTime, int, tickDelayMs_)
VARNELO_RESTYLE_SETTER(setTickReleaseTime, int, tickReleaseMs_)
VARNELO_RESTYLE_SETTER(setShowTicks, bool, showTicks_)
VARNELO_RESTYLE_SETTER(setLineInterval, int, lineInterval_)
#undef VARNELO_RESTYLE_SETTER

void SpectrumDisplay::setSpotHeight(int pixels) {
    if (Change(spotHeight_, std::max(pixels, 1))) {
        restyle();
        update();
    }
}

void SpectrumDisplay::setSpotInterval(int pixels) {
    if (Change(spotInterval_, std::max(pixels, 0))) {
        restyle();
        update();
    }
}

} // namespace varnelo
