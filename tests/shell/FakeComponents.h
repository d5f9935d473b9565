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

    void Pass(const char* name) const {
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
        lines_[LastDevice()] = std::move(lines);
    }

    int DeviceLastIndex() override {
        fail_.Pass("DeviceLastIndex");
        return deviceLastIndex_;
    }
    void SelectDevice(int index) override {
        fail_.Pass("SelectDevice");
        device_ = index;
    }
    QString DeviceName() override {
        fail_.Pass("DeviceName");
        return QStringLiteral("Device %1").arg(device_);
    }
    int DeviceLineCount() override {
        fail_.Pass("DeviceLineCount");
        return static_cast<int>(DeviceLines().size());
    }
    void SelectLine(int line) override {
        fail_.Pass("SelectLine");
        line_ = line;
    }
    QString LineName() override {
        fail_.Pass("LineName");
        return Line() ? Line()->name : QString();
    }
    bool LineSelected() override {
        fail_.Pass("LineSelected");
        return Line() && Line()->selected;
    }
    void SetLineSelected(bool selected) override {
        fail_.Pass("SetLineSelected");
        if (Line())
            Line()->selected = selected;
    }
    int LineVolume() override {
        fail_.Pass("LineVolume");
        return Line() ? Line()->volume : 0;
    }
    void SetLineVolume(int volume) override {
        fail_.Pass("SetLineVolume");
        if (Line())
            Line()->volume = volume;
    }

    // What the sound server holds now.
    int device() const { return device_; }
    int line() const { return line_; }
    const std::map<int, QList<FakeLine>>& lines() const { return lines_; }

private:
    int LastDevice() const { return static_cast<int16_t>(deviceLastIndex_); }
    QList<FakeLine>& DeviceLines() { return lines_[device_ < 0 ? LastDevice() : device_]; }
    FakeLine* Line() {
        QList<FakeLine>& lines = DeviceLines();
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
    void SetRecordFormat(int, int) override {}
    int64_t MsToSamples(int64_t ms) override { return ms * 44100 / 1000; }
    int64_t SamplesToMs(int64_t samples) override { return samples * 1000 / 44100; }
    void SetBlockSize(int) override {}
    void StartRecord() override { capturing = true; }
    void StopRecord() override { capturing = false; }
    void FlushRecord() override {}
    SampleArray GetRecordArray() override { return {}; }

    bool capturing = false;
};

// File components that keep the paths they were asked to open or create.
class FakeReader : public IAudioReader {
public:
    void OpenFile(const QString& path) override { opened << path; }
    bool IsOpen() const override { return false; }
    void CloseFile() override {}
    int64_t Length() const override { return 0; }
    int64_t Duration() const override { return 0; }
    int FileSampleRate() const override { return 44100; }
    int FileChannels() const override { return 2; }
    int Bitrate() const override { return 0; }
    int SampleRate() const override { return 44100; }
    int Channels() const override { return 2; }
    void Seek(int64_t) override {}
    SampleArray ReadArray(int) override { return {}; }

    QStringList opened;
};

class FakeWriter : public IAudioWriter {
public:
    void SetOggParams(int, int, int, int, int, int) override {}
    bool CheckOggFormat(int, int, int, int, int) override { return true; }
    void SetWaveFormat(int, int, int, int) override {}
    void SetInputFormat(int, int) override {}
    int SampleRate() const override { return 44100; }
    int Channels() const override { return 2; }
    void SetComments(const FileComments&) override {}
    void CreateNewFile(const QString& path) override { created << path; }
    bool IsOpen() const override { return false; }
    void WriteArray(const SampleArray&) override {}
    void AddChapter(int64_t, const QString&) override {}
    void CloseFile() override {}

    QStringList created;
};

class SilentPlayer : public IPlayer {
public:
    void SetPlayFormat(int, int) override {}
    void StartPlay() override {}
    void StopPlay() override {}
    void PlayArray(const SampleArray&) override {}
    int64_t SamplesToMs(int64_t samples) override { return samples * 1000 / 44100; }
};

} // namespace varnelo::test
