// The graphs of a filter's test run: the time plot of its three traces and their spectra.
#include "coprocessors/Cgraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "coprocessors/Cfilter.h"
#include "peripherals/Cdiv.h"
#include "ui/PaintBox.h"

namespace graph {

std::string FormatFixed92(double value, char separator) {
    constexpr int kPrecision = 9;
    constexpr int kDecimals = 2;
    if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    const double a = std::fabs(value);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*e", kPrecision - 1, a);
    const char* e = std::strchr(buf, 'e');
    if (e && std::atoi(e + 1) >= kPrecision) {
        // More integer digits than the precision: scientific, trailing zeros dropped.
        std::string digits;
        for (const char* p = buf; p != e; ++p)
            if (*p >= '0' && *p <= '9') digits += *p;
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        std::string s = value < 0 ? "-" : "";
        s += digits[0];
        if (digits.size() > 1) s += separator + digits.substr(1);
        return s + "E" + std::to_string(std::atoi(e + 1));
    }
    std::snprintf(buf, sizeof buf, "%.0f", std::floor(a));
    const int intDigits = static_cast<int>(std::strlen(buf));
    // Rounded half away from zero to the decimals the precision leaves.
    const int decimals = std::min(kDecimals, kPrecision - intDigits);
    const double scaled = std::floor(a * std::pow(10.0, decimals) + 0.5);
    std::snprintf(buf, sizeof buf, "%.0f", scaled);
    std::string digits = buf;
    if (static_cast<int>(digits.size()) <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string s = value < 0 && scaled != 0 ? "-" : "";
    s += digits.substr(0, digits.size() - decimals);
    s += separator;
    s += digits.substr(digits.size() - decimals);
    s.append(kDecimals - decimals, '0');
    return s;
}

}  // namespace graph

namespace {

constexpr int kFftPoints = 512;
// The frequency labels stand this far above the spectrum's bottom edge, the bars above them.
constexpr int kLabelRow = 12;
// The last first sample that leaves a whole transform window inside a trace.
constexpr int kLastStart = SFilter::kSamples - kFftPoints;

// The first sample shown: the record's scroll position, kept inside the traces whatever a
// record holds.
int StartOf(const SFilter& r) { return std::clamp(r.scrollPos, 0, static_cast<int>(kLastStart)); }

// A sample of the trace, 0 past its end (only an image wider than the trace reaches there).
std::int32_t SampleAt(const std::int32_t* s, std::int64_t index) {
    return index >= 0 && index < SFilter::kSamples ? s[index] : 0;
}

// The traces in the order they are drawn: the selected one last (3 for any other value).
void DrawOrder(std::int32_t selected, int order[3]) {
    if (selected == 1) {
        order[0] = 2, order[1] = 3, order[2] = 1;
    } else if (selected == 2) {
        order[0] = 1, order[1] = 3, order[2] = 2;
    } else {
        order[0] = 1, order[1] = 2, order[2] = 3;
    }
}

void FillBlack(ui::Canvas& c, int w, int h) {
    c.brush.color = ui::clBlack;
    c.brush.style = ui::BrushStyle::Solid;
    c.FillRect({0, 0, w, h});
}

// A pixel row far enough outside the image that a line to it and one to the true row light
// the same pixels inside: every line of the plots is vertical or one pixel wide, and such a
// line changes column halfway, which stays outside the image for either end.
int ClampRow(std::int64_t y, int h) { return static_cast<int>(std::clamp<std::int64_t>(y, -2 * std::int64_t(h), 3 * std::int64_t(h))); }

}  // namespace

void CFilters::SetScrollPos(std::int32_t i, std::int32_t value) {
    if (i >= 0 && i < GetCount()) filters_[static_cast<std::size_t>(i)].scrollPos = value;
}

void CFilters::SetPlotCompression(std::int32_t i, std::int32_t value) {
    if (i >= 0 && i < GetCount()) filters_[static_cast<std::size_t>(i)].plotCompression = value;
}

void CFilters::SetSpectrumScale(std::int32_t i, std::int32_t value) {
    if (i >= 0 && i < GetCount()) filters_[static_cast<std::size_t>(i)].spectrumScale = value;
}

void CFilters::DrawSignal(std::int32_t i, ui::PaintBox& image, std::int32_t t) {
    if (i < 0 || i >= GetCount()) return;
    SFilter& r = filters_[static_cast<std::size_t>(i)];
    if (r.scrollPos == 0) r.scrollPos = 1;
    if (t != 0) r.selectedTrace = t;
    const int w = image.Width(), h = image.Height();
    ui::Canvas& c = *image.GetCanvas();
    FillBlack(c, w, h);

    int order[3];
    DrawOrder(r.selectedTrace, order);
    const std::int32_t* selected = r.samples[order[2] - 1];
    // The level: every tenth sample across the width, summed and divided by W/10.
    const int start = StartOf(r);
    std::int64_t sum = 0;
    for (int k = 0; k < w; k += 10) sum += SampleAt(selected, std::int64_t(start) + k);
    std::int64_t level = w / 10 > 0 ? sum / (w / 10) : 0;
    level = std::clamp<std::int64_t>(level, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
    for (int k : order)
        DrawTrace(i, image, r.samples[k - 1], graph::kTraceColour[k - 1], static_cast<std::int32_t>(level));
}

void CFilters::DrawTrace(std::int32_t i, ui::PaintBox& image, const std::int32_t* s, std::uint32_t colour,
                         std::int32_t level) {
    if (i < 0 || i >= GetCount()) return;
    SFilter& r = filters_[static_cast<std::size_t>(i)];
    const int w = image.Width(), h = image.Height();
    ui::Canvas& c = *image.GetCanvas();
    c.pen.color = colour;
    c.pen.width = 1;
    if (r.plotCompression <= 0) r.plotCompression = 1;
    const std::int64_t k = r.plotCompression;
    const int start = StartOf(r);
    auto y = [&](int x) {
        return ClampRow((std::int64_t(level) - SampleAt(s, std::int64_t(start) + x)) / k + h / 2, h);
    };
    c.MoveTo(0, y(0));
    for (int x = 1; x < w; ++x) c.LineTo(x, y(x));
    c.font.SetSize(12);
    c.font.color = colour;
    // A filled cell would blot out what the traces show there, on the middle line where they
    // all pass: the text alone, rimmed in black to read over them. The selected trace writes
    // last, so its colour shows.
    c.brush.color = ui::clBlack;
    c.brush.style = ui::BrushStyle::Outline;
    c.TextOut(5, h / 2 - 12, std::to_string(level));
    c.brush.style = ui::BrushStyle::Solid;
}

void CFilters::ComputeSpectra(std::int32_t i) {
    if (i < 0 || i >= GetCount()) return;
    SFilter& r = filters_[static_cast<std::size_t>(i)];
    for (int k = 0; k < SFilter::kTraces; ++k) Fft512(i, r.samples[k], r.spectrum[k].re, r.spectrum[k].im);
}

void CFilters::Fft512(std::int32_t i, const std::int32_t* s, double* re, double* im) {
    if (i < 0 || i >= GetCount()) return;
    const int start = StartOf(filters_[static_cast<std::size_t>(i)]);
    for (int n = 0; n < kFftPoints; ++n) {
        re[n] = static_cast<double>(s[start + n]);
        im[n] = 0;
    }
    // Decimation in frequency, nine stages; the twiddle is advanced by one multiplication per
    // butterfly column from one sine and cosine per stage. The angle step takes 3.14159 for pi,
    // so that spectra come out as those already stored in project files.
    for (int g = 0; g < 9; ++g) {
        const int m = 1 << (9 - g);
        const int half = m / 2;
        const double a = 3.14159 / half;
        const double cs = std::cos(a), sn = std::sin(a);
        double wr = 1, wi = 0;
        for (int j = 0; j < half; ++j) {
            for (int p = j; p < kFftPoints; p += m) {
                const int q = p + half;
                const double ur = re[p], ui = im[p], vr = re[q], vi = im[q];
                re[p] = ur + vr;
                im[p] = ui + vi;
                const double dr = ur - vr, di = ui - vi;
                re[q] = dr * wr - di * wi;
                im[q] = dr * wi + di * wr;
            }
            const double nr = wr * cs + wi * sn;
            const double ni = wi * cs - wr * sn;
            wr = nr;
            wi = ni;
        }
    }
    for (int n = 1; n < kFftPoints - 1; ++n) {
        int rev = 0;
        for (int b = 0; b < 9; ++b)
            if (n & (1 << b)) rev |= 1 << (8 - b);
        if (rev < n) {
            std::swap(re[n], re[rev]);
            std::swap(im[n], im[rev]);
        }
    }
    for (int n = 0; n < kFftPoints; ++n) {
        re[n] /= kFftPoints;
        im[n] /= kFftPoints;
    }
}

void CFilters::DrawSpectrum(std::int32_t i, ui::PaintBox& image, std::int32_t t) {
    if (i < 0 || i >= GetCount()) return;
    ComputeSpectra(i);
    SFilter& r = filters_[static_cast<std::size_t>(i)];
    if (t != 0) r.selectedTrace = t;
    FillBlack(*image.GetCanvas(), image.Width(), image.Height());
    int order[3];
    DrawOrder(r.selectedTrace, order);
    for (int k : order)
        DrawSpectrumTrace(i, image, r.spectrum[k - 1].re, r.spectrum[k - 1].im, graph::kTraceColour[k - 1]);
}

void CFilters::DrawSpectrumTrace(std::int32_t i, ui::PaintBox& image, const double* re, const double* im,
                                 std::uint32_t colour) {
    if (i < 0 || i >= GetCount()) return;
    SFilter& r = filters_[static_cast<std::size_t>(i)];
    const int w = image.Width(), h = image.Height();
    ui::Canvas& c = *image.GetCanvas();
    c.pen.color = colour;
    c.pen.width = 1;
    if (r.spectrumScale == 0) r.spectrumScale = 1;
    const std::int32_t scale = r.spectrumScale;
    const double d = scale > 0 ? double(scale) : 1.0 / std::abs(double(scale));
    // The bars stand on the row of frequency labels, not behind it: the labels cut no bar.
    const int foot = h - kLabelRow - 1;
    for (int k = 1; k < w / 2 && k < kFftPoints; ++k) {
        const double a = 2 * std::sqrt(re[k] * re[k] + im[k] * im[k]);
        // A bar of any height ends one row above the image at most, which lights the same pixels.
        double top = std::trunc(foot - a / d);
        top = std::isnan(top) ? double(foot) : std::clamp(top, -1.0, double(foot));
        const int y = static_cast<int>(top);
        c.MoveTo(2 * k, foot);
        c.LineTo(2 * k, y);
        c.MoveTo(2 * k + 1, foot);
        c.LineTo(2 * k + 1, y);
    }
    c.font.SetSize(8);
    c.font.color = colour;
    c.brush.color = ui::clBlack;
    c.brush.style = ui::BrushStyle::Solid;
    const int xs[4] = {w / 4 - 10, w / 2 - 20, 3 * w / 4 - 20, w - 30};
    const char sep = CDiv::DecimalSeparator();
    for (int k = 1; k <= 4; ++k) {
        const std::string label = graph::FormatFixed92(double(r.fd) * k / 8, sep);
        // A label wider than the room left at the right edge ("4000.00" in 30 pixels) ends at
        // the edge instead of being cut there.
        c.TextOut(std::min(xs[k - 1], w - c.TextWidth(label)), h - kLabelRow, label);
    }
}
