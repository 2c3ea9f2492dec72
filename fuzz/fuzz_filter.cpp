// Fuzz target: a filter record as the project file stores it, read, stored again, run and
// written as VHDL. Of the record's image only its ends matter to the reader (the traces and
// spectra between them are results of the test run), so the input stands at both ends: its
// bytes are the image's first bytes (declaration, number format, size, coefficients, test
// signal) and its last 4 KB, or all of it when shorter, are also the image's last bytes (the
// quantised coefficients and the graph settings). The rest is zeros. The seeds in
// fuzz/seeds/filter are the first bytes of the filter records of tests/corpus.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "coprocessors/Cdatafilter.h"
#include "coprocessors/Cfilter.h"
#include "fuzz/FuzzSupport.h"
#include "base/Coptions.h"
#include "ui/Lines.h"

namespace {

bool Terminated(const char (&text)[SFilter::kTextBytes]) {
    return std::memchr(text, 0, SFilter::kTextBytes) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::CpuBudget budget;
    static std::vector<std::uint8_t> image(SFilter::kRecordBytes), again(SFilter::kRecordBytes);
    static SFilter record, reread;
    std::fill(image.begin(), image.end(), 0);
    std::memcpy(image.data(), data, std::min(size, image.size()));
    const std::size_t tail = std::min<std::size_t>({size, 4096, image.size()});
    std::memcpy(image.data() + image.size() - tail, data + size - tail, tail);

    record.ReadImage(image.data());
    if (record.mantissaBits < 8 || record.mantissaBits > 32 || record.exponentBits < 6 || record.exponentBits > 30 ||
        record.size < 2 || record.size > 32 || record.selectedTrace < 1 || record.selectedTrace > 3 ||
        record.scrollPos < 0 || record.scrollPos > 9300 || record.plotCompression < 1 ||
        record.plotCompression > 100 || record.spectrumScale < -50 || record.spectrumScale > 50 ||
        !Terminated(record.name) || !Terminated(record.freq))
        fuzz::Fail("a record read out of the dialog's ranges");
    record.WriteImage(again.data());
    if (reread.ReadImage(again.data())) fuzz::Fail("a stored record needs mending");
    reread.WriteImage(image.data());
    if (image != again) fuzz::Fail("a stored record reads back as another one");

    Options = COptions({{COptions::kChip, 1}, {COptions::kSign, 1}, {COptions::kDataWidth, 16}});
    Filters.Clear();
    Filters.Insert(0, record);
    ui::Lines memo;
    Filters.WriteVhdlDeclarations(memo);  // runs the test run
    Filters.WriteVhdlBody(memo);
    const SFilter& run = *Filters.begin();
    CDataFilter::SetFormat(run.mantissaBits, run.exponentBits);
    const std::size_t m = static_cast<std::size_t>(run.mantissaBits), e = static_cast<std::size_t>(run.exponentBits);
    for (int k = 0; k < run.size; ++k) {
        const CDataFilter& b = run.quantB[k];
        const CDataFilter& a = run.quantNegA[k];
        if (b.FormatMantissa().size() != m - 1 + 2 || a.FormatExponent().size() != e + 2)
            fuzz::Fail("a literal of the wrong width");
        b.Multiply(a).Add(b).ToInt();
    }
    FormatACoefficients(run);
    FormatBCoefficients(run);
    return 0;
}
