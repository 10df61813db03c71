#pragma once

#include "core/server_worker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace core {
struct AppContext;
}

namespace skins {

// A player's skin proposal as the upload window (Tuserupload) reads it.
struct ProposalForm
{
    QString country; // ComboBox1; empty: none chosen
    QString type; // ComboBox2
    QString tank; // ComboBox3
    QString file; // Edit1: the local .wotmod file
    QString name; // Edit2: skin name or description
    QString author; // Edit3
    QString authorUrl; // Edit4
    QString uploader; // Edit5
    std::array<QString, 3> pictures; // Image1 to Image3: the chosen files, empty when none
};

// Pictures larger than this are dropped ("Image is to big max 300 Kb").
inline constexpr qint64 MaxProposalPictureBytes = 310000;
bool ProposalPictureAcceptable(const QString &file);

// The first failing check's message, in the window's order, or an empty text. Besides the
// required fields, country, type and tank must each be one safe folder name and the file a
// ".wotmod" whose name is one safe part, since they become folders and files on the server.
QString CheckProposal(const ProposalForm &form);

// A proposal file name as the waiting area may hold it: one safe part ending in ".wotmod".
// Lines of UseruploadLS.txt that are not are never fetched or opened.
bool isProposalFileName(const QString &name);

// The name a proposal is stored under: the file's own name, or, when the waiting area has that
// name already (taken, compared case-insensitively), the first free "<stem>_2.wotmod",
// "<stem>_3.wotmod", ..., so that one player's proposal never overwrites another's.
QString FreeProposalName(const QString &fileName, const QStringList &taken);

// The description <File>.txt: country, type, tank, <File>, name, author + " (Uploader: " +
// uploader + ")", author URL.
QStringList ProposalDescription(const ProposalForm &form, const QString &storedName);

// The upload window's server work, on the window's own connection (UserSkinUpload): the type
// and tank folders of a choice, and sending a proposal into ServerRoot/UserSkins. The
// .wotmod, pictures and description go first (the pictures and the description beside the
// .wotmod on a second connection, where the server has room for one); the list
// UseruploadLS.txt names the proposal only once all of it is there, so a broken upload leaves
// no proposal behind.
class UserSkinUpload : public QObject
{
    Q_OBJECT
public:
    static inline const QString WaitingFolder = QStringLiteral("UserSkins");
    static inline const QString ListName = QStringLiteral("UseruploadLS.txt");

    explicit UserSkinUpload(core::AppContext &context, QObject *parent = nullptr);

    bool busy() const { return m_worker.busy(); }

    // The type folders of a country (typesListed) and the tank folders of a type (tanksListed),
    // safe names only, sorted.
    void ChooseCountry(const QString &country);
    void ChooseType(const QString &country, const QString &type);

    // "Upload Skin": the checks on the UI thread (a failure shows its message, returns false and
    // sends nothing; so does a proposal still on its way), then the transfer on the worker
    // "uploaduserkins". uploadFinished follows; after a failure the error was shown.
    bool Upload(const ProposalForm &form);
    // The window closed.
    void Close() { m_worker.disconnect(); }

signals:
    void busyChanged(bool busy);
    void typesListed(const QStringList &types);
    void tanksListed(const QStringList &tanks);
    void uploadFinished(bool uploaded, const QString &storedName);

private:
    void listFolders(const QString &relative, void (UserSkinUpload::*listed)(const QStringList &));
    QString send(net::FtpConnection &ftp, const ProposalForm &form);

    core::AppContext &m_context;
    core::ServerWorker m_worker;
    bool m_sending = false; // a proposal is on its way
};

using TuseruploadLogic = UserSkinUpload;

} // namespace skins
