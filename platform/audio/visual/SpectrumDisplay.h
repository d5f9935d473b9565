#pragma once

#include "platform/audio/api/ISpectrumDisplay.h"
#include "platform/audio/visual/BarMeter.h"
#include "platform/audio/visual/SpectrumAnalyzer.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace varnelo {

// The level display: segmented spectrum bars of the sound handed to
// showArray, with peak ticks. Bars light green at the bottom, yellow in the
// middle and red at the top; unlit segments show in dimmed colours. It
// animates on a ~30 fps timer that runs only while the widget is visible and
// something moves. The sound is played out at the pace it was recorded: each
// frame analyses the one window that ends where the frame is, and repaints
// only the bars whose lit segments or tick changed. GUI thread only.
//
// midPoint and highPoint place the colour zones on a 0..255 scale counted
// down from the top of a bar: segments above highPoint are high-coloured,
// those above midPoint mid-coloured, the rest low-coloured.
class SpectrumDisplay : public QWidget, public ISpectrumDisplay {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 33;

    explicit SpectrumDisplay(QWidget* parent = nullptr);
    ~SpectrumDisplay() override;

    void showArray(const SampleArray& array) override;
    void setLineCount(int bars) override;
    void setShown(bool shown) override { setVisible(shown); }
    bool isShown() const override { return !isHidden(); }
    int lineCount() const { return meter_.barCount(); }

    // Appearance.
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& color);
    QColor lineLowColor() const { return lit_[0]; }
    void setLineLowColor(const QColor& color);
    QColor lineMidColor() const { return lit_[1]; }
    void setLineMidColor(const QColor& color);
    QColor lineHighColor() const { return lit_[2]; }
    void setLineHighColor(const QColor& color);
    QColor backLineLowColor() const { return dim_[0]; }
    void setBackLineLowColor(const QColor& color);
    QColor backLineMidColor() const { return dim_[1]; }
    void setBackLineMidColor(const QColor& color);
    QColor backLineHighColor() const { return dim_[2]; }
    void setBackLineHighColor(const QColor& color);
    int spotHeight() const { return spotHeight_; }
    void setSpotHeight(int pixels);
    int spotInterval() const { return spotInterval_; }
    void setSpotInterval(int pixels);
    int lineInterval() const { return lineInterval_; }
    void setLineInterval(int pixels);
    int midPoint() const { return midPoint_; }
    void setMidPoint(int point);
    int highPoint() const { return highPoint_; }
    void setHighPoint(int point);
    int tickDelayTime() const { return tickDelayMs_; }
    void setTickDelayTime(int ms);
    int tickReleaseTime() const { return tickReleaseMs_; }
    void setTickReleaseTime(int ms);
    bool showTicks() const { return showTicks_; }
    void setShowTicks(bool show);

    // The animation step the timer runs: moves the display `ms` on and
    // repaints. Tests call it to drive time.
    void advanceAnimation(int ms);
    bool isAnimating() const { return timer_.isActive(); }

    // Current state, for tests: heights 0..1 and lit segments of a bar.
    double barLevel(int bar) const { return meter_.bar(bar); }
    double tickLevel(int bar) const { return meter_.tick(bar); }
    int spotCount() const;
    // Centre frequency (Hz) of a bar at a sample rate.
    double barFrequency(int bar, int rate) const;

signals:
    // Every bar and tick has come to rest and the animation timer stopped.
    void animationStopped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What a bar shows: its lit segments and the segment of its tick (-1: none).
    struct DrawnBar {
        int lit = -1;
        int tick = -1;
        bool operator==(const DrawnBar&) const = default;
    };

    void onTimer();
    void startIfMoving();
    void restyle(); // redraws the lit and dim layers
    int zoneOf(int spot, int spots) const;
    QRect barRect(int bar) const; // empty when the bar has no width
    DrawnBar drawn(int bar) const;
    void updateChangedBars();

    SpectrumAnalyzer analyzer_;
    BarMeter meter_;
    QTimer timer_;
    QElapsedTimer clock_;
    // The whole display lit and unlit (the gaps between bars in the
    // background colour), drawn once per size, bar or colour change; painting
    // copies a part of each per bar.
    QImage litLayer_, dimLayer_;
    // What each bar shows on the screen, or will once the repaint asked for
    // is done; a bar that would show the same is not repainted.
    std::vector<DrawnBar> shown_;

    QColor backColor_{0, 0, 0};
    QColor lit_[3] = {QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0)};
    QColor dim_[3] = {QColor(0, 85, 0), QColor(85, 85, 0), QColor(85, 0, 0)};
    int spotHeight_ = 2;
    int spotInterval_ = 1;
    int lineInterval_ = 1;
    int midPoint_ = 100;
    int highPoint_ = 60;
    int tickDelayMs_ = 200;
    int tickReleaseMs_ = 20;
    bool showTicks_ = true;
};

} // namespace varnelo
