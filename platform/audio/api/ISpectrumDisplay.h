#pragma once

#include "platform/audio/api/SampleArray.h"

namespace varnelo {

// The level (spectrum) display. GUI thread only. The real one is a widget
// (platform/audio/visual); program code sees only this interface.
class ISpectrumDisplay {
public:
    virtual ~ISpectrumDisplay() = default;

    virtual void showArray(const SampleArray& array) = 0;
    virtual void setLineCount(int bars) = 0;
    virtual void setShown(bool shown) = 0;
    virtual bool isShown() const = 0;
};

} // namespace varnelo
