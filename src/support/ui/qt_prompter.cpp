/*
 * Puts each prompt on screen as a modal dialog over whichever window is active at the time of the
 * call, and returns the user's choice once it closes. Message boxes share the helpers for icon and
 * caption, while the file pickers pass their filter through qtFileFilter first. The calls keep no
 * state between them. Since they create widgets, they belong on the UI thread.
 */
#include "support/ui/qt_prompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

namespace support {

namespace {

QMessageBox::Icon iconFor(Prompter::Kind kind)
{
    switch (kind) {
    case Prompter::Kind::Information:
        return QMessageBox::Information;
    case Prompter::Kind::Warning:
        return QMessageBox::Warning;
    case Prompter::Kind::Error:
        return QMessageBox::Critical;
    case Prompter::Kind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A null caption counts as empty too, so both get the application's display name.
QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

} // namespace

void QtPrompter::message(const QString &text, Kind kind, const QString &caption)
{
    QMessageBox box(iconFor(kind), captionOr(caption), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

int QtPrompter::askWithButtons(
    const QString &text, Kind kind, int buttons, const QString &caption, const QStringList &buttonCaptions)
{
    struct Choice
    {
        int button;
        QMessageBox::StandardButton standard;
        int result;
    };
    static constexpr Choice order[] = {
        {YesButton, QMessageBox::Yes, Yes},
        {NoButton, QMessageBox::No, No},
        {OkButton, QMessageBox::Ok, Ok},
        {CancelButton, QMessageBox::Cancel, Cancel},
    };

    QMessageBox box(iconFor(kind), captionOr(caption), text, QMessageBox::NoButton, QApplication::activeWindow());
    QHash<QAbstractButton *, int> results;
    qsizetype shown = 0;
    // Captions go to the buttons shown, in the order of this table, not by mask bit. With NoButton
    // | CancelButton and the captions "Skip" and "Stop", No reads "Skip" and Cancel reads "Stop".
    // Buttons beyond the end of the list keep Qt's own text, and surplus captions are ignored.
    for (const Choice &choice : order) {
        if (!(buttons & choice.button))
            continue;
        QPushButton *button = box.addButton(choice.standard);
        if (shown < buttonCaptions.size())
            button->setText(buttonCaptions[shown]);
        ++shown;
        results.insert(button, choice.result);
    }
    // A mask with none of the four bits still needs a button. It is entered in results because a
    // click on an unlisted button would be returned as Cancel.
    if (results.isEmpty())
        results.insert(box.addButton(QMessageBox::Ok), Ok);
    box.exec();
    // A box closed without a button click counts as Cancel.
    return results.value(box.clickedButton(), Cancel);
}

QString QtPrompter::openFile(const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, QString(), qtFileFilter(filter));
}

QString QtPrompter::openFileIn(const QString &caption, const QString &filter, const QString &startFolder)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, startFolder, qtFileFilter(filter));
}

QString QtPrompter::saveFile(const QString &caption, const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, QString(), qtFileFilter(filter));
}

// When proposed includes a file name, Qt preselects that name in its folder.
QString QtPrompter::saveFileAs(const QString &caption, const QString &filter, const QString &proposed)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, proposed, qtFileFilter(filter));
}

QString QtPrompter::chooseFolder(const QString &caption, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, startFolder);
}

QString qtFileFilter(const QString &filter)
{
    // Splitting an empty text would yield one empty field and so the meaningless filter " ()".
    if (filter.isEmpty())
        return {};
    const QStringList fields = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < fields.size(); i += 2) {
        // An unpaired last field is a pattern that describes itself.
        const QString &patterns = i + 1 < fields.size() ? fields[i + 1] : fields[i];
        // A lone "*.log" becomes "*.log (*.log)". Both values go into a single arg call, so a "%2"
        // inside a description is left as it is.
        filters.append(QStringLiteral("%1 (%2)").arg(fields[i].trimmed(),
            patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed()));
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<FontChoice> QtPrompter::chooseFont(const FontChoice &initial)
{
    QFont start(initial.family);
    // QFont accepts only sizes above zero; otherwise the default size stays.
    if (initial.pointSize > 0)
        start.setPointSize(initial.pointSize);
    bool ok = false;
    const QFont font
        = QFontDialog::getFont(&ok, start, QApplication::activeWindow(), QString(), QFontDialog::DontUseNativeDialog);
    if (!ok)
        return std::nullopt;
    // The colour is chosen after the font, as styles are not offered.
    const int bgr = initial.colour;
    // Red sits in the lowest byte: 0x204060 gives red 96, green 64 and blue 32.
    const QColor colour = QColorDialog::getColor(
        QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF), QApplication::activeWindow());
    FontChoice chosen {font.family(), font.pointSize(), initial.colour};
    // Cancelling the colour dialog yields an invalid colour; the chosen font is still returned,
    // with the initial colour.
    if (colour.isValid())
        chosen.colour = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
    return chosen;
}

} // namespace support
