#include "coprocessors/Cfilter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "base/Cfile.h"
#include "base/Cstring.h"
#include "ui/Cp1251.h"

CFilters Filters;

namespace {

// Offsets of the fields in the record's file image.
enum : std::size_t {
    kOffName = 0,
    kOffFreq = 100,
    kOffMantissaBits = 200,
    kOffExponentBits = 204,
    kOffSize = 208,
    kOffA = 216,
    kOffB = 1016,
    kOffFd = 1816,
    kOffFr1 = 1820,
    kOffFr2 = 1824,
    kOffFr3 = 1828,
    kOffAmp1 = 1832,
    kOffAmp2 = 1836,
    kOffAmp3 = 1840,
    kOffOffset = 1844,
    kOffSpectrum = 1848,  // 3 x (re, im), each 4096 doubles
    kOffSamples = 198456, // 3 x 10,000 samples
    kOffQuantB = 318456,  // 100 numbers of 12 bytes
    kOffQuantNegA = 319656,
    kOffSelectedTrace = 320856,
    kOffScrollPos = 320860,
    kOffPlotCompression = 320864,
    kOffSpectrumScale = 320868,
    kNumberBytes = 12,
};
static_assert(kOffSpectrum + 6 * SSpectrum::kPoints * 8 == kOffSamples);
static_assert(kOffSamples + SFilter::kTraces * SFilter::kSamples * 4 == kOffQuantB);
static_assert(kOffSpectrumScale + 4 == SFilter::kRecordBytes);

void PutU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void PutI32(std::uint8_t* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }
std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }

void PutDouble(std::uint8_t* p, double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    PutU32(p, static_cast<std::uint32_t>(u));
    PutU32(p + 4, static_cast<std::uint32_t>(u >> 32));
}
double GetDouble(const std::uint8_t* p) {
    std::uint64_t u = GetU32(p) | (static_cast<std::uint64_t>(GetU32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
void PutDoubles(std::uint8_t* p, const double* d, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) PutDouble(p + 8 * i, d[i]);
}
void GetDoubles(const std::uint8_t* p, double* d, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) d[i] = GetDouble(p + 8 * i);
}

void PutNumber(std::uint8_t* p, const CDataFilter& x) {
    p[0] = x.positive ? 1 : 0;
    p[1] = p[2] = p[3] = 0;
    PutI32(p + 4, x.mantissa);
    PutI32(p + 8, x.exponent);
}
void GetNumber(const std::uint8_t* p, CDataFilter& x) {
    x.positive = p[0] != 0;
    x.mantissa = GetI32(p + 4);
    x.exponent = GetI32(p + 8);
}

// The text up to its terminator; the bytes after it are zeros in the image.
void PutText(std::uint8_t* p, const char* text) {
    std::size_t n = strnlen(text, SFilter::kTextBytes - 1);
    std::memcpy(p, text, n);
    std::memset(p + n, 0, SFilter::kTextBytes - n);
}
// An unterminated text is cut at 99 characters; returns whether it was.
bool GetText(const std::uint8_t* p, char* text) {
    std::memcpy(text, p, SFilter::kTextBytes);
    std::size_t n = strnlen(text, SFilter::kTextBytes);
    bool cut = n == SFilter::kTextBytes;
    if (cut) n = SFilter::kTextBytes - 1;
    std::memset(text + n, 0, SFilter::kTextBytes - n);
    return cut;
}

void SetText(char* dst, std::string_view text) {
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(SFilter::kTextBytes - 1));
    std::memcpy(dst, text.data(), n);
    std::memset(dst + n, 0, SFilter::kTextBytes - n);
}

// Brings v into lo..hi; returns whether it had to.
bool Clamp(std::int32_t& v, std::int32_t lo, std::int32_t hi) {
    std::int32_t c = std::clamp(v, lo, hi);
    bool changed = c != v;
    v = c;
    return changed;
}

}  // namespace

SFilter::SFilter() {
    // Zero everything first: the record is plain data and copied byte-wise by its users.
    static_assert(std::numeric_limits<double>::is_iec559, "zero bytes are the double 0.0");
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    for (auto& q : quantB) q = CDataFilter();
    for (auto& q : quantNegA) q = CDataFilter();
    mantissaBits = 8;
    exponentBits = 8;
    size = 2;
    selectedTrace = 1;
    scrollPos = 0;
    // Not given by the record's defaults: a new filter needs a sampling frequency the test
    // run can divide by, and a plot divisor of at least 1.
    fd = 10000;
    plotCompression = 1;
    spectrumScale = 0;
}

std::string SFilter::GetName() const { return std::string(name, strnlen(name, kTextBytes)); }
std::string SFilter::GetFreq() const { return std::string(freq, strnlen(freq, kTextBytes)); }
std::int32_t SFilter::Taps() const { return std::clamp(size, 1, static_cast<std::int32_t>(kCoefficients)); }
void SFilter::SetName(std::string_view text) { SetText(name, text); }
void SFilter::SetFreq(std::string_view text) { SetText(freq, text); }

void SFilter::WriteImage(std::uint8_t* out) const {
    std::memset(out, 0, kRecordBytes);
    PutText(out + kOffName, name);
    PutText(out + kOffFreq, freq);
    PutI32(out + kOffMantissaBits, mantissaBits);
    PutI32(out + kOffExponentBits, exponentBits);
    PutI32(out + kOffSize, size);
    PutDoubles(out + kOffA, a, kCoefficients);
    PutDoubles(out + kOffB, b, kCoefficients);
    PutI32(out + kOffFd, fd);
    PutI32(out + kOffFr1, fr1);
    PutI32(out + kOffFr2, fr2);
    PutI32(out + kOffFr3, fr3);
    PutI32(out + kOffAmp1, amp1);
    PutI32(out + kOffAmp2, amp2);
    PutI32(out + kOffAmp3, amp3);
    PutI32(out + kOffOffset, offset);
    std::uint8_t* p = out + kOffSpectrum;
    for (const auto& s : spectrum) {
        PutDoubles(p, s.re, SSpectrum::kPoints);
        p += 8 * SSpectrum::kPoints;
        PutDoubles(p, s.im, SSpectrum::kPoints);
        p += 8 * SSpectrum::kPoints;
    }
    p = out + kOffSamples;
    for (const auto& trace : samples)
        for (std::int32_t v : trace) {
            PutI32(p, v);
            p += 4;
        }
    for (int k = 0; k < kCoefficients; ++k) {
        PutNumber(out + kOffQuantB + kNumberBytes * k, quantB[k]);
        PutNumber(out + kOffQuantNegA + kNumberBytes * k, quantNegA[k]);
    }
    PutI32(out + kOffSelectedTrace, selectedTrace);
    PutI32(out + kOffScrollPos, scrollPos);
    PutI32(out + kOffPlotCompression, plotCompression);
    PutI32(out + kOffSpectrumScale, spectrumScale);
}

bool SFilter::ReadImage(const std::uint8_t* in) {
    bool mended = false;
    mended |= GetText(in + kOffName, name);
    mended |= GetText(in + kOffFreq, freq);
    mantissaBits = GetI32(in + kOffMantissaBits);
    exponentBits = GetI32(in + kOffExponentBits);
    size = GetI32(in + kOffSize);
    GetDoubles(in + kOffA, a, kCoefficients);
    GetDoubles(in + kOffB, b, kCoefficients);
    fd = GetI32(in + kOffFd);
    fr1 = GetI32(in + kOffFr1);
    fr2 = GetI32(in + kOffFr2);
    fr3 = GetI32(in + kOffFr3);
    amp1 = GetI32(in + kOffAmp1);
    amp2 = GetI32(in + kOffAmp2);
    amp3 = GetI32(in + kOffAmp3);
    offset = GetI32(in + kOffOffset);
    const std::uint8_t* p = in + kOffSpectrum;
    for (auto& s : spectrum) {
        GetDoubles(p, s.re, SSpectrum::kPoints);
        p += 8 * SSpectrum::kPoints;
        GetDoubles(p, s.im, SSpectrum::kPoints);
        p += 8 * SSpectrum::kPoints;
    }
    p = in + kOffSamples;
    for (auto& trace : samples)
        for (std::int32_t& v : trace) {
            v = GetI32(p);
            p += 4;
        }
    for (int k = 0; k < kCoefficients; ++k) {
        GetNumber(in + kOffQuantB + kNumberBytes * k, quantB[k]);
        GetNumber(in + kOffQuantNegA + kNumberBytes * k, quantNegA[k]);
    }
    selectedTrace = GetI32(in + kOffSelectedTrace);
    scrollPos = GetI32(in + kOffScrollPos);
    plotCompression = GetI32(in + kOffPlotCompression);
    spectrumScale = GetI32(in + kOffSpectrumScale);
    runOf = 0;  // whatever the traces read are of

    // A damaged record must not make the test run, the graphs or the VHDL emitters index
    // beyond the record's arrays, shift by 32 or more, or divide by zero: keep every value a
    // dialog can produce, bring the rest to the nearest one.
    mended |= Clamp(mantissaBits, 8, 32);
    mended |= Clamp(exponentBits, 6, 30);
    mended |= Clamp(size, 2, 32);
    mended |= Clamp(selectedTrace, 1, 3);
    mended |= Clamp(scrollPos, 0, 9300);
    mended |= Clamp(plotCompression, 1, 100);
    mended |= Clamp(spectrumScale, -50, 50);
    return mended;
}

SFilter CFilters::Get(std::int32_t i) const {
    if (i < 0 || i >= GetCount()) return SFilter();
    return filters_[static_cast<std::size_t>(i)];
}

namespace {

// What no dialog writes into a record and no reader may mend without changing the hardware:
// a name or clock name without its terminating zero, a number format or size outside the
// dialog's ranges, a quantised coefficient's sign byte other than 0 (negative) or 1
// (positive), which would read as positive and be saved as 1. Throws CFileDamage naming the
// field and its byte (at: the record's).
void CheckImage(const std::uint8_t* in, std::size_t at) {
    struct SText {
        const char* name;
        std::size_t offset;
    };
    for (const SText& t : {SText{"имя"_cp, kOffName}, SText{"частота"_cp, kOffFreq}})
        if (std::memchr(in + t.offset, 0, SFilter::kTextBytes) == nullptr)
            throw CFileDamage(std::string(t.name) + " " + ByteText(at + t.offset) + " не кончается нулём"_cp,
                              at + t.offset);
    struct SField {
        const char* name;
        std::size_t offset;
        std::int32_t low, high;
    };
    const SField fields[] = {
        {"разрядность мантиссы"_cp, kOffMantissaBits, 8, 32},
        {"разрядность порядка"_cp, kOffExponentBits, 6, 30},
        {"размер фильтра"_cp, kOffSize, 2, 32},
    };
    for (const SField& field : fields) {
        const std::int32_t v = GetI32(in + field.offset);
        if (v < field.low || v > field.high)
            throw CFileDamage(std::string(field.name) + " " + std::to_string(v) + " " + ByteText(at + field.offset) +
                                  ", а бывает от "_cp + std::to_string(field.low) + " до "_cp +
                                  std::to_string(field.high),
                              at + field.offset);
    }
    for (const SText& q : {SText{"b", kOffQuantB}, SText{"-a", kOffQuantNegA}})
        for (int k = 0; k < SFilter::kCoefficients; ++k) {
            const std::size_t offset = q.offset + kNumberBytes * static_cast<std::size_t>(k);
            const int sign = in[offset];
            if (sign > 1)
                throw CFileDamage(std::string("знак квантованного коэффициента "_cp) + q.name + "[" +
                                      std::to_string(k) + "] " + std::to_string(sign) + " " + ByteText(at + offset) +
                                      ", а бывает от 0 до 1"_cp,
                                  at + offset);
        }
}

}  // namespace

void CFilters::Load(CInFile& f) {
    filters_.clear();
    mended_ = 0;
    const std::size_t at = f.Position();
    std::int32_t count = 0;
    if (!ReadI32(f, count)) ThrowCut("число фильтров"_cp, at, f);
    const std::string countText = "число фильтров "_cp + std::to_string(count) + " " + ByteText(at);
    if (count < 0) throw CFileDamage(countText + " меньше нуля"_cp, at);
    // Records are whole images: a count the rest of the file cannot hold is damage, found
    // before anything is allocated for it.
    const std::size_t most = f.Remaining() / SFilter::kRecordBytes;
    if (static_cast<std::size_t>(count) > most)
        throw CFileDamage(countText + ", а в оставшихся "_cp + std::to_string(f.Remaining()) +
                              " байт умещается не больше "_cp + std::to_string(most),
                          at);
    if (count == 0) return;
    std::vector<SFilter> read;
    read.reserve(static_cast<std::size_t>(count));
    std::vector<std::uint8_t> image(SFilter::kRecordBytes);
    std::int32_t mended = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t start = f.Position();
        f.Read(image.data(), image.size());
        try {
            CheckImage(image.data(), start);
        } catch (CFileDamage& e) {
            throw e.Within("фильтр "_cp + std::to_string(i + 1));
        }
        read.emplace_back();
        // The view settings (trace shown, scroll position, plot scales) are brought into the
        // dialog's ranges: a file may hold any value there, and none changes the hardware.
        if (read.back().ReadImage(image.data())) ++mended;
    }
    filters_ = std::move(read);
    mended_ = mended;
}

bool CFilters::Save(COutFile& f) const {
    if (!WriteI32(f, GetCount())) return false;
    if (filters_.empty()) return true;
    std::vector<std::uint8_t> image(SFilter::kRecordBytes);
    for (const auto& r : filters_) {
        r.WriteImage(image.data());
        if (f.Write(image.data(), image.size()) != image.size()) return false;
    }
    return true;
}

bool CFilters::Delete(std::int32_t i) {
    if (i < 0 || i >= GetCount()) return false;
    filters_.erase(filters_.begin() + i);
    return true;
}

std::int32_t CFilters::Insert(std::int32_t i, const SFilter& r) {
    if (i < 0 || i > GetCount()) return 0;
    filters_.insert(filters_.begin() + i, r);
    return GetCount();
}

std::int32_t CFilters::Replace(std::int32_t i, const SFilter& r) {
    if (i < 0 || i >= GetCount()) return 0;
    filters_[static_cast<std::size_t>(i)] = r;
    return GetCount();
}

namespace {
std::string FormatCoefficients(const double* c, std::int32_t n) {
    std::string s;
    n = std::clamp(n, 0, static_cast<std::int32_t>(SFilter::kCoefficients));
    char buf[64];
    for (std::int32_t k = 0; k < n; ++k) {
        // %g follows the decimal notation of the program's locale, which is the user's.
        std::snprintf(buf, sizeof buf, "%.15g", c[k]);
        s += buf;
        s += ' ';
    }
    return s;
}
}  // namespace

std::string FormatACoefficients(const SFilter& r) { return FormatCoefficients(r.a, r.size); }
std::string FormatBCoefficients(const SFilter& r) { return FormatCoefficients(r.b, r.size); }
