#include "admin/category_editor.h"

#include "admin/server_text_save.h"
#include "core/app_context.h"
#include "support/prompter.h"

namespace admin {

namespace {

const QString CategoryFile = QStringLiteral("Categorys_Server.txt");
const QString SingleChoiceFile = QStringLiteral("SC.txt");

} // namespace

QString CategoryNameRefusal(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("An empty line is no category name.");
    for (const QChar c : QStringLiteral(",\"'"))
        if (name.contains(c))
            return QStringLiteral("A category name cannot hold \",\" or a quote: ") + name;
    return {};
}

bool CategoryEditor::SaveCategoryLists(const QStringList &categories, const QStringList &singles,
    const QStringList &loadedCategories, const QStringList &loadedSingles)
{
    for (const QStringList *names : {&categories, &singles}) {
        for (const QString &name : *names) {
            if (const QString refusal = CategoryNameRefusal(name); !refusal.isEmpty()) {
                m_context.prompter.message(refusal);
                return false;
            }
        }
    }
    return start(QStringLiteral("SaveCategoryLists"),
        [this, categories, singles, loadedCategories, loadedSingles](net::FtpConnection &ftp) {
            openServer();
            const bool done = SaveServerTexts(
                ftp,
                {{CategoryFile, m_context.dataFile(CategoryFile), loadedCategories, categories},
                    {SingleChoiceFile, m_context.dataFile(SingleChoiceFile), loadedSingles, singles}},
                [this](const QString &name) { return ask(ServerTextChangedQuestion(name)); }, m_lockTiming, writeLog());
            if (done)
                message(QStringLiteral("OK"));
            return Report([this, done] { emit saved(done); });
        });
}

} // namespace admin
