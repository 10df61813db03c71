#include "support/ui/qt_prompter.h"
#include "sync_world.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct MassVanishCase
{
    const char *name;
    bool uninstall; // the player clicks "Uninstall them"; otherwise he presses Return
    // Only the archives leave the server, the catalogue stays whole (an operator uploading
    // them again); otherwise their catalogue lines go too.
    bool archivesOnly = false;
};

void PrintTo(const MassVanishCase &c, std::ostream *out)
{
    *out << c.name;
}

class MassVanishTest : public ::testing::TestWithParam<MassVanishCase>
{
};

// Three of four installed mods leave the catalogue (and their archives the server), or only their
// archives leave, at once: the player is asked first, and the dialog's default keeps every file.
TEST_P(MassVanishTest, AsksBeforeUninstallingMostInstalledMods)
{
    support::QtPrompter prompter;
    SyncWorld w(&prompter);
    const QStringList mods = {"301", "302", "303", "304"};
    for (const QString &n : mods)
        w.publish(n, "Maps", false, "1-1-2024 10:00:00", modFiles(n, "v1"));
    ASSERT_TRUE(w.runPass());
    for (const QString &n : mods)
        w.install(n);

    QString question;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        question = box->text();
        if (!GetParam().uninstall) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == "Uninstall them")
                button->click();
        }
    });
    answer.start(10);
    for (const QString n : {"301", "302", "303"}) {
        if (GetParam().archivesOnly)
            QFile::remove(w.serverFolder() + "/" + n + ".zip");
        else
            w.unpublish(n);
    }
    ASSERT_TRUE(w.runPass());

    EXPECT_TRUE(question.startsWith(GetParam().archivesOnly
            ? "3 of your 4 installed mods have no archive on the server any more"
            : "3 of your 4 installed mods are no longer in the server's catalogue"))
        << question.toStdString();
    const bool kept = !GetParam().uninstall;
    for (const QString n : {"301", "302", "303"}) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(w.gameText(n), kept ? n.toUtf8() + " v1" : QByteArray());
        EXPECT_EQ(w.installed(n), kept);
        EXPECT_EQ(QFileInfo::exists(w.data("ZIP/" + n + ".zip")), kept);
    }
    EXPECT_TRUE(w.log().contains(QString("INFO: Mods left the server, the player ") + (kept ? "keeps" : "uninstalls")
        + " them: 301,Maps; 302,Maps; 303,Maps"))
        << w.log().join('\n').toStdString();
    EXPECT_EQ(w.gameText("304"), "304 v1");
}

INSTANTIATE_TEST_SUITE_P(Synchronisation, MassVanishTest,
    ::testing::Values(MassVanishCase {"ReturnKeepsThem", false}, MassVanishCase {"UninstallThem", true},
        MassVanishCase {"ArchivesGoneReturnKeepsThem", false, true},
        MassVanishCase {"ArchivesGoneUninstallThem", true, true}),
    [](const ::testing::TestParamInfo<MassVanishCase> &info) { return std::string(info.param.name); });

} // namespace
