// A language file run against the language keys, with a setter for every value of every key as
// the windows register them: category translations refuse a category the server does not have,
// and some owners are gone.
#include "fuzz_check.h"

#include "core/language_keys.h"
#include "support/error.h"
#include "support/text_file.h"

#include <QHash>
#include <QObject>

#include <memory>

namespace {

// Setters are registered for //MainCat1 to //MainCat30, so those for 6 to 30 throw when they run.
const int CategoryCount = 5;

struct Targets
{
    core::LanguageTargets targets;
    QHash<QString, QString> values;
    int valueCount = 0;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
};

// Built on the first call and kept for the whole process, so the map of values carries over from
// one input to the next.
Targets &registeredTargets()
{
    static Targets *t = [] {
        auto *t = new Targets;
        // Registered beside a live setter for the same key and value, so apply has to tell the two
        // apart by their owner.
        const auto ownerGone
            = [](const QString &) { fuzz::fail("setter of a destroyed owner ran", __FILE__, __LINE__); };
        for (const core::LanguageKey &key : core::languageKeys()) {
            for (int k = 0; k < key.valueCount; ++k) {
                // A key with two values gets the names "key#0" and "key#1", so the map can't grow
                // past valueCount.
                const QString name = key.key + QLatin1Char('#') + QString::number(k);
                FUZZ_CHECK(t->targets.add(key.key, k, [t, name](const QString &value) { t->values[name] = value; }));
                ++t->valueCount;
                FUZZ_CHECK(t->targets.add(key.key, k, ownerGone, t->owner.get()));
            }
        }
        for (int n = 1; n <= 30; ++n) {
            t->targets.add(QStringLiteral("//MainCat%1").arg(n), 0, [n](const QString &) {
                if (n > CategoryCount)
                    throw support::Error(QStringLiteral("No category %1").arg(n));
            });
        }
        // Destroyed after the last registration and before the first apply, which makes the
        // ownerGone setters orphans.
        t->owner.reset();
        return t;
    }();
    return *t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Targets &t = registeredTargets();
    const QStringList lines = support::TextFile::decode(fuzz::bytes(data, size)).lines;
    const QList<core::KeyGroup> failures = t.targets.apply(lines);
    qsizetype keyLines = 0;
    for (const QString &line : lines)
        keyLines += core::findLanguageKey(line) != nullptr;
    // A refused value may be reported at most once for the line that holds its key.
    FUZZ_CHECK(failures.size() <= keyLines);
    FUZZ_CHECK(t.values.size() <= t.valueCount);
    return 0;
}
