#pragma once

// The join engine on the real file components, with a stand-in join list, a
// save dialog that answers at once and recorders for the information boxes,
// the folder opener and the errors that reach the error policy.

#include "JoinFixtures.h"
#include "MessageBoxCapture.h"
#include "QStringPrinting.h"
#include "StandInPhases.h"
#include "joiner/JoinEngine.h"
#include "joiner/JoinList.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/audio/file/SampleConverter.h"
#include "platform/core/AppError.h"
#include "platform/core/ErrorReport.h"
#include "platform/shell/DesktopShell.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace varnelo::testing {

// A join list of paths and duration texts that records what the engine shows.
class StandInList : public IJoinList {
public:
    struct Item {
        QString path;
        QString status; // the duration text while idle
        int progress = -1;
        QString listed; // the duration text it was listed with
    };
    std::vector<Item> items;
    QString header = QStringLiteral("Time:");
    QStringList headers;                           // every caption set
    std::vector<std::pair<int, QString>> statuses; // every status text set
    std::vector<int> readsAfterEnd;                // items read beyond the list
    // Runs after each status text and progress the engine shows.
    std::function<void(int item, const QString& text)> onStatus;
    std::function<void(int item, int percent)> onProgress;

    void Add(const QString& path, const QString& duration = QStringLiteral("00:00:01")) {
        items.push_back({path, duration, -1, duration});
    }
    int count() const override { return int(items.size()); }
    QString itemPath(int index) const override { return At(index).path; }
    QString itemStatus(int index) const override { return At(index).status; }
    void setItemStatus(int index, const QString& text) override {
        Item& item = const_cast<Item&>(At(index));
        item.status = text;
        statuses.emplace_back(index, text);
        if (onStatus)
            onStatus(index, text);
    }
    void setItemProgress(int index, int percent) override {
        const_cast<Item&>(At(index)).progress = percent;
        if (onProgress)
            onProgress(index, percent);
    }
    void setStatusHeader(const QString& caption) override {
        header = caption;
        headers << caption;
    }
    // Items that ever showed "Converting".
    std::vector<int> Converted() const {
        std::vector<int> shown;
        for (const auto& [item, text] : statuses)
            if (text == "Converting")
                shown.push_back(item);
        return shown;
    }

private:
    const Item& At(int index) const {
        if (index < 0 || index >= count()) {
            const_cast<StandInList*>(this)->readsAfterEnd.push_back(index);
            static const Item none;
            return none;
        }
        return items[size_t(index)];
    }
};

class JoinRig : public ::testing::Test {
protected:
    // The tones are made once for every test of the binary.
    static QString SourceDir() {
        static QTemporaryDir sources;
        return sources.path();
    }
    static QString Source(const Tone& tone) {
        const QString path = MakeTone(SourceDir(), tone);
        EXPECT_FALSE(path.isEmpty()) << "ffmpeg could not make " << tone.file;
        return path;
    }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.WriteString("output", "dir", dir.filePath("out"));
        previousOpener = SetDesktopOpener([this](const QUrl& url) { opened << url; });
        previousPolicy = installErrorPolicy([this](const QString& message) { errors << message; });
    }
    void TearDown() override {
        installErrorPolicy(std::move(previousPolicy));
        SetDesktopOpener(previousOpener);
    }

    // Runs the "join" command the way its handler runs it: an error that
    // leaves it goes to the error policy. Returns once the join has ended.
    void Join() {
        catchErrors([this] { engine.joinFiles(); });
        WaitUntilEnded();
    }
    void WaitUntilEnded() {
        QSignalSpy ended(&engine, &JoinEngine::joinEnded);
        if (engine.phase() != JoinPhase::Idle) {
            ASSERT_TRUE(ended.wait(60000)) << "the join did not end";
        }
    }
    QString Output() const { return dir.filePath("joined.ogg"); }
    bool EndedCleanly() const {
        return engine.phase() == JoinPhase::Idle && !engine.joinRuns() && !writer.IsOpen() &&
               !reader.IsOpen();
    }
    // A join that ended before its last source: cleanly, every item showing
    // its listed duration again under "Time", the output's folder opened
    // `foldersOpened` times.
    void ExpectEndedEarly(qsizetype foldersOpened) {
        EXPECT_TRUE(EndedCleanly());
        for (size_t i = 0; i < list.items.size(); ++i)
            EXPECT_EQ(list.items[i].status, list.items[i].listed) << "item " << i;
        EXPECT_EQ(list.header, "Time");
        EXPECT_EQ(opened.size(), foldersOpened);
    }

    QTemporaryDir dir;
    SettingsFile settings{dir.filePath("Varn.ini")};
    StandInPhases phases;
    AudioWriter writer;
    AudioReader reader;
    StandInList list;
    MessageBoxCapture boxCapture;
    QStringList& boxes = boxCapture.texts;
    QStringList errors;
    QList<QUrl> opened;
    // The save dialog's answer, what runs while it is open, and what it was shown.
    std::optional<QString> answer = dir.filePath("joined.ogg");
    std::function<void()> duringDialog;
    int dialogs = 0;
    QString dialogDir;
    std::function<std::unique_ptr<IAudioReader>()> makeReader = [] {
        return std::make_unique<AudioReader>();
    };
    JoinEngine engine{phases,
                      settings,
                      writer,
                      reader,
                      list,
                      [this] { return makeReader(); },
                      [](int inRate, int inChannels, int outRate, int outChannels) {
                          return std::make_unique<SampleConverter>(inRate, inChannels, outRate,
                                                                   outChannels);
                      },
                      [this](const QString& initialDir) {
                          ++dialogs;
                          dialogDir = initialDir;
                          if (duringDialog)
                              duringDialog();
                          return answer;
                      },
                      nullptr};

private:
    DesktopOpener previousOpener;
    ErrorPolicy previousPolicy;
};

} // namespace varnelo::testing
