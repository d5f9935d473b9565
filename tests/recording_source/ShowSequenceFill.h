#pragma once

// The main window's start-up filling of the recording source window, done
// here the way the show sequence does it, so the dialogs can be tested alone.
#include "platform/audio/api/ILineMixer.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SourceDialog.h"

#include <QComboBox>

namespace varnelo::testing {

inline void FillLikeShowSequence(SourceDialog& dev, ILineMixer& record, SettingsFile& settings) {
    const int last = static_cast<int16_t>(record.DeviceLastIndex());
    for (int i = 0; i <= last; ++i) {
        record.SelectDevice(i);
        dev.deviceBox->addItem(record.DeviceName());
    }
    const int lines = static_cast<int16_t>(record.DeviceLineCount());
    for (int c = 1; c <= lines; ++c) {
        record.SelectLine(c);
        dev.lineBox->addItem(record.LineName());
        if (record.LineSelected())
            dev.lineBox->setCurrentIndex(c - 1);
    }
    dev.deviceBox->setCurrentIndex(
        settings.read(setting_keys::kShownDevice).value_or(record.DeviceLastIndex()));
    record.SelectLine(dev.lineBox->currentIndex() + 1);
    dev.ShowLineVolume();
}

} // namespace varnelo::testing
