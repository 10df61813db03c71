#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace core {
struct AppContext;
}

namespace admin {

// The sub-folders of a folder by name ("." and ".." and files left out); empty when it cannot
// be read.
QStringList SubFolders(const QString &folder);

// "OK, replace all" on the "Admin File Tools" page: one file replaced in every mod folder of
// the operator's own mod archive, root/<category>/<mod>/<pathAfterNames>/<oldName>.
struct FileReplacement
{
    QString root; // "Main Path before Names"
    QStringList categories; // "Different Cats", as filled when the root was chosen
    QString pathAfterNames; // "Path after Names (res_mods\1.5.0.0....)"
    QString oldName; // "Old File (only Filename) exp: multiuse.pyc"
    QString newFile; // "New File (complete with path)"
};

// Checks the fields in their order ("missing Old Filename", "missing New Filename", the
// different-names note that lets the run go on, "missing MAIN PATH"), then replaces every
// target that exists, logging "File COPY OK: " and "REPLACE FILE: ", or "File not found: ",
// one result per mod folder in the order of categories and mods, then an empty line and
// "REPLACE FILEs FINISH". modsShown gets each category's mod folders ("Different Name"). A
// copy that fails ends the run with its error shown; the targets replaced before stay
// replaced. False when the run did not reach its end.
bool ReplaceAll(core::AppContext &context, const FileReplacement &run,
    const std::function<void(const QStringList &mods)> &modsShown = {});

} // namespace admin
