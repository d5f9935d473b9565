#pragma once

#include "joiner/JoinSourceReader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace varnelo {

struct EngineState;
class IAudioReader;
class IAudioWriter;
class IJoinList;
class SettingsFile;

// The join: every file of the join list, in list order, decoded and encoded
// into one new OGG file named in a save dialog; the folder of the new file is
// opened in the desktop's file manager when it is done.
//
// JoinFiles runs the whole join inside the command that started it and lets
// the GUI process its events all along, so the windows stay live and "stopj"
// (JoinActive cleared) ends the join at once. The sources are decoded ahead on
// a thread of their own (JoinSourceReader), which also converts them to the
// output's rate and channels; encoding, every list and state
// change and the writer stay on the GUI thread: the writer is the one the
// recording uses. The encoder works through each block in slices, the GUI's
// events processed between them whenever kEventIntervalMs have passed.
//
// An error in the middle of a join ends it before the error leaves for the
// application's handler: both files are closed (the output is a valid OGG of
// what was written), JoinActive is cleared, the list's texts and header are
// restored. A source that stops answering mid-read (a hung network drive)
// is such an error once it has given no answer for the answer limit; until
// then the windows stay live and "stopj" or closing the window ends the join
// at once, the decoding thread left behind. GUI thread only.
class JoinEngine : public QObject {
    Q_OBJECT
public:
    using ReaderFactory = JoinSourceReader::ReaderFactory;
    // The save dialog: the file name chosen, starting in `initialDir`, or
    // nothing when the user cancels.
    using OutputChooser = std::function<std::optional<QString>(const QString& initialDir)>;

    JoinEngine(EngineState& state, SettingsFile& settings, IAudioWriter& fileWriter,
               IAudioReader& fileReader, IJoinList& list, ReaderFactory makeReader,
               SampleConverterFactory makeConverter, OutputChooser chooseOutput, QWidget* boxParent,
               QObject* parent = nullptr);
    ~JoinEngine() override;

    void JoinFiles();
    // Ends a running join at once with a finished output file, without
    // opening its folder: the program is closing.
    void FinishAtClose();

    // The file the last join wrote (empty before the first).
    QString OutputPath() const { return output_; }
    // Encoded in one piece: this share of a second (a few milliseconds of
    // work), after which the join may be stopped.
    static constexpr int kSlicesPerSecond = 8;
    // The GUI's events are processed once this long has passed since they
    // were last processed: often enough for a smooth window, seldom enough
    // that the event loop costs nothing next to the encoder.
    static constexpr int kEventIntervalMs = 10;
    // The item's progress is redrawn in steps of this many percent, or
    // after this long for a long file: each redraw costs the encoder a
    // share of its time.
    static constexpr int kProgressStep = 5;
    static constexpr int kProgressIntervalMs = 250;

private:
    bool RecordingRuns() const;
    // The loop over the items; returns early when the join was stopped or ended.
    void JoinItems();
    void JoinItem(int item);
    // Encodes one block in slices; false when the join stopped meanwhile.
    bool WriteBlock(const JoinSourceEvent& block, int64_t length);
    void ShowProgress(int64_t position, int64_t length);
    // The next decoded event, the GUI's events processed while waiting;
    // nothing once the join was stopped or ended.
    std::optional<JoinSourceEvent> NextEvent();
    bool Running() const;
    void ProcessEvents();
    // Processes the GUI's events when kEventIntervalMs have passed.
    void ProcessDueEvents();
    void RestoreItem();
    // Closes the files and brings the list and state back; the first error
    // met on the way is returned, the steps after it still run.
    std::exception_ptr EndJoin(bool openFolder);

    EngineState& state_;
    SettingsFile& settings_;
    IAudioWriter& writer;
    IAudioReader& reader;
    IJoinList& list_;
    ReaderFactory makeReader_;
    SampleConverterFactory makeConverter_;
    OutputChooser chooseOutput_;
    QWidget* boxParent_;

    std::unique_ptr<JoinSourceReader> source_;
    QString output_;
    bool starting_ = false; // between the command and the end of the save dialog
    bool running_ = false;  // from the output's creation to the end of the join
    int item_ = -1;         // the item showing "Converting"
    QString savedStatus_;   // its own text
    int shownPercent_ = -1;
    QTimer answerCheck_;          // wakes the wait for a decoder that gives no answer
    QElapsedTimer sinceEvents_;   // since the GUI's events were last processed
    QElapsedTimer sinceProgress_; // since the progress shown last changed
};

} // namespace varnelo
