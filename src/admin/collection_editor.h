#pragma once

#include "core/server_worker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace core {
struct AppContext;
}

namespace admin {

// The collection editor ("Admin Collection Editor", TForm22): the collection names
// (SKINS/Collection/Collections.skin), a collection's skin list <Name>.sklst and its three
// preview pictures IMG/<Name>1.jpg ... 3.jpg. Server work runs on a worker with the editor's
// own connection (AdminCollectionEditor). The name list changes on a fresh copy under the
// operators' lock; a removed name leaves its list and pictures on the server, so adding the
// name again brings them back. Names are one safe name part each.
class CollectionEditor : public QObject
{
    Q_OBJECT
public:
    static inline const QString NamesFile = QStringLiteral("Collections.skin");

    explicit CollectionEditor(core::AppContext &context, QObject *parent = nullptr);

    bool busy() const { return m_worker.busy(); }

    // Showing the editor: the names (namesLoaded; empty when the server has none).
    void Open();
    // A collection chosen: its list and previews (collectionLoaded; DataDir/ASC1.jpg ...).
    void Choose(const QString &name);
    // "-" and "+" under the list: "Nothing selected", "Missing Name for this Collection";
    // "OK" and namesLoaded.
    void RemoveName(const QString &name);
    void AddName(const QString &name);
    // "Save on Server": fewer than 2 lines are refused ("< 2 Lines ?") and nothing is written.
    void Save(const QString &name, const QStringList &lines);
    // Picture n (1 to 3): "+" asks for a .jpg or .png and uploads it ("OK", pictureChanged);
    // "-" deletes it ("Pic n deleted" or "Pic n Not found on server"; pictureChanged, empty).
    void AddPicture(const QString &name, int n);
    void RemovePicture(const QString &name, int n);
    // Closing the editor.
    void Close() { m_worker.disconnect(); }

signals:
    void busyChanged(bool busy);
    void namesLoaded(const QStringList &names);
    void collectionLoaded(const QString &name, const QStringList &lines, const std::array<QString, 3> &pictures);
    void pictureChanged(int n, const QString &file);

private:
    QString folder(const QString &relative = {}) const;
    void openCollections(net::FtpConnection &ftp);
    QStringList changeNames(net::FtpConnection &ftp, const std::function<void(QStringList &)> &change);
    bool refuseName(const QString &name) const;

    core::AppContext &m_context;
    core::ServerWorker m_worker;
};

using TForm22Logic = CollectionEditor;

} // namespace admin
