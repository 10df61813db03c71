/*
 * Checks the prompter that answers from a script instead of showing dialogs. A test queues
 * answers, picks or fonts first; the prompter calls then use them up, and every call made here is
 * expected in calls, in order, with its arguments. With nothing queued the result is that of a
 * dismissed dialog, while a queued button that the question does not offer is an error.
 */
#include "support/gtest_qt.h"
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

#include <stdexcept>

using support::Prompter;
using support::ScriptedPrompter;

namespace {

TEST(ScriptedPrompter, RecordsCallsAndAnswersFromTheScript)
{
    ScriptedPrompter scripted;
    Prompter &prompter = scripted;
    scripted.queueAnswer(Prompter::No);
    // Picks come out in the order they went in, whatever kind of call asks: openFile() gets the
    // file and chooseFolder() the folder. Swapping these two lines would break both expectations.
    scripted.queuePick(QStringLiteral("/tmp/a.mp3"));
    scripted.queuePick(QStringLiteral("/tmp/folder"));

    // A message uses up no answer, so the queued No is still there for the question that follows.
    prompter.message(QStringLiteral("Done"), Prompter::Kind::Warning, QStringLiteral("Varnok"));
    EXPECT_EQ(prompter.askWithButtons(QStringLiteral("Update?"), Prompter::Kind::Confirmation,
                  Prompter::YesButton | Prompter::NoButton, QStringLiteral("Update"),
                  {QStringLiteral("Now"), QStringLiteral("Later")}),
        Prompter::No);
    EXPECT_EQ(prompter.openFile(QStringLiteral("Sound"), QStringLiteral("*.mp3|*.mp3")), QStringLiteral("/tmp/a.mp3"));
    EXPECT_EQ(prompter.chooseFolder(QStringLiteral("Game"), QStringLiteral("/start")), QStringLiteral("/tmp/folder"));

    using Type = ScriptedPrompter::CallType;
    // ASSERT, not EXPECT: the indexing below must not run on a shorter list.
    ASSERT_EQ(scripted.calls.size(), 4);
    EXPECT_EQ(scripted.calls[0].type, Type::Message);
    EXPECT_EQ(scripted.calls[0].text, QStringLiteral("Done"));
    EXPECT_EQ(scripted.calls[0].kind, Prompter::Kind::Warning);
    EXPECT_EQ(scripted.calls[0].caption, QStringLiteral("Varnok"));
    EXPECT_EQ(scripted.calls[1].type, Type::AskWithButtons);
    EXPECT_EQ(scripted.calls[1].buttons, Prompter::YesButton | Prompter::NoButton);
    EXPECT_EQ(scripted.calls[1].buttonCaptions, QStringList({"Now", "Later"}));
    EXPECT_EQ(scripted.calls[2].type, Type::OpenFile);
    EXPECT_EQ(scripted.calls[2].filter, QStringLiteral("*.mp3|*.mp3"));
    EXPECT_EQ(scripted.calls[3].type, Type::ChooseFolder);
    EXPECT_EQ(scripted.calls[3].startFolder, QStringLiteral("/start"));
}

TEST(ScriptedPrompter, AnswersLikeAClosedDialogWhenNothingIsQueued)
{
    ScriptedPrompter scripted;
    Prompter &prompter = scripted;
    // Cancel comes back although only Yes is offered, so the check for buttons that are not shown
    // does not apply to this default.
    EXPECT_EQ(
        prompter.askWithButtons(QStringLiteral("?"), Prompter::Kind::Confirmation, Prompter::YesButton, QString(), {}),
        Prompter::Cancel);
    // An empty path stands for no file chosen. The call is still recorded, which makes two.
    EXPECT_EQ(prompter.saveFile(QStringLiteral("Save"), QString()), QString());
    EXPECT_EQ(scripted.calls.size(), 2);
}

TEST(ScriptedPrompter, AnswersFontPicksFromTheScript)
{
    ScriptedPrompter scripted;
    Prompter &prompter = scripted;
    scripted.queueFont({QStringLiteral("Tahoma"), 10, 0x0000FF});
    // The font passed in is only the starting choice: it is recorded, and its family appears as
    // the call's text, while the result comes from the queue.
    const std::optional<support::FontChoice> chosen = prompter.chooseFont({QStringLiteral("Arial"), 8, 0});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->family, QStringLiteral("Tahoma"));
    EXPECT_EQ(chosen->pointSize, 10);
    EXPECT_EQ(chosen->colour, 0x0000FF);
    // The single queued font has been used, so the second call returns nothing.
    EXPECT_FALSE(prompter.chooseFont({}).has_value());
    ASSERT_EQ(scripted.calls.size(), 2);
    EXPECT_EQ(scripted.calls[0].type, ScriptedPrompter::CallType::ChooseFont);
    EXPECT_EQ(scripted.calls[0].text, QStringLiteral("Arial"));
}

TEST(ScriptedPrompter, RefusesAScriptedButtonTheQuestionDoesNotShow)
{
    ScriptedPrompter scripted;
    // Yes is scripted, but the question shows only OK and Cancel, so no user could have given that
    // answer. Throwing exposes a wrong script at the call itself.
    scripted.queueAnswer(Prompter::Yes);
    EXPECT_THROW(scripted.askWithButtons(QStringLiteral("?"), Prompter::Kind::Information,
                     Prompter::OkButton | Prompter::CancelButton, QString(), {}),
        std::logic_error);
}

} // namespace
