#pragma once

// Test doubles of the line mixer, the recorder, the file components and the player that keep
// what the program did to them: the mixer its devices' lines (names, volumes, which one
// records) and the device and line it has selected, the recorder whether it captures, the file
// components the files they were asked to create or open. A call named in the shared
// `FailPoint` throws, as a failing sound server's would.
#include "app/AudioComponentSet.h"
#include "platform/core/AppError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace varnelo::test {

struct FailPoint {
    QString call; // e.g. "LineName"; empty: nothing fails

    void pass(const char* name) const {
        if (call == QLatin1String(name))
            throw AppError(QStringLiteral("%1 failed").arg(call));
    }
};

struct FakeLine {
    QString name;
    bool selected = false; // the line that records
    int volume = 0;

    bool operator==(const FakeLine&) const = default;
};

// A line mixer whose devices 0..deviceLastIndex-1 have one line each ("Line of device i") and
// whose last device has `lines`; with no device selected the mixer works on the last device's
// lines (the server's default source). Line numbers count from 1; 0 selects none.
class FakeLineMixer : public ILineMixer {
public:
    FakeLineMixer(const FailPoint& fail, int deviceLastIndex, QList<FakeLine> lines)
        : fail_(fail), deviceLastIndex_(deviceLastIndex) {
        for (int i = 0; i < static_cast<int16_t>(deviceLastIndex); ++i)
            lines_[i] = {{QStringLiteral("Line of device %1").arg(i), false, 50 + i}};
        lines_[lastDevice()] = std::move(lines);
    }

    int deviceLastIndex() override {
        fail_.pass("DeviceLastIndex");
        return deviceLastIndex_;
    }
    void selectDevice(int index) override {
        fail_.pass("SelectDevice");
        device_ = index;
    }
    QString deviceName() override {
        fail_.pass("DeviceName");
        return QStringLiteral("Device %1").arg(device_);
    }
    int deviceLineCount() override {
        fail_.pass("DeviceLineCount");
        return static_cast<int>(deviceLines().size());
    }
    void selectLine(int line) override {
        fail_.pass("SelectLine");
        line_ = line;
    }
    QString lineName() override {
        fail_.pass("LineName");
        return selectedLine() ? selectedLine()->name : QString();
    }
    bool lineSelected() override {
        fail_.pass("LineSelected");
        return selectedLine() && selectedLine()->selected;
    }
    void setLineSelected(bool selected) override {
        fail_.pass("SetLineSelected");
        if (selectedLine())
            selectedLine()->selected = selected;
    }
    int lineVolume() override {
        fail_.pass("LineVolume");
        return selectedLine() ? selectedLine()->volume : 0;
    }
    void setLineVolume(int volume) override {
        fail_.pass("SetLineVolume");
        if (selectedLine())
            selectedLine()->volume = volume;
    }

    // What the sound server holds now.
    int device() const { return device_; }
    int line() const { return line_; }
    const std::map<int, QList<FakeLine>>& lines() const { return lines_; }

private:
    int lastDevice() const { return static_cast<int16_t>(deviceLastIndex_); }
    QList<FakeLine>& deviceLines() { return lines_[device_ < 0 ? lastDevice() : device_]; }
    FakeLine* selectedLine() {
        QList<FakeLine>& lines = deviceLines();
        return line_ >= 1 && line_ <= lines.size() ? &lines[line_ - 1] : nullptr;
    }

    const FailPoint& fail_;
    int deviceLastIndex_;
    std::map<int, QList<FakeLine>> lines_;
    int device_ = -1;
    int line_ = 0;
};

// A capture that delivers nothing; it tells whether it was started.
class FakeRecorder : public IRecorder {
public:
    void setRecordFormat(int, int) override {}
    int64_t msToSamples(int64_t ms) override { return ms * 44100 / 1000; }
    int64_t samplesToMs(int64_t samples) override { return samples * 1000 / 44100; }
    void setBlockSize(int) override {}
    void startRecord() override { capturing = true; }
    void stopRecord() override { capturing = false; }
    void flushRecord() override {}
    SampleArray getRecordArray() override { return {}; }

    bool capturing = false;
};

// File components that keep the paths they were asked to open or create.
class FakeReader : public IAudioReader {
public:
    void openFile(const QString& path) override { opened << path; }
    bool isOpen() const override { return false; }
    void closeFile() override {}
    int64_t length() const override { return 0; }
    int64_t duration() const override { return 0; }
    int fileSampleRate() const override { return 44100; }
    int fileChannels() const override { return 2; }
    int bitrate() const override { return 0; }
    int sampleRate() const override { return 44100; }
    int channels() const override { return 2; }
    void seek(int64_t) override {}
    SampleArray readArray(int) override { return {}; }

    QStringList opened;
};

class FakeWriter : public IAudioWriter {
public:
    void setOggParams(int, int, int, int, int, int) override {}
    bool checkOggFormat(int, int, int, int, int) override { return true; }
    void setWaveFormat(int, int, int, int) override {}
    void setInputFormat(int, int) override {}
    int sampleRate() const override { return 44100; }
    int channels() const override { return 2; }
    void setComments(const FileComments&) override {}
    void createNewFile(const QString& path) override { created << path; }
    bool isOpen() const override { return false; }
    void writeArray(const SampleArray&) override {}
    void addChapter(int64_t, const QString&) override {}
    void syncToDisk() override {}
    void closeFile() override {}

    QStringList created;
};

class SilentPlayer : public IPlayer {
public:
    void setPlayFormat(int, int) override {}
    void startPlay() override {}
    void stopPlay() override {}
    void playArray(const SampleArray&) override {}
    int64_t samplesToMs(int64_t samples) override { return samples * 1000 / 44100; }
};

} // namespace varnelo::test
