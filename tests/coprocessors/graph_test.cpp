#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "coprocessors/Cgraph.h"
#include "peripherals/Cdiv.h"
#include "ui/PaintBox.h"

namespace {

using Kind = ui::RecordingCanvas::Kind;
using Op = ui::RecordingCanvas::Op;
const ui::Color kBlue = ui::Rgb(0, 0, 255), kRed = ui::Rgb(255, 0, 0), kLime = ui::Rgb(0, 255, 0);

struct GraphTest : ::testing::Test {
    CFilters list;
    ui::PaintBox image;
    std::unique_ptr<SFilter> r = std::make_unique<SFilter>();

    void SetUp() override {
        image.SetSize(512, 337);
        r->scrollPos = 1;
        r->plotCompression = 1;
        r->spectrumScale = 1;
        r->fd = 8000;
    }
    // Puts the record into the list as filter 0.
    void Commit() {
        list.Clear();
        list.Insert(0, *r);
    }
    SFilter& Rec() { return *list.begin(); }
    std::vector<Op> Ops(Kind k) const {
        std::vector<Op> out;
        for (const auto& op : const_cast<ui::PaintBox&>(image).Recording().ops)
            if (op.kind == k) out.push_back(op);
        return out;
    }
    void Fill(int trace, std::int32_t v) {
        for (auto& s : r->samples[trace]) s = v;
    }
    // A cosine of the given amplitude at exactly bin k of a window starting at sample 1.
    void Cosine(int trace, double amplitude, int k) {
        for (int n = 0; n < SFilter::kSamples; ++n)
            r->samples[trace][n] = static_cast<std::int32_t>(std::lround(amplitude * std::cos(2 * M_PI * k * (n - 1) / 512)));
    }
};

TEST_F(GraphTest, FlatSelectedTraceLiesOnTheMiddleLineWithItsLevel) {
    Fill(0, 100);
    r->selectedTrace = 1;
    Commit();
    list.DrawSignal(0, image, 0);

    const auto& ops = image.Recording().ops;
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].kind, Kind::FillRect);
    EXPECT_EQ(ops[0].rect, (ui::Rect{0, 0, 512, 337}));
    EXPECT_EQ(ops[0].brush.color, ui::clBlack);

    // 5200 / 51 = 101; the other traces (0) are drawn first, the input last.
    auto lines = Ops(Kind::Line);
    ASSERT_EQ(lines.size(), 3u * 511);
    for (std::size_t n = 2 * 511; n < lines.size(); ++n) {
        EXPECT_EQ(lines[n].pen.color, kBlue);
        EXPECT_EQ(lines[n].pen.width, 1);
        EXPECT_EQ(lines[n].from.y, 169);
        EXPECT_EQ(lines[n].to.y, 169);
    }
    EXPECT_EQ(lines.back().to.x, 511);
    EXPECT_EQ(lines[0].from.y, 101 + 168);  // a zero sample of trace 2 lies L below the middle

    auto texts = Ops(Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    for (const auto& t : texts) {
        EXPECT_EQ(t.text, "101");
        EXPECT_EQ(t.from, (ui::Point{5, 156}));
        EXPECT_EQ(t.font.size, 12);
        // Rimmed in black, with no cell filled over the traces on the middle line.
        EXPECT_EQ(t.brush.color, ui::clBlack);
        EXPECT_EQ(t.brush.style, ui::BrushStyle::Outline);
    }
    EXPECT_EQ(texts.back().font.color, kBlue);
}

TEST_F(GraphTest, SelectedTraceIsDrawnLastAndGivesTheLevel) {
    struct Case {
        std::int32_t selected, t;
        ui::Color order[3];
        std::int32_t stored;
        const char* level;
    } cases[] = {
        {1, 0, {kRed, kLime, kBlue}, 1, "10"},
        {2, 0, {kBlue, kLime, kRed}, 2, "20"},
        {5, 0, {kBlue, kRed, kLime}, 5, "30"},
        {1, 3, {kBlue, kRed, kLime}, 3, "30"},
        {3, 2, {kBlue, kLime, kRed}, 2, "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " t " << c.t);
        // The level sums every tenth sample from sample 1 and divides by 51: 510 (k + 1) at sample
        // 1 of trace k gives 10, 20, 30.
        for (int k = 0; k < 3; ++k) {
            Fill(k, 0);
            r->samples[k][1] = 510 * (k + 1);
        }
        r->selectedTrace = c.selected;
        Commit();
        image.Recording().Clear();
        list.DrawSignal(0, image, c.t);
        auto texts = Ops(Kind::Text);
        ASSERT_EQ(texts.size(), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(texts[k].font.color, c.order[k]);
        EXPECT_EQ(texts[2].text, c.level);
        EXPECT_EQ(Rec().selectedTrace, c.stored);

        image.Recording().Clear();
        list.DrawSpectrum(0, image, c.t);
        texts = Ops(Kind::Text);
        ASSERT_EQ(texts.size(), 12u);
        EXPECT_EQ(texts[0].font.color, c.order[0]);
        EXPECT_EQ(texts[11].font.color, c.order[2]);
    }
}

TEST_F(GraphTest, DrawingMendsTheViewSettingsItReads) {
    // Sample 0 stands out: a record with scroll position 0 is drawn from sample 1.
    r->samples[2][0] = 1000;
    r->samples[2][1] = -7;
    r->selectedTrace = 3;
    r->scrollPos = 0;
    r->plotCompression = -3;
    r->spectrumScale = 0;
    Commit();
    list.DrawSignal(0, image, 0);
    EXPECT_EQ(Rec().scrollPos, 1);
    EXPECT_EQ(Rec().plotCompression, 1);
    auto lines = Ops(Kind::Line);
    // Level 0 (one sample of -7 in 52 gives -7 / 51 = 0): y(0) = 7 + 168, compression 1.
    EXPECT_EQ(lines[2 * 511].from.y, 175);
    list.DrawSpectrum(0, image, 0);
    EXPECT_EQ(Rec().spectrumScale, 1);
}

TEST_F(GraphTest, OutOfRangeIndexDrawsAndChangesNothing) {
    Commit();
    for (std::int32_t i : {-1, 1}) {
        list.DrawSignal(i, image, 2);
        list.DrawSpectrum(i, image, 2);
        list.SetScrollPos(i, 5);
        list.SetPlotCompression(i, 5);
        list.SetSpectrumScale(i, 5);
    }
    EXPECT_TRUE(image.Recording().ops.empty());
    EXPECT_EQ(Rec().selectedTrace, 1);
    EXPECT_EQ(Rec().scrollPos, 1);
    list.SetScrollPos(0, 77);
    list.SetPlotCompression(0, 9);
    list.SetSpectrumScale(0, -4);
    EXPECT_EQ(Rec().scrollPos, 77);
    EXPECT_EQ(Rec().plotCompression, 9);
    EXPECT_EQ(Rec().spectrumScale, -4);
}

TEST_F(GraphTest, TransformIsTheDftInNaturalOrder) {
    // A unit impulse at the window's first sample: 1/512 in every bin.
    r->samples[0][1] = 1;
    Commit();
    std::vector<double> re(512), im(512);
    list.Fft512(0, Rec().samples[0], re.data(), im.data());
    for (int k = 0; k < 512; ++k) {
        EXPECT_NEAR(re[k], 1.0 / 512, 1e-15) << k;
        EXPECT_NEAR(im[k], 0, 1e-15) << k;
    }
    // Any window against a direct transform: the bins come out in natural order (bit reversal
    // undone), scaled by 1/512.
    for (int n = 0; n < SFilter::kSamples; ++n) r->samples[1][n] = (n * 7919) % 1000 - 500;
    r->scrollPos = 300;
    Commit();
    list.Fft512(0, Rec().samples[1], re.data(), im.data());
    for (int k : {0, 1, 2, 3, 128, 256, 384, 511}) {
        double dr = 0, di = 0;
        for (int n = 0; n < 512; ++n) {
            double a = -2 * 3.14159 * n * k / 512;
            dr += Rec().samples[1][300 + n] * std::cos(a);
            di += Rec().samples[1][300 + n] * std::sin(a);
        }
        EXPECT_NEAR(re[k], dr / 512, 0.05) << k;
        EXPECT_NEAR(im[k], di / 512, 0.05) << k;
    }
}

TEST_F(GraphTest, CosineAtBin32IsOneBarAtItsPlace) {
    struct Case {
        std::int32_t scale;
        double amplitude;
        int height;
    } cases[] = {{1, 100, 100}, {-5, 10, 50}, {5, 100, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        Cosine(2, c.amplitude, 32);
        r->selectedTrace = 3;
        r->spectrumScale = c.scale;
        Commit();
        image.Recording().Clear();
        list.DrawSpectrum(0, image, 0);
        auto lines = Ops(Kind::Line);
        ASSERT_EQ(lines.size(), 3u * 2 * 255);
        int tallest = 0, at = -1;
        // The bars stand on the row of the frequency labels (from y = 325), not behind it.
        const int foot = 337 - 12 - 1;
        for (std::size_t n = 2 * 510; n < lines.size(); ++n) {
            const auto& l = lines[n];
            EXPECT_EQ(l.pen.color, kLime);
            EXPECT_EQ(l.from.x, l.to.x);
            EXPECT_EQ(l.from.y, foot);
            EXPECT_LT(l.from.x, 512);  // the mirror bin 480 is not drawn
            if (foot - l.to.y > tallest) tallest = foot - l.to.y, at = l.from.x;
        }
        EXPECT_EQ(at, 64);
        EXPECT_NEAR(tallest, c.height, 1);
        EXPECT_EQ(lines[2 * 510 + 2 * 31].to.y, lines[2 * 510 + 2 * 31 + 1].to.y);  // bar 2 pixels wide
    }
}

TEST_F(GraphTest, HugeSamplesStayDrawable) {
    // Samples at the ends of the 32-bit range must neither overflow the level nor produce
    // lines of billions of pixels.
    for (int n = 0; n < SFilter::kSamples; ++n) r->samples[0][n] = n % 2 ? INT32_MAX : INT32_MIN;
    r->scrollPos = 9999;  // beyond any whole window: kept inside the trace
    r->spectrumScale = -50;
    Commit();
    list.DrawSignal(0, image, 1);
    list.DrawSpectrum(0, image, 1);
    for (const auto& op : image.Recording().ops) {
        if (op.kind != Kind::Line) continue;
        EXPECT_GE(op.to.y, -2 * 337);
        EXPECT_LE(op.to.y, 3 * 337);
    }
}

TEST_F(GraphTest, FrequencyLabels) {
    CDiv::SetDecimalSeparator(',');
    Commit();
    list.DrawSpectrum(0, image, 0);
    CDiv::SetDecimalSeparator(0);
    auto texts = Ops(Kind::Text);
    ASSERT_EQ(texts.size(), 12u);
    const char* want[4] = {"1000,00", "2000,00", "3000,00", "4000,00"};
    // The last label does not fit in the 30 pixels left at x = 482: it ends at the right edge.
    const int xs[4] = {118, 236, 364, 512 - texts[11].rect.Width()};
    ASSERT_GT(texts[11].rect.Width(), 30);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(texts[8 + k].text, want[k]);
        EXPECT_EQ(texts[8 + k].from, (ui::Point{xs[k], 325}));
        EXPECT_EQ(texts[8 + k].font.size, 8);
    }
    // One that fits stays where it is.
    Rec().fd = 8;
    image.Recording().Clear();
    CDiv::SetDecimalSeparator(',');
    list.DrawSpectrum(0, image, 0);
    CDiv::SetDecimalSeparator(0);
    texts = Ops(Kind::Text);
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[11].text, "4,00");
    EXPECT_EQ(texts[11].from, (ui::Point{482, 325}));

    struct Case {
        double v;
        const char* text;
    } cases[] = {{0, "0.00"},          {1000.125, "1000.13"},      {0.004, "0.00"},
                 {-2.5, "-2.50"},      {12345678.125, "12345678.10"}, {999999999.875, "1E9"},
                 {1073741823.875, "1.07374182E9"}};
    for (const auto& c : cases) EXPECT_EQ(graph::FormatFixed92(c.v, '.'), c.text) << c.v;
}

}  // namespace
