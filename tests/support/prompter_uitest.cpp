/*
 * Tests the Qt prompter and the file filters handed to it. A question blocks its caller, so the
 * first tests set a timer beforehand; it fires in the event loop of the open box and answers it
 * from there. The others convert filters from the "description|patterns" form to Qt's, first for
 * fixed samples, then for the picker calls found by scanning the program's sources, and last by
 * checking which files a dialog lists. The scan reads the source tree at run time, from the folder
 * compiled in as VARNOK_SOURCE_DIR.
 */
#include "support/file_dialog_listing.h"
#include "support/gtest_qt.h"
#include "support/ui/qt_prompter.h"

#include <QApplication>
#include <QDirIterator>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using support::Prompter;

namespace {

// Finds the dialog once it is shown, reads its buttons, clicks one and reports what it saw.
TEST(QtPrompter, AskWithButtonsShowsCaptionsInOrderAndReturnsTheClickedButton)
{
    QStringList seenButtons;
    QString seenTitle;
    QString seenText;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null until the box is up; the timer then simply tries again 10 ms later.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before anything is clicked, so that the box is read and answered once.
        poll.stop();
        seenTitle = box->windowTitle();
        seenText = box->text();
        // The buttons in the order the user sees them.
        QList<QAbstractButton *> buttons = box->buttons();
        // buttons() does not promise the order on screen, so the horizontal position decides.
        std::sort(
            buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *button : buttons)
            seenButtons.append(button->text());
        // The second from the left is "Skip", the caption given for No, which the result is
        // checked against. With fewer than two buttons the box is rejected, so the blocked call
        // returns and the checks fail instead of the test hanging.
        if (buttons.size() >= 2)
            buttons[1]->click();
        else
            box->reject();
    });
    // Must be started before the question, which does not return until the box is answered.
    poll.start(10);

    support::QtPrompter prompter;
    // Captions pair with the buttons in the order Yes, No, Cancel.
    const int result = prompter.askWithButtons(QStringLiteral("Install the update?"), Prompter::Kind::Confirmation,
        Prompter::YesButton | Prompter::NoButton | Prompter::CancelButton, QStringLiteral("Update"),
        {QStringLiteral("Install"), QStringLiteral("Skip"), QStringLiteral("Stop")});

    EXPECT_EQ(result, Prompter::No);
    EXPECT_EQ(seenTitle, QStringLiteral("Update"));
    EXPECT_EQ(seenText, QStringLiteral("Install the update?"));
    EXPECT_EQ(seenButtons, QStringList({"Install", "Skip", "Stop"}));
}

TEST(QtPrompter, ClosedQuestionIsCancel)
{
    QTimer::singleShot(0, [] {
        // Runs once exec() has shown the box.
        QTimer::singleShot(10, [] {
            // close() acts like the window's own close button: no answer was picked, and the
            // caller must get Cancel, not Yes or No.
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
    });
    support::QtPrompter prompter;
    EXPECT_EQ(prompter.askWithButtons(QStringLiteral("?"), Prompter::Kind::Warning,
                  Prompter::YesButton | Prompter::NoButton | Prompter::CancelButton, QString(), {}),
        Prompter::Cancel);
}

// The input alternates descriptions and pattern lists, split by "|", with ";" between patterns. Qt
// wants the patterns in parentheses with spaces between them, and ";;" between choices. The third
// sample holds two pairs and so gives two choices; an empty filter stays empty.
TEST(QtPrompter, ConvertsFileFilters)
{
    EXPECT_EQ(support::qtFileFilter(QStringLiteral("*.mp3|*.mp3")), QStringLiteral("*.mp3 (*.mp3)"));
    EXPECT_EQ(support::qtFileFilter(QStringLiteral("Varnok Config|*.VNC")), QStringLiteral("Varnok Config (*.VNC)"));
    EXPECT_EQ(support::qtFileFilter(QStringLiteral("Archives|*.zip;*.7z|All|*.*")),
        QStringLiteral("Archives (*.zip *.7z);;All (*.*)"));
    EXPECT_EQ(support::qtFileFilter(QString()), QString());
}

} // namespace

namespace {

// The filter argument of every file picker in the program's sources: a literal, or a constant
// of the same file.
QList<QPair<QString, QString>> everyChooserFilter()
{
    QList<QPair<QString, QString>> found;
    // Matches calls with two arguments: a literal title, with or without a simple .arg(), or
    // QString(), then the filter, which is captured. Calls spread over several lines match too,
    // since \s takes in newlines. A call in another shape is passed over.
    static const QRegularExpression call(QStringLiteral(
        R"re((?:openFile|saveFile)\(\s*(?:QStringLiteral\("[^"]*"\)(?:\.arg\([^()]*\))?|QString\(\))\s*,\s*(QStringLiteral\("[^"]*"\)|QString\(\)|\w+)\s*\))re"));
    // The "re" delimiter is needed here: the pattern itself contains )" and would end a plain raw
    // string.
    static const QRegularExpression literal(QStringLiteral(R"re(^QStringLiteral\("([^"]*)"\)$)re"));
    QDirIterator files(
        QStringLiteral(VARNOK_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QLatin1String("prompter.cpp")))
            continue; // the prompters themselves
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(source); match.hasNext();) {
            QString argument = match.next().captured(1).trimmed();
            // Built before a constant's name is swapped for its value, so a failure shows the
            // argument as the source has it.
            const QString where = QFileInfo(path).fileName() + QLatin1String(": ") + argument;
            if (argument == QLatin1String("QString()")) {
                found.append({where, QString()});
                continue;
            }
            if (!argument.startsWith(QLatin1String("QStringLiteral"))) {
                // A name is looked up in the text of the same file, as name =
                // QStringLiteral("..."). If that is not found, the argument becomes empty, and the
                // filter added below is the "<unreadable: >" marker. It holds no wildcard, so the
                // test reports the place instead of leaving it out.
                const QRegularExpression constant(
                    QRegularExpression::escape(argument) + QStringLiteral(R"(\s*=\s*(QStringLiteral\("[^"]*"\)))"));
                argument = constant.match(source).captured(1);
            }
            const QRegularExpressionMatch text = literal.match(argument);
            found.append(
                {where, text.hasMatch() ? text.captured(1) : QStringLiteral("<unreadable: %1>").arg(argument)});
        }
    }
    return found;
}

// Every picker's filter becomes choices Qt's file dialog understands: "Description (*.a *.b)",
// each pattern a wildcard on a name.
TEST(QtPrompter, EveryChooserInTheProgramPassesAFilterQtUnderstands)
{
    const QList<QPair<QString, QString>> choosers = everyChooserFilter();
    // Guards the scan itself: if the pattern stopped matching the sources, the loop below would
    // have nothing to check and would pass.
    EXPECT_GE(choosers.size(), 15) << "the source scan found too few pickers";
    // A description without parentheses, then patterns one space apart. "Pictures (*.jpg *.png)"
    // matches, "Pictures (*.jpg;*.png)" does not.
    static const QRegularExpression qtChoice(
        QStringLiteral(R"(^[^()]+ \((\*\.[A-Za-z0-9*]+)( \*\.[A-Za-z0-9*]+)*\)$)"));
    for (const auto &[where, filter] : choosers) {
        if (filter.isEmpty())
            continue; // every file
        for (const QString &choice : support::qtFileFilter(filter).split(QStringLiteral(";;")))
            EXPECT_TRUE(qtChoice.match(choice).hasMatch()) << where.toStdString() << " gives " << choice.toStdString();
    }
}

// What the dialog then lists: the patterns of every choice, and no other file.
TEST(QtPrompter, FileDialogListsWhatTheFilterNames)
{
    QTemporaryDir folder;
    for (const char *name : {"picture-0.jpg", "picture-1.JPG", "cover.png", "notes.txt", "timer.xml"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder beside the files, which must not turn up among the files listed.
    QDir(folder.path()).mkdir(QStringLiteral("replacements"));
    // "picture-1.JPG" is expected under "*.jpg": the match ignores case. The result comes sorted
    // by name.
    EXPECT_EQ(filesTheFileDialogLists(folder.path(), QStringLiteral("Pictures|*.jpg;*.png")),
        QStringList({"cover.png", "picture-0.jpg", "picture-1.JPG"}));
    // A bare pattern without a description has to work as well.
    EXPECT_EQ(filesTheFileDialogLists(folder.path(), QStringLiteral("*.xml")), QStringList({"timer.xml"}));
}

} // namespace
