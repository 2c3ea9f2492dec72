/*
 * Exercises the filter list as a container and as a saved block, then the text form of the
 * coefficients. Records come from a builder whose field values follow from a seed, so an expected
 * byte or number can be worked out by hand. Saved bytes are checked at fixed offsets,
 * round-tripped through save and load, and altered in chosen places before loading. Loading has
 * two outcomes for bad values: an exception that names a byte offset and leaves the list empty, or
 * a correction that is counted.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <vector>

#include "coprocessors/Cfilter.h"
#include "base/Cfile.h"
#include "base/Cstring.h"

namespace {

// Reads four bytes as little-endian. The top byte is widened to unsigned before the shift, because
// a value of 128 or more moved up by 24 would not fit a signed int. There is no bounds check: off
// + 4 must not pass the end of b.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t off) {
    return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (static_cast<std::uint32_t>(b[off + 3]) << 24);
}
// Joins two 32-bit halves, low half first, and copies the bits into a double, so the comparison is
// with the stored pattern and no rounding enters.
double DoubleAt(const std::vector<std::uint8_t>& b, std::size_t off) {
    std::uint64_t u = U32At(b, off) | (static_cast<std::uint64_t>(U32At(b, off + 4)) << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// A record with a distinct value in every field, so that a misplaced field shows.
std::unique_ptr<SFilter> MakeRecord(int seed) {
    auto r = std::make_unique<SFilter>();
    r->SetName("f" + std::to_string(seed));
    r->SetFreq("clk" + std::to_string(seed));
    // Small seeds keep these three within the ranges that loading accepts: seed 2 gives 14, 9 and
    // 5. A seed of 21 would make the mantissa 33 bits, which is refused.
    r->mantissaBits = 12 + seed;
    r->exponentBits = 7 + seed;
    r->size = 3 + seed;
    for (int k = 0; k < SFilter::kCoefficients; ++k) {
        r->a[k] = 0.5 * k + seed;
        r->b[k] = -0.25 * k - seed;
        // The two sign patterns have different periods, so swapped arrays show: at k = 2 quantB is
        // positive and quantNegA negative.
        r->quantB[k].positive = (k % 2) == 0;
        r->quantB[k].mantissa = k + 1;
        r->quantB[k].exponent = k + 2;
        r->quantNegA[k].positive = (k % 3) == 0;
        r->quantNegA[k].mantissa = 1000 + k;
        r->quantNegA[k].exponent = 2000 + k;
    }
    r->fd = 48000 + seed;
    r->fr1 = 100, r->fr2 = 200, r->fr3 = 300;
    r->amp1 = 10, r->amp2 = 20, r->amp3 = 30;
    r->offset = -5;
    for (int t = 0; t < SFilter::kTraces; ++t) {
        // Each value carries its trace and its index: trace 1, point 3 holds 10003 in re and
        // -10003 in im. A wrong trace, a shifted index or exchanged parts therefore gives a
        // different number.
        for (int i = 0; i < SSpectrum::kPoints; ++i) {
            r->spectrum[t].re[i] = t * 10000.0 + i;
            r->spectrum[t].im[i] = -(t * 10000.0 + i);
        }
        for (int i = 0; i < SFilter::kSamples; ++i) r->samples[t][i] = t * 100000 + i - seed;
    }
    r->selectedTrace = 2;
    r->scrollPos = 77;
    r->plotCompression = 9;
    r->spectrumScale = -12;
    return r;
}

// The buffer starts as 0xEE rather than zero, so a padding byte that WriteImage leaves untouched
// fails the checks for zero.
std::vector<std::uint8_t> Image(const SFilter& r) {
    std::vector<std::uint8_t> b(SFilter::kRecordBytes, 0xEE);
    r.WriteImage(b.data());
    return b;
}

}  // namespace

// The list is empty, so both indexes lie outside it and Get hands back a default record.
TEST(SFilter, DefaultRecord) {
    CFilters list;
    for (int i : {-1, 0}) {
        SFilter r = list.Get(i);
        EXPECT_EQ(r.mantissaBits, 8);
        EXPECT_EQ(r.exponentBits, 8);
        EXPECT_EQ(r.size, 2);
        EXPECT_EQ(r.selectedTrace, 1);
        EXPECT_EQ(r.scrollPos, 0);
        EXPECT_NE(r.fd, 0);  // the test run divides by it
        EXPECT_GE(r.plotCompression, 1);
        for (int k = 0; k < SFilter::kCoefficients; ++k) {
            EXPECT_TRUE(r.quantB[k].positive && r.quantB[k].mantissa == 0 && r.quantB[k].exponent == 0);
            EXPECT_TRUE(r.quantNegA[k].positive && r.quantNegA[k].mantissa == 0 && r.quantNegA[k].exponent == 0);
        }
    }
}

TEST(SFilter, ImagePutsEveryFieldAtItsOffset) {
    auto r = MakeRecord(1);
    auto b = Image(*r);
    // The size is a literal, not kRecordBytes, so a change to the constant fails here instead of
    // silently altering the file format.
    ASSERT_EQ(b.size(), 320872u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[0])), "f1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[100])), "clk1");
    for (int i = 2; i < 100; ++i) EXPECT_EQ(b[i], 0) << "after the name's terminator, byte " << i;
    EXPECT_EQ(U32At(b, 200), 13u);
    EXPECT_EQ(U32At(b, 204), 8u);
    EXPECT_EQ(U32At(b, 208), 4u);
    EXPECT_EQ(U32At(b, 212), 0u);  // padding
    // With seed 1, a[k] is 0.5 k + 1, which gives 50.5 at k = 99, and b[k] is -0.25 k - 1, which
    // gives -1.5 at k = 2.
    EXPECT_EQ(DoubleAt(b, 216), 1.0);                 // a[0]
    EXPECT_EQ(DoubleAt(b, 216 + 8 * 99), 50.5);       // a[99]
    EXPECT_EQ(DoubleAt(b, 1016 + 8 * 2), -1.5);       // b[2]
    EXPECT_EQ(U32At(b, 1816), 48001u);
    EXPECT_EQ(U32At(b, 1820), 100u);
    EXPECT_EQ(U32At(b, 1840), 30u);
    EXPECT_EQ(U32At(b, 1844), static_cast<std::uint32_t>(-5));
    EXPECT_EQ(DoubleAt(b, 1848), 0.0);                     // spectrum 0 re[0]
    EXPECT_EQ(DoubleAt(b, 34616 + 8 * 5), -5.0);           // spectrum 0 im[5]
    EXPECT_EQ(DoubleAt(b, 67384 + 8 * 3), 10003.0);        // spectrum 1 re[3]
    EXPECT_EQ(DoubleAt(b, 165688 + 8 * 4095), -24095.0);   // spectrum 2 im[4095]
    // A sample is trace * 100000 + index - seed, so the first one is 0 + 0 - 1 = -1 and also
    // proves that negative values are stored in two's complement.
    EXPECT_EQ(U32At(b, 198456), static_cast<std::uint32_t>(-1));  // samples 0 [0]
    EXPECT_EQ(U32At(b, 238456 + 4 * 7), 100006u);          // samples 1 [7]
    EXPECT_EQ(U32At(b, 278456 + 4 * 9999), 209998u);       // samples 2 [9999]
    // quantB[1]: negative, mantissa 2, exponent 3; padding zero
    std::size_t q = 318456 + 12;
    // An entry takes 12 bytes: a sign flag of one byte, three of padding, the mantissa at 4 and
    // the exponent at 8. Element 1 thus starts 12 bytes into the array.
    EXPECT_EQ(b[q], 0);
    EXPECT_EQ(b[q + 1] | b[q + 2] | b[q + 3], 0);
    EXPECT_EQ(U32At(b, q + 4), 2u);
    EXPECT_EQ(U32At(b, q + 8), 3u);
    EXPECT_EQ(b[318456], 1);  // quantB[0] positive
    std::size_t n = 319656 + 12 * 99;  // quantNegA[99]: positive (99 % 3 == 0)
    EXPECT_EQ(b[n], 1);
    EXPECT_EQ(U32At(b, n + 4), 1099u);
    EXPECT_EQ(U32At(b, n + 8), 2099u);
    EXPECT_EQ(U32At(b, 320856), 2u);
    EXPECT_EQ(U32At(b, 320860), 77u);
    EXPECT_EQ(U32At(b, 320864), 9u);
    EXPECT_EQ(U32At(b, 320868), static_cast<std::uint32_t>(-12));
}

TEST(CFilters, SaveLoadRoundTripIsByteForByte) {
    CFilters list;
    list.Insert(0, *MakeRecord(1));
    list.Insert(1, *MakeRecord(2));
    COutFile out;
    ASSERT_TRUE(list.Save(out));
    ASSERT_EQ(out.Bytes().size(), 4u + 2u * 320872u);
    EXPECT_EQ(U32At(out.Bytes(), 0), 2u);

    CFilters back;
    CInFile in(out.Bytes());
    back.Load(in);
    EXPECT_EQ(back.GetCount(), 2);
    // The view settings of the built records are all within range, so nothing is corrected; a
    // correction would also make the second save differ from the first.
    EXPECT_EQ(back.MendedOnLoad(), 0);
    COutFile again;
    back.Save(again);
    EXPECT_EQ(again.Bytes(), out.Bytes());
    EXPECT_EQ(back.Get(1).GetName(), "f2");
}

TEST(CFilters, EmptyListIsTheCountZeroAlone) {
    COutFile out;
    CFilters().Save(out);
    EXPECT_EQ(out.Bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    CFilters list;
    // The list is given a record first, so the final count of zero shows that loading replaces the
    // old content.
    list.Insert(0, SFilter());
    CInFile in(out.Bytes());
    list.Load(in);
    EXPECT_EQ(list.GetCount(), 0);
}

// A block is read whole or refused, the list left empty, the fault's byte named: a count the
// file cannot hold is found before any record is read.
TEST(CFilters, DamagedBlocksAreRefused) {
    std::vector<std::uint8_t> record = Image(*MakeRecord(0));
    // Builds a block whose stated count need not agree with its content: the count in
    // little-endian, then whole records, then the first extra bytes of one more. The value of
    // extra may not exceed one record.
    auto block = [&](std::int32_t count, int records, std::size_t extra) {
        std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                       static_cast<std::uint8_t>(count >> 16),
                                       static_cast<std::uint8_t>(count >> 24)};
        for (int i = 0; i < records; ++i) b.insert(b.end(), record.begin(), record.end());
        b.insert(b.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(extra));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t at;
    } cases[] = {
        {"count cut short", {1, 0}, 0},
        {"ends inside the third record", block(3, 2, 1000), 0},
        {"negative count", block(-7, 1, 0), 0},
        {"huge count, one record", block(0x7FFFFFFF, 1, 0), 0},
    };
    for (auto& c : cases) {
        CFilters list;
        // Starts non-empty, so that the check after the catch proves a refused load also discards
        // the earlier records.
        list.Insert(0, SFilter());
        CInFile in(c.bytes);
        try {
            list.Load(in);
            ADD_FAILURE() << c.what << ": read";
        } catch (const CFileDamage& e) {
            EXPECT_EQ(e.At(), c.at) << c.what;
        }
        EXPECT_EQ(list.GetCount(), 0) << c.what;
    }
}

// What no dialog writes and would change the hardware is damage, at its field's byte; the
// view settings, which a file may hold anything in, are brought into the dialog's ranges.
TEST(CFilters, ValuesNoDialogMakes) {
    const auto r = MakeRecord(0);
    // Writes two equal records and alters only the second, at an offset counted from that record's
    // start. With text set, v is ignored and 100 bytes of 'x' fill the whole field, leaving no
    // terminator.
    auto file = [&](std::size_t off, std::int32_t v, bool text = false) {
        std::vector<std::uint8_t> b = {2, 0, 0, 0};
        const std::vector<std::uint8_t> one = Image(*r);
        b.insert(b.end(), one.begin(), one.end());
        b.insert(b.end(), one.begin(), one.end());
        std::uint8_t* second = &b[4 + SFilter::kRecordBytes];
        if (text)
            std::memset(second + off, 'x', 100);
        else
            for (int i = 0; i < 4; ++i) second[off + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
        return b;
    };
    struct Refused {
        const char* what;
        std::size_t offset;
        std::int32_t value;
        bool text;
    } refused[] = {
        {"unterminated name", 0, 0, true}, {"unterminated clock", 100, 0, true},
        {"M below 8", 200, 7, false},      {"M above 32", 200, 33, false},
        {"E below 6", 204, 5, false},      {"E above 30", 204, 31, false},
        {"N below 2", 208, 1, false},      {"N beyond the arrays", 208, 1000, false},
    };
    for (const Refused& c : refused) {
        CFilters list;
        CInFile in(file(c.offset, c.value, c.text));
        try {
            list.Load(in);
            ADD_FAILURE() << c.what << ": read";
        } catch (const CFileDamage& e) {
            // The position counts from the start of the block: four bytes of count, one whole
            // record, then the field. For a mantissa at offset 200 that is 4 + 320872 + 200 =
            // 321076. The first record is good, yet the list must still end up empty.
            EXPECT_EQ(e.At(), 4 + SFilter::kRecordBytes + c.offset) << c.what;
        }
        EXPECT_EQ(list.GetCount(), 0) << c.what;
    }

    auto b = file(320856, 7);   // trace
    // Patches a further field of the second record in the same buffer, so that one load meets all
    // the values together.
    auto put = [&](std::size_t off, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[4 + SFilter::kRecordBytes + off + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    put(320860, -4);    // scroll position
    put(320864, 0);     // plot divisor
    put(320868, 1000);  // spectrum scale
    put(200, 8);        // M, E and N at the ends of their ranges are kept
    put(204, 30);
    put(208, 32);
    CFilters list;
    CInFile in(b);
    list.Load(in);
    // Four settings of one record are out of range, yet the result is 1: the count goes by record,
    // not by field.
    EXPECT_EQ(list.MendedOnLoad(), 1);
    SFilter got = list.Get(1);
    EXPECT_EQ(got.mantissaBits, 8);
    EXPECT_EQ(got.exponentBits, 30);
    EXPECT_EQ(got.size, 32);
    // Values go to the nearest end of their range: 7 becomes 3, -4 becomes 0, a divisor of 0
    // becomes 1 and 1000 becomes 50.
    EXPECT_EQ(got.selectedTrace, 3);
    EXPECT_EQ(got.scrollPos, 0);
    EXPECT_EQ(got.plotCompression, 1);
    EXPECT_EQ(got.spectrumScale, 50);
    EXPECT_EQ(got.fd, r->fd);  // values in range are kept
}

TEST(CFilters, ListOperationsCheckTheirIndexes) {
    CFilters list;
    SFilter r;
    // Insert and Replace return the list's count after the call, or 0 when the index is refused.
    // Insert accepts an index equal to the count; Replace and Delete need an existing record.
    EXPECT_EQ(list.Insert(1, r), 0);
    EXPECT_EQ(list.Insert(-1, r), 0);
    r.SetName("a");
    EXPECT_EQ(list.Insert(0, r), 1);
    r.SetName("c");
    EXPECT_EQ(list.Insert(1, r), 2);  // at count: appends
    r.SetName("b");
    EXPECT_EQ(list.Insert(1, r), 3);
    EXPECT_EQ(list.Insert(4, r), 0);
    EXPECT_EQ(list.GetCount(), 3);
    r.SetName("B");
    EXPECT_EQ(list.Replace(1, r), 3);
    EXPECT_EQ(list.Replace(3, r), 0);
    EXPECT_FALSE(list.Delete(3));
    EXPECT_FALSE(list.Delete(-1));
    std::string names;
    for (const auto& f : list) names += f.GetName();
    EXPECT_EQ(names, "aBc");
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(list.Get(0).GetName(), "B");
    EXPECT_EQ(list.Get(2).mantissaBits, 8);  // outside: a default record
}

TEST(SFilter, TextsAreCutTo99Characters) {
    SFilter r;
    // The field holds 100 bytes, so 99 characters leave room for the terminator that loading
    // insists on.
    r.SetName(std::string(150, 'n'));
    EXPECT_EQ(r.GetName().size(), 99u);
    EXPECT_EQ(r.name[99], '\0');
}

TEST(FormatCoefficients, OneTextPerCoefficientEachFollowedByABlank) {
    // The decimal sign of C number formatting follows the locale, and a comma would break the
    // expected texts.
    std::setlocale(LC_NUMERIC, "C");
    SFilter r;
    r.size = 3;
    // The fourth value lies beyond size = 3 and must not appear in the text.
    r.a[0] = 1, r.a[1] = -0.5, r.a[2] = 0.25, r.a[3] = 9;
    r.b[0] = 0.1, r.b[1] = 2, r.b[2] = 1e-20;
    EXPECT_EQ(FormatACoefficients(r), "1 -0.5 0.25 ");
    EXPECT_EQ(FormatBCoefficients(r), "0.1 2 1e-20 ");
}
