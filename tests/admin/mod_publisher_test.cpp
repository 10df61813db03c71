#include "admin/mod_publisher.h"

#include "support/gtest_qt.h"

#include <gtest/gtest.h>

namespace {

// Applies a change as the server write does: once, then again on its own result, which must
// not change any more.
QStringList appliedTwice(const net::ServerFileChange &change, QStringList lines)
{
    change(lines);
    QStringList again = lines;
    change(again);
    EXPECT_EQ(again, lines) << "a second run changed the result";
    return lines;
}

} // namespace

TEST(CatalogueChange, ReplacesTheLastLineOfTheNumberAndRunsTwiceAsOnce)
{
    const QString a = "A,7,Cat,s1,Optional=NEIN", b = "B,8,Cat,s2,Optional=NEIN", a2 = "A,7,Cat,s3,Optional=NEIN";
    const QString next = "A new,7,Music,s9,Optional=JA";
    struct Case
    {
        QStringList before;
        QString newLine;
        QStringList after;
    };
    const QList<Case> cases = {
        {{}, next, {next}}, // a new catalogue
        {{b}, next, {b, next}}, // a new mod
        {{a, b}, next, {b, next}}, // re-published: the new line comes last
        {{a, b, a2}, next, {a, b, next}}, // two lines of the number: only the last goes
        {{a, b, a2}, {}, {a, b}}, // deleted: only the last line of the number goes
        {{b}, {}, {b}}, // deleting a mod the catalogue does not hold
        {{"A,70,Cat,s,Optional=NEIN", "garbage"}, {}, {"A,70,Cat,s,Optional=NEIN", "garbage"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(appliedTwice(admin::CatalogueChange("7", c.newLine), c.before), c.after) << c.newLine.toStdString();
}

TEST(CatalogueChange, TheHighestNumberIgnoresLinesThatAreNoRecords)
{
    EXPECT_EQ(admin::HighestModNumber({}), 0);
    EXPECT_EQ(admin::HighestModNumber({"A,7,Cat,s", "B,120,Cat,s", "C,x9,Cat,s", "broken", "D,99,Cat,s"}), 120);
}
