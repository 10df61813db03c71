#pragma once

#include <QFile>
#include <QString>

namespace trust {
class DownloadGuard;
}

namespace net {

// Where a download is written: beside its target, and renamed over it only when complete, so
// an interrupted transfer never leaves a truncated file under the real name. Unlike QSaveFile
// nothing is flushed to the disk, and the file is written unbuffered: a first start fetches
// thousands of files, and the flushes and extra calls per file made it several times slower. A
// file a crash cuts short has the wrong size, which the library check finds. The part is gone
// with this object unless placed.
class PartFile
{
public:
    explicit PartFile(const QString &localPath); // throws support::Error
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    QFile &file() { return m_file; }
    // Closes the part and says why it must not replace the target (empty when it may): a
    // failed write, or, with a guard, a mismatch with the signed index.
    QString refusal(const trust::DownloadGuard *guard, const QString &remotePath);
    // Renames the checked part over the target; throws support::Error.
    void place();

private:
    QString m_target;
    QFile m_file;
    bool m_placed = false;
};

} // namespace net
