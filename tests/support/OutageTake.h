#pragma once

// One take of 12.4 s through an outage on a private PulseAudio daemon, as a
// user meets it: a sweep plays into a null sink whose monitor the recording
// engine (the real components) records as OGG; 4 s after the click the
// sound server is killed (SIGKILL) or the sink's module unloaded, and 3 s
// later it is back, a new sweep playing. The file is judged by other
// processes (ffmpeg decodes it, ffprobe reads its chapters); where the sweeps
// lie in it, against when they were played, says where the file puts the
// sound after the gap against where the clock does. For the tests and the
// benchmark; GUI thread, under a QApplication.

#include <QString>
#include <QStringList>

namespace varnelo::testing {

enum class Outage { ServerKilled, LineUnloaded };

struct OutageFigures {
    QString failure;            // why the take could not be made or judged; empty when it was
    double fileSeconds = 0;     // the file's length
    double clockSeconds = 0;    // the clock's time from the file's first sound to the stop
    double outageSeconds = 0;   // where the file was when the server or line went away
    double gapStartSeconds = 0; // where the file's silence begins
    double afterGapOffsetMs =
        0;                // the sound after the gap, later (+) in the file than the clock puts it
    QStringList chapters; // "start-ms title", as ffprobe reads them
    QStringList fileInfoTexts; // what the file info said while the take ran
    bool listed = false;       // the stop listed the file
};

OutageFigures runOutageTake(Outage outage);

} // namespace varnelo::testing
