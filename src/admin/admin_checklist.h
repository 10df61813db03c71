#pragma once

#include <QString>
#include <QStringList>

namespace core {
struct AppContext;
}

namespace admin {

// "Admin Checklist": a local to-do list in DataDir/Admin/undonelist.txt and donelist.txt. Every
// change saves both lists at once ("Add" the undone one); a list that cannot be saved keeps the
// change in memory and throws support::Error. UI thread.
class AdminChecklist
{
public:
    explicit AdminChecklist(const core::AppContext &context);

    // Reads both lists (a missing one is empty).
    void Load();
    const QStringList &undone() const { return m_undone; }
    const QStringList &done() const { return m_done; }

    // "Add": a text that is not blank joins the undone list; false otherwise.
    bool Add(const QString &task);
    // "-->", "<--": the chosen task moves to the end of the other list; false when none is chosen.
    bool MarkDone(int undoneRow);
    bool MarkUndone(int doneRow);
    // "<--A": every done task back, from the last to the first.
    void AllUndone();
    // "Delete selected UnDone Task".
    bool RemoveUndone(int undoneRow);

private:
    QString path(const QString &name) const;
    void save(bool both = true) const;

    const core::AppContext &m_context;
    QStringList m_undone;
    QStringList m_done;
};

} // namespace admin
