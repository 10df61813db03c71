#include "admin/admin_checklist.h"

#include "core/app_context.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QFileInfo>

namespace admin {

namespace {

const QString UndoneFile = QStringLiteral("undonelist.txt");
const QString DoneFile = QStringLiteral("donelist.txt");

} // namespace

AdminChecklist::AdminChecklist(const core::AppContext &context)
    : m_context(context)
{ }

QString AdminChecklist::path(const QString &name) const
{
    return support::makePathCaseInsensitive(m_context.DataDir, QStringLiteral("Admin")) + QLatin1Char('/') + name;
}

void AdminChecklist::Load()
{
    const auto read = [this](const QString &name) {
        const QString file = path(name);
        return QFileInfo(file).isFile() ? support::TextFile::read(file).lines : QStringList();
    };
    m_undone = read(UndoneFile);
    m_done = read(DoneFile);
}

// Typed by the operator: UTF-16 with byte-order mark, as every list typed by hand.
void AdminChecklist::save(bool both) const
{
    support::TextFile::write(path(UndoneFile), m_undone, support::TextEncoding::Utf16LE);
    if (both)
        support::TextFile::write(path(DoneFile), m_done, support::TextEncoding::Utf16LE);
}

bool AdminChecklist::Add(const QString &task)
{
    if (task.trimmed().isEmpty())
        return false;
    m_undone.append(task);
    save(false);
    return true;
}

bool AdminChecklist::MarkDone(int undoneRow)
{
    if (undoneRow < 0 || undoneRow >= m_undone.size())
        return false;
    m_done.append(m_undone.takeAt(undoneRow));
    save();
    return true;
}

bool AdminChecklist::MarkUndone(int doneRow)
{
    if (doneRow < 0 || doneRow >= m_done.size())
        return false;
    m_undone.append(m_done.takeAt(doneRow));
    save();
    return true;
}

void AdminChecklist::AllUndone()
{
    while (!m_done.isEmpty())
        m_undone.append(m_done.takeLast());
    save();
}

bool AdminChecklist::RemoveUndone(int undoneRow)
{
    if (undoneRow < 0 || undoneRow >= m_undone.size())
        return false;
    m_undone.removeAt(undoneRow);
    save();
    return true;
}

} // namespace admin
