#pragma once

// The main window's start-up filling of the recording source window, done
// here the way the show sequence does it, so the dialogs can be tested alone.
#include "platform/audio/api/ILineMixer.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SourceDialog.h"

#include <QComboBox>

namespace varnelo::testing {

inline void fillLikeShowSequence(SourceDialog& dev, ILineMixer& record, SettingsFile& settings) {
    const int last = static_cast<int16_t>(record.deviceLastIndex());
    for (int i = 0; i <= last; ++i) {
        record.selectDevice(i);
        dev.deviceBox->addItem(record.deviceName());
    }
    const int lines = static_cast<int16_t>(record.deviceLineCount());
    for (int c = 1; c <= lines; ++c) {
        record.selectLine(c);
        dev.lineBox->addItem(record.lineName());
        if (record.lineSelected())
            dev.lineBox->setCurrentIndex(c - 1);
    }
    dev.deviceBox->setCurrentIndex(
        settings.read(setting_keys::kShownDevice).value_or(record.deviceLastIndex()));
    record.selectLine(dev.lineBox->currentIndex() + 1);
    dev.showLineVolume();
}

} // namespace varnelo::testing
