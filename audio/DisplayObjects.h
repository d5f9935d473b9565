#pragma once

#include "platform/skin/SkinObjects.h"

#include <QString>

namespace varnelo {

// A skin object bound once at start-up with the interfaces queried from it.
// Everything is null when the skin has no such object.
struct BoundObject {
    ISkinObject* object = nullptr;
    ISkinLabel* label = nullptr;
    ISkinElement* element = nullptr;
    ISkinSlider* slider = nullptr;
};

// The main window's display objects, each named for what it shows (the skin
// names them "s_time", "play_bar", "s_filename", "s_mono", "s_sizeson"). The
// spare ones ("s_left", "s_right", "showp", "s_size") are bound when the skin
// has them and never written. Every update is setText (or setPosition)
// followed by Redraw on the same object.
struct DisplayObjects {
    BoundObject timeText, playBar, fileNameText, formatText, fileSizeText;
    BoundObject spareLeft, spareRight, spareShowp, spareSize;

    static void setText(const BoundObject& target, const QString& text) {
        if (target.label)
            target.label->setText(text);
        if (target.element)
            target.element->redraw();
    }
    static void setPosition(const BoundObject& target, int position) {
        if (target.slider)
            target.slider->setPosition(position);
        if (target.element)
            target.element->redraw();
    }
    static void setEnabled(const BoundObject& target, bool enabled) {
        if (target.element)
            target.element->setEnabled(enabled);
    }
    void clearTexts() {
        setText(fileNameText, QString());
        setText(formatText, QString());
        setText(fileSizeText, QString());
        setText(timeText, QString());
    }
};

} // namespace varnelo
