#pragma once

#include <QString>
#include <QStringList>

namespace core {
struct AppContext;
}

namespace library {

// What the details panel shows of a mod besides its pictures.
struct ModDescription
{
    QStringList lines; // the description box
    QString sourceLink; // line 2 of INF_INFO\<n>.inf
    QString videoLink; // line 3 of INF_INFO\<n>.inf; the video button shows when it is set
};

// The description of mod n: TXT\<n>Info-<Language>.txt, else TXT\<n>Info.txt, followed by the
// upload data of INF_INFO\<n>.inf ("Upload Date: ", "Uploader: ", "Developer: " and the source
// link). A description file of fewer than four lines is deleted, so it is fetched again.
ModDescription DescribeMod(core::AppContext &context, const QString &modNumber);

// IMG\<n>-<index>.jpg and IMG\<n>.mp3 in the library (the path whether or not the file exists).
QString PicturePath(const core::AppContext &context, const QString &modNumber, int index);
QString SoundSamplePath(const core::AppContext &context, const QString &modNumber);

// Downloads <n>-0.jpg into IMG\ over the details connection (connected when needed). False when
// the server has no such picture or the transfer failed; no partial file is left then.
bool FetchMainPicture(core::AppContext &context, const QString &modNumber);

// "BugReport": downloads pythoncat.txt into DataDir over the main connection and disconnects.
// False when that failed for any reason: the server admin disabled the bug report.
bool FetchBugReportList(core::AppContext &context);

} // namespace library
