#pragma once

#include "platform/audio/api/FileComments.h"

#include <QString>
#include <optional>

namespace varnelo {

// What the recording and playback operations need of the other windows.
// Implemented by the main window. GUI thread only.
class IEngineHost {
public:
    virtual ~IEngineHost() = default;
    // The settings dialog's OK operation (saves the dialog's control values).
    virtual void saveSettingsDialog() = 0;
    // A take just finished goes into the join list.
    virtual void addRecordingToJoinList(const QString& path) = 0;
    // A join runs: recording and playback commands do nothing meanwhile.
    virtual bool joinRuns() const = 0;
    // The main window is being dragged: the shown time and size wait.
    virtual bool mainWindowDragged() const = 0;
    // The stored tags (settings section "info") as the comments of a new
    // recording; nothing when the stored year or track cannot be written,
    // `refusal` then holding the message ("Invalid Year Value"...). Other
    // failures throw AppError.
    virtual std::optional<FileComments> storedTagComments(QString& refusal) = 0;
    // An information box over the main window; returns once it is closed.
    virtual void showMessage(const QString& text) = 0;
    // Ends a running join with a finished output file; nothing when no join
    // runs.
    virtual void finishJoin() = 0;
};

} // namespace varnelo
