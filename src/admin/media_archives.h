#pragma once

#include "admin/console_action.h"

namespace admin {

// The archives players' programs fetch: the preview archive "MAP.zip" of the "MEDIA ZIP" page
// (the library synchronisation reads it; without it the service is off) and the race mode
// archive "race/race.zip" of the "Tank Race" page.
class MediaArchives : public ConsoleAction
{
    Q_OBJECT
public:
    using ConsoleAction::ConsoleAction;
    ~MediaArchives() override { waitUntilIdle(); }

    // "Check Status (Click HERE)": previewStatus.
    bool CheckPreviewArchive();
    // "Upload new MAP.zip": "Upload OK". "Delete MAP.zip (Disable this Function)": "OK Deleted".
    bool UploadPreviewArchive(const QString &file);
    bool DeletePreviewArchive();
    // "upload new race.zip": "OK".
    bool UploadRaceArchive(const QString &file);

    static QString PreviewStatus(bool onServer); // "STATUS: MAP.zip ..." + the time

signals:
    void previewStatus(const QString &status);
};

} // namespace admin
