#pragma once

#include "admin/console_action.h"

#include <optional>

namespace admin {

// "Message Options" of the start message.
enum class StartMessageOption { Allow, Block };

// startmessage.txt: the text, then "ALLOW", or "BLOCK" and an empty line.
QStringList StartMessageLines(const QString &text, StartMessageOption option);

// What the status check shows of the server's message: its text without the last line, and
// whether players may start ("Start of Varnok allowed: YES" or "... !!! NO !!!").
struct StartMessageStatus
{
    QString text; // Memo9
    QString allowed; // Label31
};
StartMessageStatus StartMessageStatusOf(const QStringList &lines);

// The "Server MSG / TEST SERVER" page's server work: the start message "startmessage.txt" that
// every player's start reads (and that can block it), its picture "startmessage.png" and the
// sound "defservready.mp3". The administrator's copies are DataDir/Admin/startmessageadmin.txt
// and .png.
class StartMessageEditor : public ConsoleAction
{
    Q_OBJECT
public:
    using ConsoleAction::ConsoleAction;
    ~StartMessageEditor() override { waitUntilIdle(); }

    // "Save Message ": without a chosen option nothing is written and the operator is asked to
    // choose one; "OK".
    bool SaveMessage(std::optional<StartMessageOption> option, const QString &text);
    // "Remove Message": "OK deleted", or "Cant delete... no message on server exists?".
    bool RemoveMessage();
    // The message status: messageStatus with the server's message, or "NO MESSAGE ON SERVER! "
    // and the date and time with an empty allowance.
    bool CheckMessage();

    // "Upload Picture": file becomes "startmessage.png" whatever its format; pictureChanged.
    bool UploadPicture(const QString &file);
    // "Delete Picture": "Deleted", or "Error or allready deleted".
    bool DeletePicture();
    // The picture status: pictureChanged with the downloaded copy, or an empty path and "No
    // Picture on Server".
    bool CheckPicture();

    // "Upload a new "Server Ready" MP3" (an empty file: the dialog was cancelled): "OK".
    bool UploadReadySound(const QString &file);

    QString messageCopy() const; // DataDir/Admin/startmessageadmin.txt
    QString pictureCopy() const; // DataDir/Admin/startmessageadmin.png

signals:
    void messageStatus(const StartMessageStatus &status);
    void pictureChanged(const QString &file); // empty: no picture
};

} // namespace admin
