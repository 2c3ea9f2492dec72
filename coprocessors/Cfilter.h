#pragma once
// The filter coprocessor's record and the project's list of filters. The record is plain
// data, stored in the project file as a fixed image of 320,872 bytes (little-endian, doubles
// as IEEE binary64); the image is built and taken apart field by field, so the in-memory
// layout is free.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "coprocessors/Cdatafilter.h"

class CInFile;
class COutFile;
namespace ui {
class Lines;
class PaintBox;
}  // namespace ui

struct SSpectrum {
    enum { kPoints = 4096 };
    double re[kPoints];
    double im[kPoints];
};

struct SFilter {
    enum {
        kTextBytes = 100,       // name and freq: zero-terminated, at most 99 characters
        kCoefficients = 100,    // room for a, b and the quantised coefficients
        kSamples = 10000,       // samples per trace
        kTraces = 3,            // input, double-precision output, hardware-number output
        kRecordBytes = 320872,  // the record's image in the project file
    };

    // Defaults: M 8, E 8, N 2, zero quantised coefficients, trace 1, scroll position 0.
    // Everything else is zero too, but for a usable sampling frequency and plot divisor.
    SFilter();

    char name[kTextBytes];
    char freq[kTextBytes];
    std::int32_t mantissaBits;
    std::int32_t exponentBits;
    std::int32_t size;
    double a[kCoefficients];
    double b[kCoefficients];
    std::int32_t fd;
    std::int32_t fr1, fr2, fr3;
    std::int32_t amp1, amp2, amp3;
    std::int32_t offset;
    SSpectrum spectrum[kTraces];
    std::int32_t samples[kTraces][kSamples];
    CDataFilter quantB[kCoefficients];
    CDataFilter quantNegA[kCoefficients];
    std::int32_t selectedTrace;
    std::int32_t scrollPos;
    std::int32_t plotCompression;
    std::int32_t spectrumScale;
    // In memory only (the file image has no such field): the RunInputs that the traces and
    // quantised coefficients are the test run of, 0 when not known (a record read from a file).
    std::uint64_t runOf;

    // What the test run reads (size, number format, coefficients, test signal) as one number,
    // never 0: a run of equal inputs gives equal results.
    std::uint64_t RunInputs() const;

    std::string GetName() const;
    std::string GetFreq() const;
    // N as the VHDL writes it: the size brought into 1 to kCoefficients.
    std::int32_t Taps() const;
    // Cut to 99 characters; the rest of the field is zeroed.
    void SetName(std::string_view text);
    void SetFreq(std::string_view text);

    // The file image: kRecordBytes bytes, padding and the bytes after a text's terminator zero.
    void WriteImage(std::uint8_t* out) const;
    // Takes a file image. Values that no dialog can produce and that would make the users of
    // the record index out of its arrays or shift by a bad amount are brought into range; an
    // unterminated text is cut at 99 characters. Returns whether anything had to be mended.
    bool ReadImage(const std::uint8_t* in);
};

class CFilters {
public:
    CFilters() = default;

    std::int32_t GetCount() const { return static_cast<std::int32_t>(filters_.size()); }
    // A copy of record i, or a default record when i is outside the list.
    SFilter Get(std::int32_t i) const;
    void Clear() { filters_.clear(); }
    // Replaces the list by the block read whole: a count from 0 to what the rest of the file
    // holds, then that many records, each with its texts terminated and its number format and
    // size in the dialog's ranges. Anything else throws CFileDamage (naming the record and
    // field) and leaves the list empty.
    void Load(CInFile& f);
    // The count, then every record's image. False on a short write. Throws nothing.
    bool Save(COutFile& f) const;
    bool Delete(std::int32_t i);                       // false for an index outside the list
    std::int32_t Insert(std::int32_t i, const SFilter& r);   // new count; 0 for i outside 0..count
    std::int32_t Replace(std::int32_t i, const SFilter& r);  // new count; 0 for i outside the list

    // The test run of record i (nothing for i outside the list): the test signal in samples[0],
    // its double-precision output in samples[1], the output of the hardware's number format in
    // samples[2], and quantB/quantNegA[0..N-1] quantised to the record's format. Leaves the
    // number format set to the record's M and E.
    void Simulate(std::int32_t i);
    void SimulateAll();  // Simulate for every record, from index 0 upwards
    // Simulate unless record i's results are already those of its present inputs.
    void SimulateIfStale(std::int32_t i);

    // The filters' VHDL. The declarations first re-run every test run, so that the
    // coefficient constants are the quantised coefficients; then, per filter, its signals and
    // constants. The body writes every filter's converters, adder, multiplier, schedule,
    // history registers and control; it reads the processor's data width from the options.
    void WriteVhdlDeclarations(ui::Lines& memo);
    void WriteVhdlBody(ui::Lines& memo) const;

    // The graphs of the test run (coprocessors/Cgraph.cpp), drawn on an image of any size
    // W x H: the time plot of the three traces and their 512-point spectra, from sample
    // scrollPos on. Each takes the index of a record and does nothing outside the list. A trace
    // t of 1 to 3 is stored as the selected trace first; 0 keeps the record's.
    void SetScrollPos(std::int32_t i, std::int32_t value);
    void SetPlotCompression(std::int32_t i, std::int32_t value);
    void SetSpectrumScale(std::int32_t i, std::int32_t value);
    void DrawSignal(std::int32_t i, ui::PaintBox& image, std::int32_t t);
    void DrawSpectrum(std::int32_t i, ui::PaintBox& image, std::int32_t t);
    void ComputeSpectra(std::int32_t i);
    void Fft512(std::int32_t i, const std::int32_t* samples, double* re, double* im);
    void DrawTrace(std::int32_t i, ui::PaintBox& image, const std::int32_t* samples, std::uint32_t colour,
                   std::int32_t level);
    void DrawSpectrumTrace(std::int32_t i, ui::PaintBox& image, const double* re, const double* im,
                           std::uint32_t colour);

    // Records whose view settings the last Load brought into the dialog's ranges.
    std::int32_t MendedOnLoad() const { return mended_; }

    std::vector<SFilter>::iterator begin() { return filters_.begin(); }
    std::vector<SFilter>::iterator end() { return filters_.end(); }
    std::vector<SFilter>::const_iterator begin() const { return filters_.begin(); }
    std::vector<SFilter>::const_iterator end() const { return filters_.end(); }

private:
    std::vector<SFilter> filters_;
    std::int32_t mended_ = 0;
};

extern CFilters Filters;

// The coefficients a[0..N-1] (b[0..N-1]) as general floating-point texts of at most 15
// significant digits in the user's decimal notation, each followed by one blank.
std::string FormatACoefficients(const SFilter& r);
std::string FormatBCoefficients(const SFilter& r);
