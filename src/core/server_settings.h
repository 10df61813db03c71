#pragma once

#include <QString>
#include <QStringList>

namespace core {

inline constexpr char ServerSettingsFileName[] = "Setting_Server.txt";

// The value lines of Setting_Server.txt, counted from 0; the even lines between them are captions.
enum ServerSettingLine : int {
    ProgramVersionLine = 1, // main window caption of the newest executable
    GameVersionLine = 3, // becomes GameVersionDir
    ModNumberCounterLine = 5,
    CategoryColumnsLine = 7,
    DonationLinkLine = 9,
    StatusTextLine = 11,
    StatusLinkLine = 13,
    ChatCaptionLine = 15,
    DiscordLinkLine = 17,
    AfterInstallLinkLine = 19,
    PromotionModLine = 21,
    BlockedHomepageLine = 23,
    BlockedDiscordLine = 25,
    DonationAmountLine = 27,
    DonationPageLine = 29,
    RaceModVersionLine = 31,
};

// Loads Setting_Server.txt as text lines. Throws support::Error when it is missing or unreadable.
QStringList loadServerSettings(const QString &path);

// One line of the loaded settings. Throws support::Error when the file is too short for it.
QString serverSetting(const QStringList &settings, int line);

} // namespace core
