#include "admin/collection_editor.h"

#include "core/app_context.h"
#include "library/skin_path.h"
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"

#include <QFile>

namespace admin {

using support::Error;

namespace {

QString pictureName(const QString &name, int n)
{
    return QStringLiteral("IMG/") + name + QString::number(n) + QStringLiteral(".jpg");
}

} // namespace

CollectionEditor::CollectionEditor(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_worker(context, net::ConnectionId::AdminCollectionEditor)
{
    connect(&m_worker, &core::ServerWorker::busyChanged, this, &CollectionEditor::busyChanged);
}

QString CollectionEditor::folder(const QString &relative) const
{
    const QString root = m_context.ServerRoot + QStringLiteral("/SKINS/Collection");
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

void CollectionEditor::openCollections(net::FtpConnection &ftp)
{
    m_worker.openAtServerRoot();
    try {
        ftp.changeDirectory(folder());
    } catch (const Error &) {
        if (!ftp.isConnected())
            throw;
        ftp.makeDirectory(folder()); // the first collection of this server
        ftp.changeDirectory(folder());
    }
}

bool CollectionEditor::refuseName(const QString &name) const
{
    if (library::isSkinNamePart(name))
        return false;
    m_context.prompter.message(QStringLiteral("\"") + name + QStringLiteral("\" cannot be a collection name"));
    return true;
}

// Under the operators' lock, so that two editors lose nothing; the safe names afterwards.
QStringList CollectionEditor::changeNames(net::FtpConnection &ftp, const std::function<void(QStringList &)> &change)
{
    const net::WriteLog log = [this](const QString &line) { m_context.log.LogLine(line); };
    ftp.changeDirectory(m_context.ServerRoot);
    net::ServerLock lock(ftp, log);
    ftp.changeDirectory(folder());
    const QStringList lines = net::updateServerFile(ftp, NamesFile, m_context.DataDir + NamesFile, change, log);
    QStringList names;
    for (const QString &line : lines) {
        if (library::isSkinNamePart(line))
            names.append(line);
    }
    return names;
}

void CollectionEditor::Open()
{
    m_worker.enqueue(QStringLiteral("Admin Collection Editor"), [this](net::FtpConnection &ftp) {
        openCollections(ftp);
        QStringList names;
        if (const qint64 size = ftp.size(NamesFile); size > 0) {
            ftp.get(NamesFile, m_context.DataDir + NamesFile, net::Download::text(size));
            for (const QString &line : support::TextFile::read(m_context.DataDir + NamesFile).lines) {
                if (library::isSkinNamePart(line))
                    names.append(line);
                else if (!line.trimmed().isEmpty())
                    m_context.log.LogLine(QStringLiteral("ERROR: Collections.skin: not a collection name: ") + line);
            }
        }
        return core::ServerWorker::Report([this, names] { emit namesLoaded(names); });
    });
}

void CollectionEditor::Choose(const QString &name)
{
    if (!library::isSkinNamePart(name))
        return;
    m_worker.enqueue(QStringLiteral("Admin Collection Editor"), [this, name](net::FtpConnection &ftp) {
        openCollections(ftp);
        QStringList lines;
        const QString list = name + QStringLiteral(".sklst");
        if (const qint64 size = ftp.size(list); size > 0) {
            ftp.get(list, m_context.DataDir + list, net::Download::text(size));
            lines = support::TextFile::read(m_context.DataDir + list).lines;
        }
        std::array<QString, 3> pictures;
        for (int n = 1; n <= 3; ++n) {
            const QString local = m_context.DataDir + QStringLiteral("ASC%1.jpg").arg(n);
            QFile::remove(local);
            if (const qint64 size = ftp.size(pictureName(name, n)); size > 0) {
                ftp.get(pictureName(name, n), local, net::Download::file(size));
                pictures[n - 1] = local;
            }
        }
        return core::ServerWorker::Report(
            [this, name, lines, pictures] { emit collectionLoaded(name, lines, pictures); });
    });
}

void CollectionEditor::RemoveName(const QString &name)
{
    if (name.isEmpty()) {
        m_context.prompter.message(QStringLiteral("Nothing selected"));
        return;
    }
    m_worker.enqueue(QStringLiteral("Admin Collection Editor"), [this, name](net::FtpConnection &ftp) {
        openCollections(ftp);
        const QStringList names = changeNames(ftp, [name](QStringList &lines) { lines.removeAll(name); });
        return core::ServerWorker::Report([this, names] {
            emit namesLoaded(names);
            m_context.prompter.message(QStringLiteral("OK"));
        });
    });
}

void CollectionEditor::AddName(const QString &typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        m_context.prompter.message(QStringLiteral("Missing Name for this Collection"));
        return;
    }
    if (refuseName(name))
        return;
    m_worker.enqueue(QStringLiteral("Admin Collection Editor"), [this, name](net::FtpConnection &ftp) {
        openCollections(ftp);
        const QStringList names = changeNames(ftp, [name](QStringList &lines) {
            if (!lines.contains(name))
                lines.append(name);
        });
        return core::ServerWorker::Report([this, names] {
            emit namesLoaded(names);
            m_context.prompter.message(QStringLiteral("OK"));
        });
    });
}

void CollectionEditor::Save(const QString &name, const QStringList &lines)
{
    if (!library::isSkinNamePart(name)) {
        m_context.prompter.message(QStringLiteral("Nothing selected"));
        return;
    }
    if (lines.size() < 2) {
        m_context.prompter.message(QStringLiteral("< 2 Lines ?"));
        return;
    }
    m_worker.enqueue(QStringLiteral("Save on Server"), [this, name, lines](net::FtpConnection &ftp) {
        const QString list = name + QStringLiteral(".sklst");
        support::TextFile::write(m_context.DataDir + list, lines, support::TextEncoding::Ansi);
        openCollections(ftp);
        net::putAtomically(
            ftp, m_context.DataDir + list, list, [this](const QString &line) { m_context.log.LogLine(line); });
        return core::ServerWorker::Report([this] { m_context.prompter.message(QStringLiteral("OK")); });
    });
}

void CollectionEditor::AddPicture(const QString &name, int n)
{
    if (!library::isSkinNamePart(name) || n < 1 || n > 3)
        return;
    const QString picture = m_context.prompter.openFile(QStringLiteral("Pic %1").arg(n), QStringLiteral("*.jpg *.png"));
    if (picture.isEmpty())
        return;
    m_worker.enqueue(QStringLiteral("Admin Collection Editor"), [this, name, n, picture](net::FtpConnection &ftp) {
        openCollections(ftp);
        try {
            ftp.makeDirectory(QStringLiteral("IMG"));
        } catch (const Error &) {
            if (!ftp.isConnected())
                throw;
        }
        net::putAtomically(
            ftp, picture, pictureName(name, n), [this](const QString &line) { m_context.log.LogLine(line); });
        return core::ServerWorker::Report([this, n, picture] {
            emit pictureChanged(n, picture);
            m_context.prompter.message(QStringLiteral("OK"));
        });
    });
}

void CollectionEditor::RemovePicture(const QString &name, int n)
{
    if (!library::isSkinNamePart(name) || n < 1 || n > 3)
        return;
    m_worker.enqueue(QStringLiteral("Admin Collection Editor"), [this, name, n](net::FtpConnection &ftp) {
        openCollections(ftp);
        const bool present = ftp.size(pictureName(name, n)) >= 0;
        if (present)
            net::removeFile(ftp, pictureName(name, n));
        return core::ServerWorker::Report([this, n, present] {
            emit pictureChanged(n, QString());
            m_context.prompter.message(present ? QStringLiteral("Pic %1 deleted").arg(n)
                                               : QStringLiteral("Pic %1 Not found on server").arg(n));
        });
    });
}

} // namespace admin
