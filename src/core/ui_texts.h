/*
 * Keeps the message texts in one string list that is filled from defaults() on construction and
 * again by reset(), which discards every replacement made through set().
 */
#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The indexed message texts of the program. They start as the English defaults; a language
// file replaces entries by index.
class UiTexts
{
public:
    // These values are list positions, so a changed number would pair messages with the wrong
    // text. Count is one past the last index: ClosingCancel is 27, Count 28.
    enum Index {
        DownloadContent = 0,
        Source = 1,
        Developer = 2,
        UploadDate = 3,
        Uploader = 4,
        DeleteQuestion = 5,
        NothingSelected = 6,
        CleaningEnd = 7,
        XvmNotFound = 8,
        SelectAnOption = 9,
        NotFound = 10,
        UpdateMessageFinish = 11,
        InstallMessageFinish = 12,
        Reserved13 = 13,
        WrongWotPath = 14,
        AutoSelectWotPathInfo = 15,
        UninstallQuestion = 16,
        UninstallFinish = 17,
        RestoreUserConfigInfo = 18,
        NotXvmCompatible = 19,
        RestartVarnok = 20,
        NoServerReplayFound = 21,
        NotCompatibleMod = 22,
        DonationInLast3Month = 23,
        ClosingQuestion = 24,
        ClosingYes = 25,
        ClosingNo = 26,
        ClosingCancel = 27,
        Count = 28
    };

    UiTexts() { reset(); }

    void reset() { m_texts = defaults(); }
    const QString &operator[](int index) const { return m_texts.at(index); }
    // The index must already exist in the list; an assignment does not grow it.
    void set(int index, const QString &text) { m_texts[index] = text; }

    static QStringList defaults();

private:
    QStringList m_texts;
};

} // namespace core
