#pragma once

#include "support/archive.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Mod archives as the publisher makes them, for test servers.

struct ModFile
{
    QString path; // relative to the game folder, "/" separated
    QByteArray content;
    bool shared = false; // on the publisher's MultiUse list: not in the installed-file list
};

// Writes zipPath holding the payload under Files\<n>\, the description INF_INFO\<n>.inf and
// the installed-file list INF_FILES\<n>.inf (listedAs, or every file that is not shared), in
// Windows spelling. staging is a scratch folder of the test's own.
inline void writeModArchive(const QString &zipPath, const QString &staging, const QString &n,
    const QList<ModFile> &files, const QStringList &listedAs = {})
{
    QList<std::pair<QString, QString>> entries;
    QStringList listed = listedAs;
    for (const ModFile &file : files) {
        writeBytes(staging + "/" + file.path, file.content);
        QString windowsPath = file.path;
        windowsPath.replace('/', '\\');
        entries.append({staging + "/" + file.path, "Files\\" + n + "\\" + windowsPath});
        if (listedAs.isEmpty() && !file.shared)
            listed << windowsPath;
    }
    support::TextFile::write(
        staging + "/info", {"uploader", "developer", "", "", "1-1-2024 10:00:00"}, support::TextEncoding::Ansi);
    support::TextFile::write(staging + "/files", listed, support::TextEncoding::Ansi);
    entries.append({staging + "/info", "INF_INFO\\" + n + ".inf"});
    entries.append({staging + "/files", "INF_FILES\\" + n + ".inf"});
    support::createArchive(zipPath, entries);
}
