/*
 * Tests the rules for turning a relative path from outside into a path below a base folder, and
 * for accepting a single file name. One table drives both safeJoin and isSafeRelative, so the two
 * cannot come to disagree on a listed case. Paths the table cannot hold, or that need another
 * base, have tests of their own after it.
 */
#include "support/gtest_qt.h"
#include "support/safe_path.h"

#include <gtest/gtest.h>

#include <optional>

using support::safeJoin;

namespace {

struct JoinCase
{
    const char *relative;
    std::optional<QString> joined; // nullopt: refused
};

// Lets GoogleTest show the path of a failing case instead of the bytes of the struct.
void PrintTo(const JoinCase &c, std::ostream *os)
{
    *os << '"' << c.relative << '"';
}

class SafeJoinTest : public ::testing::TestWithParam<JoinCase>
{
};

TEST_P(SafeJoinTest, JoinsOrRefuses)
{
    const JoinCase &c = GetParam();
    const QString relative = QString::fromUtf8(c.relative);
    EXPECT_EQ(safeJoin(QStringLiteral("/base"), relative), c.joined);
    // The yes-or-no check must accept exactly the paths that safeJoin joins.
    EXPECT_EQ(support::isSafeRelative(relative), c.joined.has_value());
}

const std::optional<QString> refused;

// The strings are C++ literals: "a\\b" is a, backslash, b, while "a\tb" holds a real tab and is
// refused as a control character. Dots inside a longer name are fine ("..a", "b..c", ".d"). A
// colon is refused wherever it stands, as is a path that names nothing, such as "./".
INSTANTIATE_TEST_SUITE_P(Paths, SafeJoinTest,
    ::testing::Values(JoinCase {"a\\b", QStringLiteral("/base/a/b")}, JoinCase {"a/b", QStringLiteral("/base/a/b")},
        JoinCase {"a/./b", QStringLiteral("/base/a/b")}, JoinCase {"./a", QStringLiteral("/base/a")},
        // Doubled separators inside a path are read as one, as Windows does.
        JoinCase {"a\\\\b", QStringLiteral("/base/a/b")}, JoinCase {"a//b", QStringLiteral("/base/a/b")},
        JoinCase {"a\\b\\", QStringLiteral("/base/a/b")}, JoinCase {"a/b/", QStringLiteral("/base/a/b")},
        JoinCase {"res_mods/0.9/gui/x.xml", QStringLiteral("/base/res_mods/0.9/gui/x.xml")},
        JoinCase {"..a/b..c/.d", QStringLiteral("/base/..a/b..c/.d")}, JoinCase {"..\\x", refused},
        JoinCase {"../x", refused}, JoinCase {"a\\..\\..\\b", refused},
        JoinCase {"a/../b", refused}, // even a ".." that would stay inside
        JoinCase {"a/..", refused}, JoinCase {"a/.../b", refused}, // Windows drops trailing dots: "..." means ".."
        JoinCase {"a/.. /b", refused}, JoinCase {"C:\\x", refused}, JoinCase {"C:x", refused},
        JoinCase {"c:/x", refused}, JoinCase {"a/file.txt:stream", refused}, JoinCase {"/x", refused},
        JoinCase {"\\x", refused}, JoinCase {"\\\\srv\\x", refused}, JoinCase {"//srv/x", refused},
        JoinCase {"", refused}, JoinCase {".", refused}, JoinCase {"./", refused}, JoinCase {"a\tb", refused}));

TEST(SafeJoin, RefusesEmbeddedNul)
{
    // Not in the table because its paths are C strings, which end at the first NUL.
    EXPECT_FALSE(safeJoin(QStringLiteral("/base"), QStringLiteral("a") + QChar(0) + QStringLiteral("/../../etc")));
}

TEST(SafeJoin, KeepsNonAsciiNames)
{
    EXPECT_EQ(safeJoin(QStringLiteral("/base"), QStringLiteral("Моды\\ä.txt")), QStringLiteral("/base/Моды/ä.txt"));
}

TEST(SafeJoin, HandlesBaseWithTrailingSeparator)
{
    // Exactly one separator may stand between base and path, so "/" gives "/a" and not "//a".
    EXPECT_EQ(safeJoin(QStringLiteral("/"), QStringLiteral("a")), QStringLiteral("/a"));
    EXPECT_EQ(safeJoin(QStringLiteral("/base/"), QStringLiteral("a")), QStringLiteral("/base/a"));
}

} // namespace

TEST(PlainFileName, OnlyOnePlainPart)
{
    // "con1" and "NULL.txt" only resemble Windows device names. The real ones below are refused in
    // either case and also with an extension, such as "Com1" and "lpt9.txt".
    for (const char *name : {"Jobs.txt", "Translator (German)", "vote 1.fed", "a..b", "con1", "NULL.txt"})
        EXPECT_TRUE(support::isPlainFileName(QString::fromUtf8(name))) << name;
    for (const char *name : {"", "  ", ".", "..", "../evil", "a/b", "a\\b", "C:x", "/x", "x/", "a?b", "a*", "x.", "x ",
             "a\tb", "con", "NUL", "Com1", "lpt9.txt", "aux.log"})
        EXPECT_FALSE(support::isPlainFileName(QString::fromUtf8(name))) << name;
}
