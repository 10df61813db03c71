/*
 * Checks that QtMedia creates its Qt player and audio output only when something is first played,
 * and how it turns a volume percentage into Qt's scale. The sound files need not exist, because
 * only the state of the Qt objects is compared.
 */
#include "platform/qt_media.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <gtest/gtest.h>

using platform::QtMedia;

namespace {

TEST(QtMedia, TouchesNoAudioUntilTheFirstPlay)
{
    QtMedia media;
    media.setVolume(40);
    media.stop();
    EXPECT_EQ(media.player(), nullptr);

    media.play("/tmp/varnok-no-such-sound.mp3");
    ASSERT_NE(media.player(), nullptr);
    EXPECT_EQ(media.player()->source(), QUrl::fromLocalFile("/tmp/varnok-no-such-sound.mp3"));
    EXPECT_EQ(media.player()->audioOutput(), media.audioOutput());
    // The volume chosen before the player existed is applied to it.
    EXPECT_FLOAT_EQ(media.audioOutput()->volume(), 0.4f);

    // A later play gives the player a new source, even though the first one never finished.
    media.play("/tmp/varnok-other.mp3");
    EXPECT_EQ(media.player()->source(), QUrl::fromLocalFile("/tmp/varnok-other.mp3"));
}

TEST(QtMedia, VolumePercentMapsToZeroToOne)
{
    QtMedia media;
    media.play("/tmp/varnok-no-such-sound.mp3");
    ASSERT_NE(media.audioOutput(), nullptr);
    // Values outside 0 to 100 are clamped: 150 gives 1.0 and -5 gives 0.0.
    const std::pair<int, float> cases[] = {{0, 0.0f}, {55, 0.55f}, {100, 1.0f}, {150, 1.0f}, {-5, 0.0f}};
    for (const auto &[percent, volume] : cases) {
        media.setVolume(percent);
        EXPECT_FLOAT_EQ(media.audioOutput()->volume(), volume) << percent;
    }
}

} // namespace
