#include "base/files.h"
#include "features/chat/data/recording/media_audio_recorder.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/waiting.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QMediaRecorder>

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

using namespace std::chrono_literals;

// Runs against whatever the machine offers: without a microphone the recorder must refuse plainly, and with one it
// must write a playable file and discard a cancelled one.
TEST(MediaAudioRecorder, RecordsTheDefaultMicrophoneOrRefusesPlainlyWithoutOne) {
    MediaAudioRecorder recorder;
    const QString path = testPath("clip.m4a");
    if (!recorder.mayRecord()) {
        ASSERT_TRUE(QMediaDevices::audioInputs().isEmpty());
        const Task<> started = recorder.start(path, {});
        waitUntil([&] { return started.isDone(); });
        EXPECT_THROW(started.result(), Error);
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_EQ(await(recorder.stop()), std::nullopt);
        await(recorder.cancel());
        EXPECT_FALSE(QFile::exists(path));
        return;
    }
    // A framework that lacks its plugins cannot open the device: that must end in a failure, not in a wait.
    const Task<> started = recorder.start(path, {});
    waitUntil([&] { return started.isDone(); }, 10s);
    try {
        started.result();
    } catch (const Error& failure) {
        EXPECT_TRUE(failure.message().startsWith("麦克风无法录音")) << failure.message().toStdString();
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_FALSE(QFile::exists(path));
        return;
    }
    EXPECT_TRUE(recorder.isRecording());
    const std::optional<QString> written = await(recorder.stop());
    ASSERT_TRUE(written);
    QFile clip(*written);
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    EXPECT_EQ(clip.read(8).mid(4), "ftyp") << "an MPEG-4 file";

    await(recorder.start(testPath("dropped.m4a"), {}));
    await(recorder.cancel());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(QFile::exists(testPath("dropped.m4a")));
}

// A recorder that belongs to no capture session neither begins nor fails, as a framework that lacks its plugins may.
TEST(MediaAudioRecorder, AStartThatNeitherBeginsNorFailsGivesUpAfterFiveSeconds) {
    FakeClock clock;
    auto recorder = std::make_unique<QMediaRecorder>();
    const QString path = testPath("stuck.m4a");
    writeFileAtomically(path, "begun by the framework");
    const Task<> started = startMediaRecorder(*recorder, path);
    clock.advance(4900ms);
    EXPECT_FALSE(started.isDone());
    clock.advance(100ms);
    ASSERT_TRUE(started.isDone());
    try {
        started.result();
        ADD_FAILURE() << "the start succeeded";
    } catch (const Error& failure) {
        EXPECT_EQ(failure.message(), "麦克风无法录音（启动超时）");
    }
    EXPECT_EQ(recorder->recorderState(), QMediaRecorder::StoppedState);
    EXPECT_FALSE(QFile::exists(path));

    // The wait that was given up ends with the recorder, and reports nothing.
    recorder.reset();
    settle();
}

} // namespace
} // namespace quorvia::testing
