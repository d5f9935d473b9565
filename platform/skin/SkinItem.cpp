/*
 * Models the objects of a skin form and draws them. SkinLook rasterises one SVG layer into a
 * pixmap that is rebuilt only when the device pixel ratio changes. SkinItem holds an object's
 * state and looks, and every visible state change goes through changed(), which asks the owning
 * SkinForm to repaint and to notify its surfaces. SkinForm owns its items in document order,
 * answers name and hit-test lookups, and keeps weak pointers to the widgets showing it.
 */
#include "platform/skin/SkinItem.h"

#include "platform/skin/SkinSurface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace varnelo {

SkinLook::SkinLook(const QByteArray& svg, const QRectF& viewBox, const QRect& target)
    : svg_(svg), viewBox_(viewBox), target_(target) {}

bool SkinLook::readable(const QByteArray& svg) {
    return QSvgRenderer(svg).isValid();
}

void SkinLook::paint(QPainter& painter, QPointF offset, qreal opacity) {
    if (target_.isEmpty())
        return;
    // With no paint device the ratio falls back to 1.0. The pixmap is rebuilt only when none
    // exists yet or the ratio changed, so a window moved to a screen of another scale redraws the
    // layer once there.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (cache_.isNull() || cacheRatio_ != ratio) {
        // Sized in device pixels but tagged with the ratio, so it still covers target_ in form
        // pixels: a 40×20 target at ratio 2.0 gives an 80×40 pixmap drawn at 40×20.
        cache_ = QPixmap(target_.size() * ratio);
        cache_.setDevicePixelRatio(ratio);
        cache_.fill(Qt::transparent);
        QPainter p(&cache_);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(svg_);
        // An unreadable document leaves the pixmap transparent; the ratio is still recorded, so
        // the text is not parsed again on the next paint.
        if (renderer.isValid()) {
            renderer.setViewBox(viewBox_);
            renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(target_.size())));
        }
        cacheRatio_ = ratio;
    }
    // The caller's opacity is multiplied in and put back afterwards, so a dimmed layer does not
    // dim what is painted after it.
    const qreal old = painter.opacity();
    painter.setOpacity(old * opacity);
    painter.drawPixmap(QPointF(target_.topLeft()) + offset, cache_);
    painter.setOpacity(old);
}

SkinItem::SkinItem(SkinForm& form, QString name, SkinKind kind, QRect bounds)
    : form_(form), name_(std::move(name)), kind_(kind), bounds_(bounds) {}

ISkinObject* SkinItem::findObject(const QString& name) {
    // Only the window object has descendants; names match exactly.
    return kind_ == SkinKind::Window ? form_.find(name) : nullptr;
}

ISkinSlider* SkinItem::querySlider() {
    return kind_ == SkinKind::Slider ? this : nullptr;
}

ISkinLabel* SkinItem::queryLabel() {
    return kind_ == SkinKind::Label ? this : nullptr;
}

void SkinItem::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    changed();
}

void SkinItem::redraw() {
    changed();
}

void SkinItem::setText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    changed();
}

void SkinItem::setPosition(int position) {
    // Out-of-range values are pulled to the ends: with 0..100, 150 becomes 100. An unchanged
    // position causes no repaint or notification.
    position = std::clamp(position, minimum_, maximum_);
    if (position_ == position)
        return;
    position_ = position;
    changed();
}

void SkinItem::changed() {
    // The window object stands for the whole form, so its change repaints everything; other
    // objects repaint only their bounds.
    form_.update(kind_ == SkinKind::Window ? QRect(QPoint(0, 0), form_.size()) : bounds_);
    form_.itemChanged(*this);
}

void SkinItem::setLook(SkinState state, std::unique_ptr<SkinLook> look) {
    looks_[static_cast<size_t>(state)] = std::move(look);
}

void SkinItem::setSliderParts(std::unique_ptr<SkinLook> track, std::unique_ptr<SkinLook> fill,
                              std::unique_ptr<SkinLook> thumb,
                              std::unique_ptr<SkinLook> thumbHover) {
    track_ = std::move(track);
    fill_ = std::move(fill);
    thumb_ = std::move(thumb);
    thumbHover_ = std::move(thumbHover);
}

void SkinItem::setSliderRange(int minimum, int maximum, qreal travelFrom, qreal travelTo) {
    minimum_ = minimum;
    // A maximum below the minimum collapses the range to one value. The position resets to the
    // minimum without a repaint or notification.
    maximum_ = std::max(minimum, maximum);
    position_ = minimum_;
    travelFrom_ = travelFrom;
    travelTo_ = travelTo;
}

qreal SkinItem::thumbCentre() const {
    // An empty range puts the thumb at the start of its travel instead of dividing by zero.
    if (maximum_ == minimum_)
        return travelFrom_;
    // Linear map of position onto travel: travel 10..110, range 0..100 and position 25 give 10 +
    // 100 × 25 / 100 = 35.
    return travelFrom_ +
           (travelTo_ - travelFrom_) * (position_ - minimum_) / qreal(maximum_ - minimum_);
}

QRectF SkinItem::thumbRect() const {
    if (!thumb_)
        return {};
    QRectF r(thumb_->target());
    // Only the horizontal place follows the position; the thumb keeps the top and height of its
    // look's target.
    r.moveLeft(thumbCentre() - r.width() / 2);
    return r;
}

int SkinItem::positionAt(qreal x) const {
    if (travelTo_ <= travelFrom_)
        return minimum_;
    // Inverse of thumbCentre, clamped to the travel: with travel 10..110 and range 0..100, x = 60
    // gives f = 0.5 and position 50, and x = 200 gives 100.
    const qreal f = std::clamp((x - travelFrom_) / (travelTo_ - travelFrom_), 0.0, 1.0);
    return minimum_ + static_cast<int>(std::lround(f * (maximum_ - minimum_)));
}

void SkinItem::paint(QPainter& painter, SkinState state) {
    switch (kind_) {
    case SkinKind::Label:
        paintLabel(painter);
        return;
    case SkinKind::Slider:
        paintSlider(painter, state);
        return;
    case SkinKind::Button: {
        if (!enabled_) {
            // A disabled button uses its own disabled look, or else its normal look at 40%
            // opacity.
            if (auto& d = looks_[size_t(SkinState::Disabled)])
                d->paint(painter);
            else if (auto& n = looks_[size_t(SkinState::Normal)])
                n->paint(painter, {}, 0.4);
            return;
        }
        // Missing looks fall back: pressed -> hover -> normal.
        for (int s = int(state); s >= 0; --s)
            if (auto& look = looks_[size_t(s)]; look && s != int(SkinState::Disabled)) {
                look->paint(painter);
                return;
            }
        return;
    }
    default:
        return;
    }
}

void SkinItem::paintLabel(QPainter& painter) {
    if (text_.isEmpty())
        return;
    painter.save();
    painter.setFont(label_.font);
    painter.setPen(enabled_ ? label_.color : label_.disabledColor);
    const QFontMetrics fm(label_.font);
    // Text wider than the bounds is shortened by the style's elide mode and drawn on one line.
    const QString shown = fm.elidedText(text_, label_.elide, bounds_.width());
    painter.drawText(bounds_, int(label_.align) | Qt::TextSingleLine, shown);
    painter.restore();
}

void SkinItem::paintSlider(QPainter& painter, SkinState state) {
    // An inactive slider keeps its place and position, dimmed.
    const qreal opacity = enabled_ ? 1.0 : 0.45;
    if (track_)
        track_->paint(painter, {}, opacity);
    const qreal centre = thumbCentre();
    // The fill shows only left of the thumb centre: it is clipped to width centre − left, so a
    // fill starting at 10 with centre 35 shows 25 pixels.
    if (fill_ && centre > fill_->target().left()) {
        painter.save();
        painter.setClipRect(QRectF(fill_->target().left(), fill_->target().top(),
                                   centre - fill_->target().left(), fill_->target().height()));
        fill_->paint(painter, {}, opacity);
        painter.restore();
    }
    SkinLook* thumb = thumb_.get();
    // The hover thumb serves every non-normal state of an enabled slider, pressed included.
    if (enabled_ && state != SkinState::Normal && thumbHover_)
        thumb = thumbHover_.get();
    if (thumb) {
        // The thumb look is shifted so its centre lands on the computed centre: a target at left 0
        // and width 12 with centre 35 gives dx = 29.
        const qreal dx = centre - (thumb->target().left() + thumb->target().width() / 2.0);
        thumb->paint(painter, QPointF(dx, 0), opacity);
    }
}

SkinForm::SkinForm(const QString& name, const QRect& documentRect)
    : documentRect_(documentRect),
      window_(*this, name, SkinKind::Window, QRect(QPoint(0, 0), documentRect.size())) {}

SkinItem& SkinForm::addItem(std::unique_ptr<SkinItem> item) {
    items_.push_back(std::move(item));
    return *items_.back();
}

SkinItem* SkinForm::find(const QString& name) const {
    // Linear search; with duplicate names the first in document order wins.
    for (const auto& item : items_)
        if (item->getName() == name)
            return item.get();
    return nullptr;
}

SkinItem* SkinForm::itemAt(QPoint pos) const {
    // The topmost object wins: the last one in document order.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if ((*it)->bounds().contains(pos))
            return it->get();
    return nullptr;
}

void SkinForm::attach(QWidget* surface) {
    // Detaching first keeps a surface from being listed twice and prunes surfaces already
    // destroyed.
    detach(surface);
    surfaces_.emplace_back(surface);
}

void SkinForm::detach(QWidget* surface) {
    std::erase_if(surfaces_, [surface](const QPointer<QWidget>& s) { return !s || s == surface; });
}

void SkinForm::update(const QRect& area) {
    for (const auto& s : surfaces_)
        if (s)
            s->update(area);
}

void SkinForm::itemChanged(SkinItem& item) {
    for (const auto& s : surfaces_)
        if (auto* surface = qobject_cast<SkinSurface*>(s.data()))
            surface->itemChanged(item);
}

void SkinForm::paintFace(QPainter& painter) {
    if (face_)
        face_->paint(painter);
}

} // namespace varnelo
