/*
 * Checks how the lines of a vote file become nine option counts and a list of texts, calling
 * CountVoteFile directly with line lists. The helper passes one tally through repeated calls,
 * which shows that results add up.
 */
#include "admin/voting.h"

#include <gtest/gtest.h>

namespace {

admin::VoteTally count(const QStringList &lines, int times = 1)
{
    admin::VoteTally tally;
    for (int i = 0; i < times; ++i)
        admin::CountVoteFile(lines, tally);
    return tally;
}

} // namespace

TEST(CountVoteFile, TheThreeLinesAfterVotedForCountAndTheRestIsText)
{
    // Option 3 is counted at index 2 and option 7 at index 6. The "5" lies beyond the three lines,
    // so it is neither counted nor kept as text.
    const admin::VoteTally tally = count({"Player: Eve", "VOTED for: ", "3", "7", "more skins please",
        "Optional: Text (Wishes, Ideas, Bugs)", "5", "no crashes"});
    std::array<int, 9> expected {};
    expected[2] = expected[6] = 1;
    EXPECT_EQ(tally.counts, expected);
    EXPECT_EQ(tally.texts, QStringList({"Player: Eve", "more skins please", "no crashes", "", ""}));
}

TEST(CountVoteFile, OnlyOptionsOneToNineWithinThreeLinesCount)
{
    // The second heading opens a new stretch of three lines, so "2" counts again.
    const admin::VoteTally tally = count({"VOTED for: ", "0", "10", "9", "1", "VOTED for: ", "2"});
    std::array<int, 9> expected {};
    expected[8] = 1; // "1" is the fourth line after
    expected[1] = 1;
    EXPECT_EQ(tally.counts, expected);
    EXPECT_EQ(tally.texts, QStringList({"0", "10", "", ""}));
}

TEST(CountVoteFile, CountingTwiceDoubles)
{
    const admin::VoteTally tally = count({"VOTED for: ", "3", "7", "idea"}, 2);
    EXPECT_EQ(tally.counts[2], 2);
    EXPECT_EQ(tally.counts[6], 2);
    EXPECT_EQ(tally.texts, QStringList({"idea", "", "", "idea", "", ""}));
}
