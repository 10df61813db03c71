#pragma once

#include "platform/platform.h"

namespace platform {

// Known folders on Linux: our data lives in the XDG data home; the game's folders are inside
// the Wine prefix it runs in.
class LinuxKnownFolders : public KnownFolders
{
public:
    LinuxKnownFolders(QString prefixDir, const Registry &registry);

    QString appData() const override;
    QString gameAppData() const override;
    // Drive letters map through the prefix's dosdevices links, then each part is matched
    // case-insensitively as Windows would. Empty for a drive path naming no possible file.
    QString localPath(const QString &windowsPath) const override;
    // Drive C is the prefix's drive_c; the other drives are the links in dosdevices. The drive
    // whose folder holds the file most closely wins.
    QString windowsPath(const QString &localPath) const override;

private:
    QString m_prefixDir;
    const Registry &m_registry;
};

} // namespace platform
