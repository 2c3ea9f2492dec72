/*
 * Message boxes and the clipboard pass through replaceable handlers that outlive a test, so each
 * test keeps the previous handler and puts it back at its end. A handler that captures locals by
 * reference would dangle if it stayed installed.
 */
#include <gtest/gtest.h>

#include "ui/Clipboard.h"
#include "ui/MessageBox.h"

TEST(ScriptedMessageBoxes, AnswersInOrderRecordsAndRestores) {
    int outer = 0;
    auto previous = ui::SetMessageBoxHandler([&](const ui::MessageBoxCall&) {
        ++outer;
        return ui::IDNO;
    });
    {
        // Takes over until the block ends: two scripted answers, then IDNO for later calls.
        ui::ScriptedMessageBoxes boxes({ui::IDYES, ui::IDCANCEL}, ui::IDNO);
        EXPECT_EQ(ui::MessageBox("a", "c", ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION), ui::IDYES);
        EXPECT_EQ(ui::MessageBox("b", "c", ui::MB_YESNOCANCEL), ui::IDCANCEL);
        EXPECT_EQ(ui::MessageBox("c", "c", ui::MB_OK), ui::IDNO);  // script ran out
        ASSERT_EQ(boxes.Shown().size(), 3u);
        EXPECT_EQ(boxes.Shown()[0].text, "a");
        EXPECT_EQ(boxes.Shown()[0].flags, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
        EXPECT_EQ(outer, 0);
    }
    // The outer handler is back; it answers IDNO like the script's fallback, so only the counter
    // tells them apart.
    EXPECT_EQ(ui::MessageBox("d", "c", ui::MB_OK), ui::IDNO);
    EXPECT_EQ(outer, 1);
    ui::SetMessageBoxHandler(std::move(previous));
}

TEST(MessageBox, WithoutHandlerTheDefaultButtonAnswers) {
    auto previous = ui::SetMessageBoxHandler({});
    struct Case {
        unsigned flags;
        int answer;
    } cases[] = {
        {ui::MB_YESNOCANCEL, ui::IDYES},
        {ui::MB_RETRYCANCEL, ui::IDRETRY},
        {ui::MB_OK, ui::IDOK},
        {ui::MB_YESNO | ui::MB_DEFBUTTON2, ui::IDNO},
        {ui::MB_YESNOCANCEL | ui::MB_DEFBUTTON3, ui::IDCANCEL},
        {ui::MB_ABORTRETRYIGNORE | ui::MB_DEFBUTTON2, ui::IDRETRY},
        {ui::MB_OK | ui::MB_DEFBUTTON2, ui::IDOK},  // no second button: the first
    };
    // The default button picks the answer: the second of Abort, Retry, Ignore is Retry.
    for (const Case& c : cases) EXPECT_EQ(ui::MessageBox("t", "c", c.flags), c.answer) << std::hex << c.flags;
    ui::SetMessageBoxHandler(std::move(previous));
}

TEST(Clipboard, InMemoryWithoutTheSystemClipboard) {
    ui::clipboard::SetText("\xC0\xE1\n\xE2");
    EXPECT_EQ(ui::clipboard::GetText(), std::optional<std::string>("\xC0\xE1\n\xE2"));
    std::string got;
    // The pair is write, then read; this read gives nothing, so the text just set does not come
    // back from memory.
    auto previous = ui::clipboard::SetHandler({[&](const std::string& t) { got = t; }, [] { return std::optional<std::string>(); }});
    ui::clipboard::SetText("x");
    EXPECT_EQ(got, "x");
    EXPECT_FALSE(ui::clipboard::GetText().has_value());
    ui::clipboard::SetHandler(std::move(previous));
}
