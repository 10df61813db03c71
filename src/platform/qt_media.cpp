/*
 * Plays one file at a time through a player and an audio output that are made on the first play().
 * Before that, stop() does nothing, isPlaying() is false and setVolume() only stores the level for
 * play() to apply.
 */
#include "platform/qt_media.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>

namespace platform {

QtMedia::QtMedia() = default;
QtMedia::~QtMedia() = default;

void QtMedia::play(const QString &file)
{
    if (!m_player) {
        m_output = std::make_unique<QAudioOutput>();
        m_output->setVolume(m_volume);
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
    }
    // Stopping first makes a second play of the same file start again from the beginning.
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(file));
    m_player->play();
}

void QtMedia::stop()
{
    if (m_player)
        m_player->stop();
}

bool QtMedia::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

void QtMedia::setVolume(int percent)
{
    // Percent becomes a factor from 0 to 1: 40 gives 0.4, and 150 is held at 1.
    m_volume = std::clamp(percent, 0, 100) / 100.0f;
    if (m_output)
        m_output->setVolume(m_volume);
}

} // namespace platform
