#pragma once

#include "platform/platform.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace platform {

// Sound playback through Qt Multimedia. The player and the audio output are made on the first
// play, so a program that never plays a sound never opens an audio device.
class QtMedia : public Media
{
public:
    QtMedia();
    ~QtMedia() override;

    void play(const QString &file) override;
    void stop() override;
    bool isPlaying() const override;
    void setVolume(int percent) override;

    // The player, or nullptr before the first play.
    QMediaPlayer *player() const { return m_player.get(); }
    QAudioOutput *audioOutput() const { return m_output.get(); }

private:
    float m_volume = 1.0f;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};

} // namespace platform
