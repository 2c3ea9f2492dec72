/*
 * Checks how text is split into lines and what an observer is told, at once or after a batch.
 */
#include <gtest/gtest.h>

#include "ui/Lines.h"

namespace {
struct Recorder : ui::LinesObserver {
    int changed = 0;
    std::vector<int> added;
    void LinesChanged() override { ++changed; }
    void LineAdded(int i) override { added.push_back(i); }
};
}  // namespace

TEST(Lines, AddSplitsEmbeddedLineBreaks) {
    ui::Lines l;
    l.Add("one");
    l.Add("\nКомпиляция ok\n");
    l.Add("a\r\nb\rc");
    // "one"; then "", the text and ""; then a, b and c. Add keeps the empty pieces around outer
    // breaks, and \r\n counts as one break.
    ASSERT_EQ(l.Count(), 7);
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], "Компиляция ok");
    EXPECT_EQ(l[3], "");
    EXPECT_EQ(l[4], "a");
    EXPECT_EQ(l[6], "c");
    EXPECT_EQ(l.Text().substr(0, 5), "one\r\n");
}

TEST(Lines, ObserverHearsEachAddedLineAndOneChangeForABatch) {
    ui::Lines l;
    Recorder r;
    l.SetObserver(&r);
    l.Add("x\ny");
    EXPECT_EQ(r.added, (std::vector<int>{0, 1}));
    l.BeginUpdate();
    l.Add("z");
    l.Set(0, "w");
    l.Delete(1);
    // Still 0 since the start: the adds before the batch raised only LineAdded.
    EXPECT_EQ(r.changed, 0);
    l.EndUpdate();
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(l.Count(), 2);
}

TEST(Lines, SetTextDropsTheBreakAfterTheLastLine) {
    ui::Lines l;
    l.SetText("a\r\nb\r\n");
    EXPECT_EQ(l.Count(), 2);
    l.SetText("");
    EXPECT_EQ(l.Count(), 0);
}
