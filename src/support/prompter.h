#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace support {

// A font as the settings store it: family, point size and colour value (0x00BBGGRR).
struct FontChoice
{
    QString family;
    int pointSize = 0;
    int colour = 0;
};

// Every message box, question and file or folder picker goes through this interface, so logic
// never includes a dialog header. The Qt implementation lives in support/ui; tests use
// ScriptedPrompter.
class Prompter
{
public:
    enum class Kind { Information, Warning, Error, Confirmation };
    // Modal results as the program's dialogs report them.
    enum Result { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
    enum Buttons { OkButton = 0x1, CancelButton = 0x2, YesButton = 0x4, NoButton = 0x8 };

    virtual ~Prompter() = default;

    // A plain message with an OK button.
    virtual void message(const QString &text, Kind kind = Kind::Information, const QString &caption = QString()) = 0;

    // A dialog of the given kind with the given buttons (a Buttons mask); the buttons, in their
    // order in the dialog (Yes, No, Ok, Cancel), take the given captions as far as given.
    // Returns the modal result of the pressed button (Cancel when closed).
    virtual int askWithButtons(
        const QString &text, Kind kind, int buttons, const QString &caption, const QStringList &buttonCaptions)
        = 0;

    // Pickers return an empty text when the user cancels. A filter is "Description|patterns",
    // patterns separated by ';', repeated for more choices ("Pictures|*.jpg;*.png|All|*.*"); a
    // lone pattern list ("*.jpg *.png") describes itself.
    virtual QString openFile(const QString &caption, const QString &filter) = 0;
    // An open dialog that starts in a folder; without its own dialog it is openFile's.
    virtual QString openFileIn(const QString &caption, const QString &filter, const QString & /*startFolder*/)
    {
        return openFile(caption, filter);
    }
    virtual QString saveFile(const QString &caption, const QString &filter) = 0;
    // A save dialog that proposes a file (a name, or a path); without its own dialog it is
    // saveFile's.
    virtual QString saveFileAs(const QString &caption, const QString &filter, const QString & /*proposed*/)
    {
        return saveFile(caption, filter);
    }
    virtual QString chooseFolder(const QString &caption, const QString &startFolder) = 0;
    // Font, size and colour (no styles); nullopt when the user cancels.
    virtual std::optional<FontChoice> chooseFont(const FontChoice &initial) = 0;
};

} // namespace support
