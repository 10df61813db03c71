#pragma once

#include "support/text_file.h"

#include <QString>
#include <array>

namespace options {

// The publisher's upload form as saved beside the option definition: Admin/Templates/<n>.amt,
// also uploaded as <n>.amt. Sixteen lines, read back when the publisher edits the mod again.
struct PublishTemplate
{
    QString modName; // 0
    QString uploader; // 1
    QString developer; // 2
    QString developerLink; // 3
    QString videoLink; // 4
    QString modsFolder; // 5: local path of the mod's mods or res_mods folder
    QString secondModsFolder; // 6: a second mods folder, empty when not used
    QString modNumber; // 7
    QString category; // 8: as shown in the category list
    bool optional = false; // 9: "1" / "0"
    std::array<QString, 3> previewPictures; // 10 to 12: full local paths, empty when absent
    bool opensXvmWindow = false; // 13: "XvmWinON" / "XvmWinOFF"
    bool notXvmCompatible = false; // 14: "notxvmcomp" / "xvmpcomp"
    support::TextEncoding encoding = support::TextEncoding::Ansi;

    // Missing lines read as empty. Throws support::Error when the file cannot be read.
    static PublishTemplate load(const QString &path);
    // Throws support::Error.
    void save(const QString &path) const;
};

} // namespace options
