#pragma once

#include "audio/EnginePhases.h"
#include "joiner/JoinSourceReader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace varnelo {

class IAudioReader;
class IAudioWriter;
class IJoinList;
class SettingsFile;

// Where a join stands. The engine alone changes it and announces each change.
enum class JoinPhase {
    Idle,
    ChoosingOutput,   // the save dialog is open; nothing is written yet
    OpeningSource,    // waits for the decoding thread to open the current item
    Decoding,         // encodes the current item's blocks as they come
    WaitingForSource, // the current item's file has not answered for a while
    Finishing,        // closes the files and brings the list back
};

// The join: every file of the join list, in list order, decoded and encoded
// into one new OGG file named in a save dialog; the folder of the new file is
// opened in the desktop's file manager when it is done.
//
// joinFiles asks for the output file and starts the join; from then on the
// join is a state machine driven by the events of its decoding thread
// (JoinSourceReader), which decodes the sources ahead and converts them to
// the output's rate and channels. Encoding, every list and state change and
// the writer stay on the GUI thread: the writer is the one the recording
// uses. The encoder works through the blocks in slices, and gives the GUI
// its events back whenever kEventIntervalMs have passed, so the windows stay
// live and stop() ends the join at once, its output finished.
//
// An error in the middle of a join ends it before the error goes to the
// error policy: both files are closed (the output is a valid OGG of what was
// written), the list's texts and header are restored. A source that stops
// answering mid-read (a hung network drive) is such an error once it has
// given no answer for the answer limit; until then the windows stay live and
// stop() or finishAtClose() ends the join at once, the decoding thread left
// behind. GUI thread only.
class JoinEngine : public QObject {
    Q_OBJECT
public:
    using ReaderFactory = JoinSourceReader::ReaderFactory;
    // The save dialog: the file name chosen, starting in `initialDir`, or
    // nothing when the user cancels.
    using OutputChooser = std::function<std::optional<QString>(const QString& initialDir)>;

    JoinEngine(const IEnginePhases& phases, SettingsFile& settings, IAudioWriter& fileWriter,
               IAudioReader& fileReader, IJoinList& list, ReaderFactory makeReader,
               SampleConverterFactory makeConverter, OutputChooser chooseOutput, QWidget* boxParent,
               QObject* parent = nullptr);
    ~JoinEngine() override;

    // The "join" command: refuses with a message, or asks for the output
    // file and starts the join, which goes on after this returns. An error
    // before the join has begun leaves here.
    void joinFiles();
    // Ends a running join at once with a finished output file and opens its
    // folder; nothing when no join runs. An error on the way leaves here
    // after the join has ended.
    void stop();
    // Ends a running join at once with a finished output file, without
    // opening its folder: the program is closing or the computer powers off.
    void finishAtClose();

    JoinPhase phase() const { return phase_; }
    // From the output's creation to the end of the join: recording, playback
    // and changes of the list wait meanwhile.
    bool joinRuns() const;
    // The file the last join wrote (empty before the first).
    QString outputPath() const { return output_; }

    // Encoded in one piece: this share of a second (a few milliseconds of
    // work), after which the join may be stopped.
    static constexpr int kSlicesPerSecond = 8;
    // The GUI gets its events back once the encoder has worked this long:
    // often enough for a smooth window, seldom enough that the event loop
    // costs nothing next to the encoder.
    static constexpr int kEventIntervalMs = 10;
    // The item's progress is redrawn in steps of this many percent, or
    // after this long for a long file: each redraw costs the encoder a
    // share of its time.
    static constexpr int kProgressStep = 5;
    static constexpr int kProgressIntervalMs = 250;
    // A source that has not answered for this long is waited for
    // (WaitingForSource); how often its answer is checked.
    static constexpr int kAnswerCheckMs = 100;

signals:
    void phaseChanged(JoinPhase phase);
    // Writing began / the join ended (its output closed, the list restored).
    void joinStarted();
    void joinEnded();

private:
    bool recordingRuns() const;
    void setPhase(JoinPhase phase);
    // Starts the decoding thread and the first item.
    void startSources();
    void beginItem(int item);
    // The engine's entry point from the event loop (the decoding thread's
    // word, the answer check, the encoder's next slices): works until the
    // events are due or nothing is ready; an error ends the join and goes
    // to the error policy.
    void pump();
    // Returns once the GUI's events are due or nothing is ready; throws on
    // a failed or silent source.
    void advance();
    // Takes the next event of the decoding thread; false when none is ready.
    bool takeEvent();
    void handleEvent(JoinSourceEvent& event);
    // Encodes slices of the block at hand until it is done, the GUI's
    // events are due or the join has ended.
    void encodeBlock(const QElapsedTimer& turn);
    void endItem();
    void showProgress(int64_t position);
    void restoreItem();
    // Closes the files and brings the list back; the first error met on the
    // way is returned, the steps after it still run.
    std::exception_ptr endJoin(bool showFolder);
    // Another turn of pump() after the GUI's events.
    void continueLater();

    const IEnginePhases& phases_;
    SettingsFile& settings_;
    IAudioWriter& writer_;
    IAudioReader& reader_;
    IJoinList& list_;
    ReaderFactory makeReader_;
    SampleConverterFactory makeConverter_;
    OutputChooser chooseOutput_;
    QWidget* boxParent_;

    JoinPhase phase_ = JoinPhase::Idle;
    // Counts the joins' starts and ends: a step that called out (the list,
    // the writer's error) goes on only while its join still runs.
    quint64 run_ = 0;
    std::unique_ptr<JoinSourceReader> source_;
    QString output_;
    int count_ = 0;                        // the items listed when writing began
    int item_ = -1;                        // the item showing "Converting"
    QString savedStatus_;                  // its own text
    bool opened_ = false;                  // its Opened event has come
    int64_t length_ = 0;                   // its length (sample positions)
    int shownPercent_ = -1;                // its progress as shown
    std::optional<JoinSourceEvent> block_; // the block being encoded
    int64_t blockDone_ = 0;                // its frames encoded
    QTimer answerCheck_;                   // looks at a source that gives no events
    QTimer next_;                          // the encoder's next turn
    QElapsedTimer sinceProgress_;          // since the progress shown last changed
};

} // namespace varnelo
