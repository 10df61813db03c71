#pragma once

#include "admin/console_action.h"
#include "admin/server_log_book.h"
#include "options/publish_template.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

namespace core {
struct AppContext;
}

namespace net {
class FtpConnection;
}

namespace admin {

struct ModPackage;

// The fields of the "Mods Manag." page as an upload reads them.
struct PublishForm
{
    QString modName; // Edit1
    QString category; // ComboBox1; empty: none chosen
    QString uploader; // Edit3
    QString developer; // Edit4
    QString developerLink; // Edit5
    QString videoLink; // Edit6
    QString modsFolder; // Edit7
    QString secondModsFolder; // Edit12
    QString modNumber; // Edit9
    std::array<QString, 3> pictures; // Image1 to Image3: the chosen files, empty when none
    std::optional<bool> optional; // "Optional Mod ?": nullopt none chosen
    std::optional<bool> withOptions; // "Mod Options ?": nullopt none chosen ("NO Options" then)
    bool notXvmCompatible = false; // CheckBox2
    bool opensXvmWindow = false; // CheckBox1
    bool resetCommand = false; // CheckBox8
    QString resetXvmVariant; // CheckBox9 + ComboBox10: empty unless "its XVM" is chosen
    QStringList multiUseList; // Memo1
    std::optional<LogCategory> logCategory; // RadioGroup7: nullopt none chosen
    QString logText; // Edit56
    bool singleCategory = false; // the category is one of the single categories (SC.txt)
    // The "SERVER Settings" page's program and game version fields, which step 2b writes into
    // Setting_Server.txt; empty: those lines stay as the server has them.
    QString programVersion; // Edit8
    QString gameVersion; // Edit10
};

// The name as published: without ' ! ? _ , ; + . : and '"' (blanks stay).
QString CleanModName(const QString &name);

// Step 1: cleans the name, developer ("unknow" when empty) and video and developer addresses
// (blanks removed) in place, then returns the first failing check's message ("NO Server Log
// Category!", "No Server Log Text!", "NO Picture! Min 1 Picture", "NO mods / res_mods Folder!",
// "NO Categorie selected", "Normal or Optional Mod?"; a name empty after cleaning: "NO Mod
// Name!"), or an empty text when the form may be published.
QString CheckPublishForm(PublishForm &form);

// The catalogue line: name, number, category, stamp, "Optional=JA"/"Optional=NEIN".
QString CatalogueLine(
    const QString &modName, const QString &modNumber, const QString &category, const QString &stamp, bool optional);
// The catalogue change of an upload, for net::updateServerFile: the last line of the mod's
// number goes and newLine is appended; with an empty newLine (a deletion) the last line of the
// number just goes. Running it again on its own result changes nothing: an upload finds its
// line as the number's last, a deletion counts the number's lines the first time it runs.
net::ServerFileChange CatalogueChange(const QString &modNumber, const QString &newLine);
// The highest mod number the catalogue lines hold; 0 when none.
qint64 HighestModNumber(const QStringList &catalogueLines);

// The template that loading a mod onto the page gives: the upload template, and what lies
// beside it.
struct LoadedTemplate
{
    options::PublishTemplate uploadTemplate;
    QStringList incompatibleMods; // Templates/<n>.inc, empty when none
    QStringList multiUseList; // Admin/deff.txt
    bool withOptions = false; // Templates/<n>.opt3 exists
    bool soundAvailable = false; // <n>.mp3 on the server
};

// The publishing page's server work: reserving mod numbers, the upload pipeline, deleting a
// mod, the sound preview and loading upload templates. Every server action runs on a worker
// thread with the console's connection (ConsoleAction); one action at a time (busy()). Results
// and messages reach the UI thread through the signals and the prompter; an action's result
// signal comes once the publisher is free again, so a listener may start the next action at once.
class ModPublisher : public ConsoleAction
{
    Q_OBJECT
public:
    explicit ModPublisher(core::AppContext &context, QObject *parent = nullptr);
    ~ModPublisher() override;

    // The category choice: the next mod number, reserved on the server under the operators'
    // lock as max(counter in a fresh Setting_Server.txt, highest catalogue number) + 1 and
    // written back as the counter. previousNumber's Admin/MultiUse list is deleted first.
    // numberReserved follows (empty after a failure message).
    void ReserveModNumber(const QString &previousNumber);

    // "Upload": step 1's checks on the UI thread (a failure shows its message and returns
    // false, nothing changed), then the pipeline on the worker: stepStarted for every step,
    // uploadFinished at the end ("OK, Uploaded" shown unless quiet, for a chain of uploads).
    bool Upload(PublishForm form, bool quiet = false);

    // "Delete this Mod": the catalogue line, the archive, pictures, options and sound leave the
    // server (info, template and incompatibility list stay), then the server log entry logText
    // (none for LogCategory::None). "OK, Deleted"; deleteFinished.
    void DeleteMod(const QString &modNumber, LogCategory logCategory, const QString &logText);

    // "replace mp3": file becomes <n>.mp3 ("OK... uploaded as: <n>.mp3"); "Delete" removes it
    // ("OK", errors ignored).
    void ReplaceSound(const QString &modNumber, const QString &file);
    void DeleteSound(const QString &modNumber);

    // Loading a mod onto the page: Admin/Templates/<n>.amt, downloaded first when missing
    // ("Template not found, trying downloading from Server...", then "Download OK, try again.",
    // "Template File doesnt exists on Sevrer!!!" or "Template DOWNLOAD ERROR!!!"). "No ID" for
    // an empty or invalid number. templateLoaded follows with the template when there is one.
    void LoadTemplate(const QString &modNumber);

signals:
    void stepStarted(const QString &step); // "Step 1", "Step 2a", ... "Step 16 Finish"
    void numberReserved(const QString &modNumber);
    // The undefined multi-use check added names to the page's multi-use list.
    void multiUseListChanged(const QStringList &multiUseList);
    void uploadFinished(bool uploaded, const QString &modNumber);
    void deleteFinished(bool deleted, const QString &modNumber);
    void templateLoaded(const QString &modNumber, const std::optional<LoadedTemplate> &loaded);

private:
    struct OptionTemplateUpload
    {
        QString upload; // the definition the server gets as <n>.opt3; empty: none (deleted there)
    };

    void onUi(const std::function<void()> &fn);
    void step(const QString &name);
    qint64 reserveNumber(net::FtpConnection &ftp);
    void raiseCounter(net::FtpConnection &ftp, const std::function<qint64(qint64 counter)> &next,
        const QList<std::pair<int, QString>> &alsoLines = {});
    void publish(net::FtpConnection &ftp, const PublishForm &form, const QString &uploadFolder);
    OptionTemplateUpload prepareOptionTemplate(const PublishForm &form, ModPackage &package);
    void addResetLine(net::FtpConnection &ftp, const QString &key);
    std::optional<LoadedTemplate> loadTemplate(net::FtpConnection &ftp, const QString &modNumber);
};

} // namespace admin
