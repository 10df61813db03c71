// A mod's option definition <n>.opt3, or the player's choice file MyConfig/<n>.opt3 in the same
// layout: the choice lists the options window shows, every alternative's modifications and the
// paths they name, and the game version placeholder.
#include "fuzz_check.h"

#include "options/option_definition.h"
#include "support/safe_path.h"
#include "support/text_file.h"

#include <QDir>

using namespace options;

namespace {

// A path of a modification is joined below the mod's library folder, or refused.
void checkPath(const QString &relative)
{
    const QString folder = QStringLiteral("/data/Files/17");
    if (const std::optional<QString> joined = support::safeJoin(folder, relative))
        FUZZ_CHECK(QDir::cleanPath(*joined).startsWith(folder + QLatin1Char('/')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const support::TextFile file = support::TextFile::decode(fuzz::bytes(data, size));
    OptionDefinition definition {file.lines, file.encoding};

    const OptionChoices choices = FillChoices(definition);
    for (int o = 1; o <= OptionCount; ++o) {
        const OptionChoice &choice = choices[o - 1];
        FUZZ_CHECK(choice.items.size() <= AlternativeCount);
        FUZZ_CHECK(choice.selected >= -1 && choice.selected < choice.items.size());
        FUZZ_CHECK(definition.enabled() || (choice.items.isEmpty() && choice.selected == -1));
        for (int k = 1; k <= AlternativeCount; ++k) {
            const OptionBlock block = definition.block(o, k);
            for (const OptionModification &modification : block.modifications) {
                if (modification.kind() == ModificationAction::None)
                    continue;
                checkPath(modification.target);
                checkPath(modification.newValue);
            }
        }
    }

    definition.replaceGameVersion(QStringLiteral("1.23.0.1"));
    for (const QString &line : std::as_const(definition.lines))
        FUZZ_CHECK(!line.contains(GameVersionPlaceholder, Qt::CaseInsensitive));
    return 0;
}
