// The divider dialog's processor-clock field refuses what it cannot take, typed or pasted,
// with a box that says why, and stays as it was: a tenth digit, a character that is no digit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "peripherals/DivForm.h"
#include "support/ResetModels.h"
#include "support/Text.h"
#include "ui/Cp1251.h"
#include "ui/MessageBox.h"
#include "ui/widgets/Edit.h"

namespace {

using tvrtest::U8;

constexpr int kPlaces = 9;
const char* const kRefused = "Частота процессора - целое число герц, не больше 9 цифр (до 999999999 Гц). "
                             "Поле осталось как было.";

struct ClockField : ::testing::Test {
    TDivForm f;
    ui::widgets::Edit* field = nullptr;
    void SetUp() override {
        tvrtest::ResetModels();
        field = f.EditInputClk;
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        field->setFocus();
    }
    void TearDown() override {
        f.hide();
        tvrtest::ResetModels();
    }
    // The field holding digits from its first place, OK enabled by a check of them (none: not).
    void Hold(const std::string& digits) {
        f.SetInputClk(digits);
        if (!digits.empty()) {
            ASSERT_TRUE(f.Check());
        }
    }
    std::string Shown() const { return field->displayText().toStdString(); }
    // Keys as the layout gives them (a Cyrillic letter as its own key).
    void Type(const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
    void Paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
    bool OkEnabled() const { return f.ButOk->isEnabledTo(&f); }
};

// The field as the user sees it: digits, '_' for an empty place.
std::string Places(const std::string& digits) { return digits + std::string(kPlaces - digits.size(), '_'); }

}  // namespace

TEST_F(ClockField, ATenthDigitOrAnotherCharacterIsRefusedWithABox) {
    const struct {
        const char* what;
        const char* held;
        int cursor;        // -1: the end
        const char* typed;  // typed, else pasted
        const char* pasted;
        const char* after;  // "" when refused: as it was
    } cases[] = {
        {"a tenth digit typed", "100000000", -1, "0", nullptr, ""},
        {"a letter typed", "50", -1, "x", nullptr, ""},
        {"a blank typed", "50", -1, " ", nullptr, ""},
        {"a Cyrillic letter typed", "", 0, "ф", nullptr, ""},
        {"ten digits pasted into the empty field", "", 0, nullptr, "1000000000", ""},
        {"digits pasted past the ninth place", "1234567", -1, nullptr, "890", ""},
        {"a unit pasted with the number", "", 0, nullptr, "50 MHz", ""},
        {"a sign pasted", "", 0, nullptr, "-5", ""},
        {"a line break pasted after the digits", "", 0, nullptr, "50000000\n", ""},
        {"digits with blanks pasted", "", 0, nullptr, "50 000 000", ""},
        // Taken: what fits, in digits.
        {"eight digits pasted", "", 0, nullptr, "50000000", "50000000_"},
        {"nine digits pasted", "", 0, nullptr, "123456789", "123456789"},
        {"the ninth and last digit pasted", "12345678", -1, nullptr, "9", "123456789"},
        {"two digits pasted after seven", "1234567", -1, nullptr, "89", "123456789"},
        {"a digit typed on a digit's place", "123456789", 0, "0", nullptr, "023456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Hold(c.held);
        const bool ok = OkEnabled();
        field->setCursorPosition(c.cursor < 0 ? kPlaces : c.cursor);
        ui::ScriptedMessageBoxes boxes;
        if (c.typed)
            Type(QString::fromUtf8(c.typed));
        else
            Paste(QString::fromUtf8(c.pasted));
        const bool refused = *c.after == '\0';
        EXPECT_EQ(Shown(), refused ? Places(c.held) : c.after);
        ASSERT_EQ(boxes.Shown().size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(U8(boxes.Shown()[0].text), kRefused);
            EXPECT_EQ(U8(boxes.Shown()[0].caption), "Частота процессора");
            EXPECT_EQ(OkEnabled(), ok);  // the field did not change: the last check holds
            EXPECT_EQ(f.GetInputClk(), c.held);
        }
    }
    // OK after the refusal stores the clock as it stands, not cut.
    Hold("100000000");
    {
        ui::ScriptedMessageBoxes boxes;
        Type("0");
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(f.GetInputClk(), "100000000");
}

// Random texts a user may paste (digits, letters, blanks, signs, line breaks) at random places
// of a random clock, a selection over part of it or none: the Part's rule decides. A clock is
// at most nine digits: a paste that brings another character, or a digit the places after the
// paste's start cannot hold, is refused and changes nothing; any other one types its digits
// over the places from there, the selection's places left empty, and shows no box.
TEST_F(ClockField, RandomPastesFollowTheRuleOfNineDigits) {
    std::mt19937 rng(20261218);
    const std::u16string alphabet = u"0123456789 azAZфЖ-+.,;:/\\#()\t\n\r'\"!?ё";
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int refusedCount = 0, takenCount = 0;
    for (int n = 0; n < 2000 && !HasFailure(); ++n) {
        std::string held;
        for (int i = pick(0, kPlaces); i > 0; --i) held += char('0' + pick(0, 9));
        // Half of them digits alone, of up to eleven.
        const bool onlyDigits = pick(0, 1) == 0;
        QString text;
        for (int i = pick(1, 11); i > 0; --i)
            text += onlyDigits ? QChar('0' + pick(0, 9)) : QChar(alphabet[std::size_t(pick(0, int(alphabet.size()) - 1))]);
        f.SetInputClk(held);
        // A cursor anywhere, or a selection of one place or more.
        const int a = pick(0, kPlaces), len = a < kPlaces && pick(0, 2) == 0 ? pick(1, kPlaces - a) : 0;
        if (len)
            field->setSelection(a, len);
        else
            field->setCursorPosition(a);
        // Where the paste starts: the selection, or the cursor, moved back from an empty place
        // to the first empty place after the digits, where typing starts too.
        const int start = len ? a : std::min(a, int(held.size()));
        bool digits = true;
        for (QChar c : text) digits = digits && c >= '0' && c <= '9';
        const bool refused = !digits || start + text.size() > kPlaces;
        std::string want = Places(held);
        if (!refused) {
            for (int i = a; i < a + len; ++i) want[std::size_t(i)] = '_';
            for (int i = 0; i < text.size(); ++i) want[std::size_t(start + i)] = char(text[i].unicode());
        }
        ui::ScriptedMessageBoxes boxes;
        Paste(text);
        SCOPED_TRACE("held " + held + ", at " + std::to_string(a) + "+" + std::to_string(len) + ", pasted '" +
                     text.toStdString() + "'");
        EXPECT_EQ(Shown(), want);
        EXPECT_EQ(boxes.Shown().size(), refused ? 1u : 0u);
        ++(refused ? refusedCount : takenCount);
    }
    if (HasFailure()) return;
    EXPECT_GT(refusedCount, 500);  // both sides of the rule drawn often
    EXPECT_GT(takenCount, 500);
}
