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

    void add(const QString& path, const QString& duration = QStringLiteral("00:00:01")) {
        items.push_back({path, duration, -1, duration});
    }
    int count() const override { return int(items.size()); }
    QString itemPath(int index) const override { return at(index).path; }
    QString itemStatus(int index) const override { return at(index).status; }
    void setItemStatus(int index, const QString& text) override {
        Item& item = const_cast<Item&>(at(index));
        item.status = text;
        statuses.emplace_back(index, text);
        if (onStatus)
            onStatus(index, text);
    }
    void setItemProgress(int index, int percent) override {
        const_cast<Item&>(at(index)).progress = percent;
        if (onProgress)
            onProgress(index, percent);
    }
    void setStatusHeader(const QString& caption) override {
        header = caption;
        headers << caption;
    }
    // Items that ever showed "Converting".
    std::vector<int> converted() const {
        std::vector<int> shown;
        for (const auto& [item, text] : statuses)
            if (text == "Converting")
                shown.push_back(item);
        return shown;
    }

private:
    const Item& at(int index) const {
        if (index < 0 || index >= count()) {
            const_cast<StandInList*>(this)->readsAfterEnd.push_back(index);
            static const Item kNone;
            return kNone;
        }
        return items[size_t(index)];
    }
};

class JoinRig : public ::testing::Test {
protected:
    // The tones are made once for every test of the binary.
    static QString sourceDir() {
        static QTemporaryDir sources;
        return sources.path();
    }
    static QString source(const Tone& tone) {
        const QString path = makeTone(sourceDir(), tone);
        EXPECT_FALSE(path.isEmpty()) << "ffmpeg could not make " << tone.file;
        return path;
    }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings_.writeString("output", "dir", dir_.filePath("out"));
        previousOpener_ = setDesktopOpener([this](const QUrl& url) { opened_ << url; });
        previousPolicy_ =
            installErrorPolicy([this](const QString& message) { errors_ << message; });
    }
    void TearDown() override {
        installErrorPolicy(std::move(previousPolicy_));
        setDesktopOpener(previousOpener_);
    }

    // Runs the "join" command the way its handler runs it: an error that
    // leaves it goes to the error policy. Returns once the join has ended.
    void join() {
        catchErrors([this] { engine_.joinFiles(); });
        waitUntilEnded();
    }
    void waitUntilEnded() {
        QSignalSpy ended(&engine_, &JoinEngine::joinEnded);
        if (engine_.phase() != JoinPhase::Idle) {
            ASSERT_TRUE(ended.wait(60000)) << "the join did not end";
        }
    }
    QString output() const { return dir_.filePath("joined.ogg"); }
    bool endedCleanly() const {
        return engine_.phase() == JoinPhase::Idle && !engine_.joinRuns() && !writer_.isOpen() &&
               !reader_.isOpen();
    }
    // A join that ended before its last source: cleanly, every item showing
    // its listed duration again under "Time", the output's folder opened
    // `foldersOpened` times.
    void expectEndedEarly(qsizetype foldersOpened) {
        EXPECT_TRUE(endedCleanly());
        for (size_t i = 0; i < list_.items.size(); ++i)
            EXPECT_EQ(list_.items[i].status, list_.items[i].listed) << "item " << i;
        EXPECT_EQ(list_.header, "Time");
        EXPECT_EQ(opened_.size(), foldersOpened);
    }

    QTemporaryDir dir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
    StandInPhases phases_;
    AudioWriter writer_;
    AudioReader reader_;
    StandInList list_;
    MessageBoxCapture boxCapture_;
    QStringList& boxes_ = boxCapture_.texts;
    QStringList errors_;
    QList<QUrl> opened_;
    // The save dialog's answer, what runs while it is open, and what it was shown.
    std::optional<QString> answer_ = dir_.filePath("joined.ogg");
    std::function<void()> duringDialog_;
    int dialogs_ = 0;
    QString dialogDir_;
    std::function<std::unique_ptr<IAudioReader>()> makeReader_ = [] {
        return std::make_unique<AudioReader>();
    };
    JoinEngine engine_{phases_,
                       settings_,
                       writer_,
                       reader_,
                       list_,
                       [this] { return makeReader_(); },
                       [](int inRate, int inChannels, int outRate, int outChannels) {
                           return std::make_unique<SampleConverter>(inRate, inChannels, outRate,
                                                                    outChannels);
                       },
                       [this](const QString& initialDir) {
                           ++dialogs_;
                           dialogDir_ = initialDir;
                           if (duringDialog_)
                               duringDialog_();
                           return answer_;
                       },
                       nullptr};

private:
    DesktopOpener previousOpener_;
    ErrorPolicy previousPolicy_;
};

} // namespace varnelo::testing
