#pragma once

#include <QString>

namespace varnelo {

// The line mixer: the recording devices, their input lines (sources/ports of
// the sound server), which line the server records and at what volume. What
// the capture records is the line chosen here. GUI thread only. Failures
// throw AppError.
class ILineMixer {
public:
    virtual ~ILineMixer() = default;

    virtual int deviceLastIndex() = 0; // -1 when there is no device
    virtual void selectDevice(int index) = 0;
    virtual QString deviceName() = 0;
    virtual int deviceLineCount() = 0;
    // 1-based; 0 or out of range selects no line (lineVolume then reads 0).
    virtual void selectLine(int line) = 0;
    virtual QString lineName() = 0;
    virtual bool lineSelected() = 0;
    virtual void setLineSelected(bool selected) = 0;
    // The volume of the line's loudest channel: 65536 is 100 %, more is a
    // boost.
    virtual int lineVolume() = 0;
    // Sets the loudest channel to `volume`; every other channel keeps its
    // share of it, so the balance stays.
    virtual void setLineVolume(int volume) = 0;
};

} // namespace varnelo
