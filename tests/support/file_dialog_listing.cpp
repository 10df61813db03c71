#include "support/file_dialog_listing.h"

#include "support/ui/qt_prompter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>

QStringList filesTheFileDialogLists(const QString &folder, const QString &prompterFilter)
{
    const QString path = QDir(folder).absolutePath();
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return {QStringLiteral("<no file system model>")};
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setNameFilters(support::qtFileFilter(prompterFilter).split(QStringLiteral(";;")));
    dialog.setDirectory(path);
    // The model lists a folder on a thread of its own and says when it is done.
    const auto done = [&] {
        for (const QList<QVariant> &arguments : std::as_const(loaded))
            if (arguments.value(0).toString() == path)
                return true;
        return false;
    };
    for (QDeadlineTimer deadline(10000); !done() && !deadline.hasExpired();)
        loaded.wait(100);
    QStringList files;
    const QModelIndex root = model->index(path);
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex entry = model->index(row, 0, root);
        // A file the filter leaves out is hidden or, on some platforms, shown greyed.
        if (!model->isDir(entry) && (model->flags(entry) & Qt::ItemIsEnabled))
            files.append(model->fileName(entry));
    }
    files.sort();
    return files;
}
