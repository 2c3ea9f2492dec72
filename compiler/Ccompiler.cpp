#include "compiler/Ccompiler.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "compiler/Cdictionary.h"
#include "compiler/Clinker.h"
#include "coprocessors/Cdelit.h"
#include "coprocessors/Cfilter.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "peripherals/Ctimers.h"
#include "peripherals/Cuart.h"
#include "peripherals/Schedule.h"
#include "shell/Coptions.h"
#include "shell/Page.h"
#include "shell/Tables.h"
#include "ui/Cp1251.h"
#include "ui/Grid.h"
#include "ui/Lines.h"
#include "ui/NumberText.h"

namespace {

// Deeper nesting is refused: the scanner and the code generator recurse once per level.
constexpr int kMaxNesting = 1000;
// Limits of one RAM row, and of all rows together: a table the dialogs can fill with
// 10,000 rows of 10,000 cells must not make the link and the VHDL run out of memory.
constexpr std::int32_t kMaxCells = 10000;
constexpr std::size_t kMaxValuesText = 99999;
constexpr std::int64_t kMaxTotalCells = 65536;
constexpr int kLineLength = page::kLineLength + 1;  // the characters and a line feed
// Errors listed in the message pane by one compile; the others are counted in one closing
// line. A page of unknown words would otherwise give a message line for every two bytes of
// the file.
constexpr std::int32_t kMaxListedErrors = 1000;

// The frequency dividers' table, as the messages name it.
const std::string kDividerTable = "Делитель частоты"_cp;

std::string Q(std::string_view s) {
    std::string r;
    r.reserve(s.size() + 2);
    r += '\'';
    r += s;
    r += '\'';
    return r;
}

std::string Dec(long long v) { return std::to_string(v); }

bool IsBlankText(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// The control words, classified once per word instead of compared again and again.
enum EControl { kNoControl = -1, kIf, kBegin, kDo, kThen, kElse, kLoop, kPlusLoop, kWhile, kUntil, kLeave, kRepeat };

EControl ControlOf(std::string_view w) {
    switch (w.size()) {
        case 2:
            return w == "IF" ? kIf : w == "DO" ? kDo : kNoControl;
        case 4:
            return w == "THEN" ? kThen : w == "ELSE" ? kElse : w == "LOOP" ? kLoop : kNoControl;
        case 5:
            return w == "+LOOP" ? kPlusLoop : w == "WHILE" ? kWhile : w == "BEGIN" ? kBegin : w == "UNTIL" ? kUntil
                   : w == "LEAVE" ? kLeave : kNoControl;
        case 6:
            return w == "REPEAT" ? kRepeat : kNoControl;
        default:
            return kNoControl;
    }
}

bool IsOpening(EControl c) { return c == kIf || c == kBegin || c == kDo; }
// Closing and middle words: out of place outside their structure.
bool IsInner(EControl c) { return c >= kThen; }

}  // namespace

// ================================================================ compile step

bool CCompiler::Compile(const std::vector<std::string>& pages) {
    Reset();
    Linker.Clear();
    vhdlNames_.Clear();

    CheckFrequencyDividers();
    DeclareRamCells();
    DeclarePorts();
    DeclareUarts();
    DeclareTimers();
    DeclareDividers();
    DeclareFilters();

    const SPortFlags enable{.input = true, .output = true, .system = true};
    if (Irq.CountHigh() > 0) Dictionary.AddPort(CIRQ::kEnablePort, 1, enable);
    if (Irq.CountLow() > 0) Dictionary.AddPort(CIRQ::kEnableLowPort, 1, enable);

    mainTokens_.clear();
    spilledTokens_.clear();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        page_ = static_cast<std::int32_t>(p + 1);
        where_ = "странице "_cp + Dec(page_);
        ScanPage(pages[p]);
    }
    Linker.SetMainTokens(JoinMainTokens());
    body_ = Tokens();
    if (errors_ && errorCount_ > kMaxListedErrors)
        errors_->Add("Показаны первые "_cp + Dec(kMaxListedErrors) + " ошибок, ещё "_cp +
                     Dec(errorCount_ - kMaxListedErrors) + " не показаны"_cp);
    return noError_;
}

void CCompiler::SpillMainTokens() {
    if (mainTokens_.size() < kTokenChunk) return;
    mainTokens_.shrink_to_fit();  // a structure may have run past the chunk
    spilledTokens_.push_back(std::move(mainTokens_));
    mainTokens_ = Tokens();
    mainTokens_.reserve(kTokenChunk);
}

CCompiler::Tokens CCompiler::JoinMainTokens() {
    Tokens all;
    if (spilledTokens_.empty()) {
        all.swap(mainTokens_);
        return all;
    }
    std::size_t count = mainTokens_.size();
    for (const Tokens& chunk : spilledTokens_) count += chunk.size();
    all.reserve(count);
    for (Tokens& chunk : spilledTokens_) {
        std::move(chunk.begin(), chunk.end(), std::back_inserter(all));
        Tokens().swap(chunk);
    }
    std::move(mainTokens_.begin(), mainTokens_.end(), std::back_inserter(all));
    spilledTokens_.clear();
    Tokens().swap(mainTokens_);
    return all;
}

void CCompiler::Reset() {
    Dictionary.FillStandardWords();
    noError_ = true;
    errorCount_ = 0;
}

void CCompiler::ReportError(const std::string& where, std::int32_t line, const std::string& message) {
    noError_ = false;
    if (++errorCount_ <= kMaxListedErrors && errors_)
        errors_->Add("Обшибка в "_cp + where + ", строка "_cp + Dec(line) + " : " + message);
}

bool CCompiler::IsSeparator(char c) {
    switch (c) {
        case '\0': case '\n': case '\r': case ' ': case '(': case ')': case '\\':
        case ':': case ';': case '.': case ',': case '{': case '}':
            return true;
        default:
            return false;
    }
}

std::int32_t CCompiler::LineOfPosition(std::size_t position) {
    return static_cast<std::int32_t>(position / kLineLength + 1);
}

bool CCompiler::IsValidName(std::string_view name) {
    if (name.empty() || CDictionary::IsNumber(name)) return false;
    return std::none_of(name.begin(), name.end(), IsSeparator);
}

// ================================================================ page scanner

std::string CCompiler::GetText(std::size_t from, std::size_t to) const {
    if (from >= text_.size()) return std::string();
    std::string_view v = text_.substr(from, std::min(to, text_.size()) - from);
    return std::string(v.substr(0, v.find('\0')));
}

std::size_t CCompiler::WordEnd(std::size_t pos) const {
    while (!IsSeparator(At(pos))) ++pos;
    return pos;
}

void CCompiler::PageError(std::size_t pos, const std::string& message) {
    ReportError("(на) "_cp + where_, LineOfPosition(pos), message);
}

CCommandString CCompiler::Token(std::string word, std::size_t lastChar) const {
    return CCommandString(std::move(word), page_, LineOfPosition(lastChar));
}

// Handles the characters that are no word: blanks and the like, comments, a stray ")".
// Returns false when the character at pos starts something else (a word, ":" or ";").
bool CCompiler::SkipComment(std::size_t& pos) {
    switch (At(pos)) {
        case ' ':
            while (At(pos + 1) == ' ') ++pos;  // pages are mostly blanks
            return true;
        case '\n': case '\r': case ',': case '.': case '{': case '}':
            return true;
        case '(': {
            std::size_t p = pos + 1;
            while (At(p) != '\0' && At(p) != ')') ++p;
            pos = p;  // on the ")" (passed over next) or at the end
            return true;
        }
        case '\\': {
            std::size_t p = pos + 1;
            while (At(p) != '\0' && At(p) != '\n') ++p;
            pos = p;
            return true;
        }
        case ')':
            PageError(pos, "')' Нельзя закончить комментарий, его не начиная"_cp);
            return true;
        default:
            return false;
    }
}

bool CCompiler::ScanPage(std::string_view text) {
    // The page ends at its end or at a NUL.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    text_ = text;
    depth_ = 0;
    for (std::size_t pos = 0; At(pos) != '\0'; ++pos) {
        if (SkipComment(pos)) continue;
        const char c = At(pos);
        if (c == ';') {
            PageError(pos, "';' Нельзя закончить опредение, его не начиная"_cp);
            continue;
        }
        if (c == ':') {
            ParseDefinition(pos);
            continue;
        }
        bool accepted = false;
        std::string w = ReadWord(pos, accepted, Mode::Using);
        if (!accepted) continue;
        const EControl cw = ControlOf(w);
        if (IsOpening(cw)) {
            ParseStructure(pos, cw, mainTokens_);
            SpillMainTokens();
        } else if (IsInner(cw)) {
            PageError(pos, Q(w) + " - это словечко не на своём месте."_cp);
        } else {
            mainTokens_.push_back(Token(std::move(w), pos));
            SpillMainTokens();
        }
    }
    text_ = {};
    return noError_;
}

std::string CCompiler::ReadWord(std::size_t& pos, bool& accepted, Mode mode) {
    const std::size_t end = WordEnd(pos);
    std::string w = GetText(pos, end);
    pos = end - 1;
    accepted = false;
    if (mode == Mode::Using && CDictionary::IsControlWord(w)) {
        accepted = true;
        return w;
    }
    const int kind = Dictionary.FindKind(w);
    const bool naming = mode == Mode::Naming;
    switch (kind) {
        case CDictionary::kKindPrimitive:
            if (naming)
                PageError(pos, "Слово ФОРТ с именем "_cp + Q(w) + " изночально в словаре. Определяйте другие!"_cp);
            else
                accepted = true;
            break;
        case CDictionary::kKindUserWord:
            if (naming)
                PageError(pos, "Слово ФОРТ с именем "_cp + Q(w) + " уже в словаре"_cp);
            else
                accepted = true;
            break;
        case CDictionary::kKindConstant:
        case CDictionary::kKindVariable:
            // The first letter is a Latin capital C.
            if (naming)
                PageError(pos, "Cуществует ячейка памяти "_cp + Q(w));
            else
                accepted = true;
            break;
        case CDictionary::kKindPort:
            if (naming)
                PageError(pos, "Есть такой порт "_cp + Q(w));
            else
                accepted = true;
            break;
        default:
            if (naming) break;
            if (CDictionary::IsNumber(w)) {
                std::int64_t v = 0;
                CDictionary::ParseValue(w, v);
                Dictionary.AddVariable(w, CWord::kConstant, false, 1, {v});
                accepted = true;
            } else {
                PageError(pos, "Слово "_cp + Q(w) + " отсутствует в словаре"_cp);
            }
            break;
    }
    return w;
}

void CCompiler::ParseDefinition(std::size_t& pos) {
    const std::size_t colon = pos;
    std::size_t start = pos;
    std::string name;
    bool failed = false;
    Tokens& body = body_;
    body.clear();
    for (++pos; At(pos) != '\0'; ++pos) {
        if (SkipComment(pos)) continue;
        const char c = At(pos);
        if (c == ':') {
            PageError(pos, "':' Нельзя начать опредение, не закончив предыдущее"_cp);
            continue;
        }
        if (c == ';') {
            if (name.empty()) return;
            if (failed) {
                PageError(start, "Из-за вышеуказаных ошибок слово "_cp + Q(name) +
                                     " не занесено в ловарь. Не понимаюююю"_cp);
            } else if (!Dictionary.AddUserWord(name, Tokens(std::make_move_iterator(body.begin()),
                                                            std::make_move_iterator(body.end())))) {
                PageError(pos - 1, "Слово с именем "_cp + Q(name) + " Словарь НЕ принимает"_cp);
            }
            return;
        }
        bool accepted = false;
        if (name.empty()) {
            start = pos;
            name = ReadWord(pos, accepted, Mode::Naming);
            continue;
        }
        std::string w = ReadWord(pos, accepted, Mode::Using);
        const EControl cw = ControlOf(w);
        if (!accepted) {
            failed = true;
        } else if (IsOpening(cw)) {
            ParseStructure(pos, cw, body);
        } else if (IsInner(cw)) {
            PageError(pos, Q(w) + " - это словечко не на своём месте."_cp);
        } else {
            body.push_back(Token(std::move(w), pos));
        }
    }
    if (name.empty())
        PageError(colon, "Нет конца определения слова.. (имени слова так же нет)"_cp);
    else if (failed)
        PageError(start, "Из-за вышеуказаных ошибок слово "_cp + Q(name) + " не оределено"_cp);
    else
        PageError(start, "Нет конца определения слова "_cp + Q(name));
}

// One IF, BEGIN or DO structure; pos is on the opening word's last character. Its tokens are
// appended to out, and taken back out again when the structure has no end.
void CCompiler::ParseStructure(std::size_t& pos, int kind, Tokens& out) {
    static const char* const kOpen[] = {"IF", "BEGIN", "DO"};
    const std::size_t open = pos;
    if (depth_ >= kMaxNesting) {
        PageError(open, "Слишком глубокая вложенность 'IF', 'BEGIN' и 'DO' (не более "_cp + Dec(kMaxNesting) + ")");
        return;
    }
    ++depth_;
    const std::size_t first = out.size();
    out.push_back(Token(kOpen[kind], pos));
    bool middle = false;  // ELSE in IF, WHILE in BEGIN
    for (++pos; At(pos) != '\0'; ++pos) {
        if (SkipComment(pos)) continue;
        const char c = At(pos);
        if (c == ':' || c == ';') {
            PageError(pos, "Явно не в тему - ';'"_cp);
            continue;
        }
        bool accepted = false;
        std::string w = ReadWord(pos, accepted, Mode::Using);
        const EControl cw = ControlOf(w);
        if (IsOpening(cw)) {
            ParseStructure(pos, cw, out);
            continue;
        }
        bool misplaced = false, closing = false;
        switch (kind) {
            case kIf:
                misplaced = cw == kLoop || cw == kPlusLoop || cw == kWhile || cw == kRepeat || cw == kUntil ||
                            cw == kLeave;
                closing = cw == kThen;
                if (cw == kElse) {
                    if (middle) {
                        PageError(pos, "'ELSE' не должно быть больше чем 'IF'"_cp);
                        continue;
                    }
                    middle = true;
                }
                break;
            case kBegin:
                misplaced = cw == kLoop || cw == kPlusLoop || cw == kElse || cw == kThen || cw == kLeave;
                if (cw == kWhile) {
                    if (middle) {
                        PageError(pos, "'WHILE' не должно быть больше чем 'BEGIN'"_cp);
                        continue;
                    }
                    middle = true;
                } else if (cw == kUntil && middle) {
                    PageError(pos, "В цикле 'BEGIN ... UNTIL' нет места 'WHILE'"_cp);
                    continue;
                }
                closing = cw == kRepeat || cw == kUntil;
                break;
            default:
                misplaced = cw == kThen || cw == kElse || cw == kWhile || cw == kRepeat || cw == kUntil;
                closing = cw == kLoop || cw == kPlusLoop;
                break;
        }
        if (misplaced) {
            PageError(pos, Q(w) + " - это словечко не на своём месте."_cp);
            continue;
        }
        out.push_back(Token(std::move(w), pos));
        if (closing) {
            --depth_;
            return;
        }
    }
    static const char* const kMissing[] = {
        "В этой строке есть 'IF', но где его 'THEN'?"_cp,
        "В этой строке есть 'BEGIN', но где его 'REPEAT' или 'UNTIL'?"_cp,
        "В этой строке есть 'DO', но где его 'LOOP' или '+LOOP'?"_cp,
    };
    PageError(open, kMissing[kind]);
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    --depth_;
}

// ================================================================ declaration passes

namespace {

const std::string& Cell(const ui::Grid& g, int col, int row) { return g.Cell(col, row); }

std::string FilterText(const char* text) {
    return std::string(text, strnlen(text, SFilter::kTextBytes));
}

}  // namespace

bool CCompiler::ReadCount(const std::string& where, std::int32_t row, const std::string& text,
                          const std::string& name, std::int32_t& value) {
    if (number_text::ReadDigitsOrBlanks(text, value)) return true;
    ReportError(where, row, Q(text) + " - непонятное число в строке "_cp + Q(name));
    value = 0;
    return false;
}

bool CCompiler::CheckKind(const std::string& where, std::int32_t row, const std::string& name, bool ramPass) {
    // A hidden primitive's name would compile to the primitive's command, not to the object.
    if (Dictionary.IsHiddenPrimitive(name)) {
        ReportError(where, row, "Слово ФОРТ с именем "_cp + Q(name) + " изночально в словаре. Измените имя."_cp);
        return false;
    }
    switch (Dictionary.FindKind(name)) {
        case CDictionary::kKindPrimitive:
            ReportError(where, row, "Слово ФОРТ с именем "_cp + Q(name) + " изночально в словаре. Измените имя."_cp);
            return false;
        case CDictionary::kKindUserWord:
            ReportError(where, row, "Слово ФОРТ с именем "_cp + Q(name) + " уже в словаре"_cp);
            return false;
        case CDictionary::kKindConstant:
        case CDictionary::kKindVariable:
            ReportError(where, row, "Ячейка памяти "_cp + Q(name) + " уже существует"_cp);
            return false;
        case CDictionary::kKindPort:
            ReportError(where, row,
                        ramPass ? "Есть такой порт "_cp + Q(name) : "Порт "_cp + Q(name) + " уже существует"_cp);
            return false;
        default:
            return true;
    }
}

bool CCompiler::CheckControlWord(const std::string& where, std::int32_t row, const std::string& name) {
    if (!CDictionary::IsControlWord(name)) return true;
    ReportError(where, row, "Существует слово ФОРТ с именем "_cp + Q(name));
    return false;
}

// The interrupt-enable ports are added after every declaration; a declared object of that
// name would silently take their place.
bool CCompiler::CheckReserved(const std::string& where, std::int32_t row, const std::string& name) {
    if (name != CIRQ::kEnablePort && name != CIRQ::kEnableLowPort) return true;
    ReportError(where, row, "Имя "_cp + Q(name) + " носит системный порт. Измените имя."_cp);
    return false;
}

bool CCompiler::CheckVhdlName(const std::string& where, std::int32_t row, vhdl::EName kind,
                              const std::string& name) {
    const std::string fault = vhdl::CNames::NameFault(kind, name);
    if (fault.empty()) return true;
    ReportError(where, row, fault);
    return false;
}

// Every identifier the row's objects would write must be free; the row then takes them.
bool CCompiler::DeclareVhdlNames(const std::string& where, std::int32_t row,
                                 const std::vector<vhdl::SObject>& objects) {
    const std::string fault = vhdlNames_.Check(where, row, objects);
    if (!fault.empty()) {
        ReportError(where, row, fault);
        return false;
    }
    vhdlNames_.Add(where, row, objects);
    return true;
}

// The frequency dividers come from their own dialog, checked before the compile; what they
// write in VHDL is checked with the tables.
void CCompiler::CheckFrequencyDividers() {
    for (std::int32_t i = 0; i < Div.GetCount(); ++i) {
        if (Div.GetRow(i) == 0) continue;  // a quarter clock: its UART's row checks it
        const std::string& name = Div.GetName(i);
        DeclareVhdlNames(kDividerTable, Div.GetRow(i),
                         {{vhdl::EName::Divider, name, vhdl::DividerNames(name, Div.GetOutput(i))}});
    }
}

// A UART transmitter's quarter clock: a divider of the grid must not bear its name. The first
// transmitter on a divider declares the quarter's VHDL names with its row.
bool CCompiler::CheckQuarterClock(const std::string& where, std::int32_t row, const std::string& name,
                                  const std::string& freq, std::vector<vhdl::SObject>& objects) {
    const std::string quarter = schedule::QuarterClock(freq);
    const std::int32_t i = Div.IndexOf(quarter);
    if (i >= 0 && Div.GetRow(i) > 0) {
        ReportError(where, row, "Передатчику UART "_cp + Q(name) + " нужна частота "_cp + Q(quarter) + " (четверть "_cp +
                                    Q(freq) + "), а это имя уже носит делитель в "_cp + kDividerTable +
                                    ", строка "_cp + Dec(Div.GetRow(i)));
        return false;
    }
    if (!vhdlNames_.HasExactly("tv_clk_" + quarter))
        objects.push_back({vhdl::EName::Divider, quarter, vhdl::DividerNames(quarter, false)});
    return true;
}

// The checks shared by the objects that run on a frequency divider (UARTs, timers, filters):
// every message of the row is written before the row is refused. `ok` carries what the
// caller's own checks of the row found.
bool CCompiler::CheckClockedObject(const std::string& where, std::int32_t row, const std::string& name,
                                   const std::string& freq, const char* invalidName, bool ok) {
    if (!IsValidName(name)) {
        ReportError(where, row, invalidName + Q(name) + " ('Ж', 'Ш' пишы с 'ы'!)"_cp);
        ok = false;
    }
    if (!Div.Has(freq)) {
        ReportError(where, row, "Нет частоты: "_cp + Q(freq) + " для "_cp + Q(name));
        ok = false;
    }
    if (!CheckControlWord(where, row, name)) ok = false;
    if (!CheckKind(where, row, name, false) || !ok) return false;
    return CheckReserved(where, row, name) && CheckVhdlName(where, row, vhdl::EName::Stem, name);
}

// An interrupt source named in a row: its name becomes a VHDL signal and the name of its
// handler word, so it must be unique; its priority is 0 to 99. An empty name is not checked.
// Its VHDL names are checked with the row's others.
bool CCompiler::CheckInterrupt(const std::string& where, std::int32_t row, const std::string& irq,
                               const std::string& priorityText, const std::string& sameRow,
                               std::int32_t& priority) {
    priority = 0;
    if (irq.empty()) {
        number_text::ReadDigitsOrBlanks(priorityText, priority);
        return true;
    }
    if (!CheckVhdlName(where, row, vhdl::EName::Interrupt, irq)) return false;
    if (Irq.Has(irq) || irq == sameRow) {
        ReportError(where, row, "Прерывание "_cp + Q(irq) + " уже существует"_cp);
        return false;
    }
    if (!ReadCount(where, row, priorityText, irq, priority)) return false;
    if (priority > 99) {
        ReportError(where, row, "Приоритет прерывания "_cp + Q(irq) + " должен быть от 0 до 99"_cp);
        return false;
    }
    return true;
}

void CCompiler::DeclareRamCells() {
    if (!ramGrid_) return;
    const std::string where = "ОЗУ"_cp;
    const ui::Grid& g = *ramGrid_;
    std::int64_t total = 0;
    for (int r = 1; r < g.RowCount(); ++r) {
        const std::string& name = Cell(g, tables::Ram::kName, r);
        const std::string& countText = Cell(g, tables::Ram::kCount, r);
        const std::string& valuesText = Cell(g, tables::Ram::kValues, r);
        if (!IsValidName(name)) {
            ReportError(where, r, "Нельзя создать ячейку памяти с именем "_cp + Q(name) + " ('Ж', 'Ш' пишы с 'ы'!)"_cp);
            continue;
        }
        if (!CheckControlWord(where, r, name) || !CheckKind(where, r, name, true) || !CheckReserved(where, r, name))
            continue;
        std::int32_t count = 0;
        if (!CDictionary::ParseNumber(countText, count)) {
            ReportError(where, r, Q(countText) + " - Где вы видели такое измерение 'Количества' ячейки памяти "_cp +
                                      Q(name));
            continue;
        }
        if (count < 1 || count > kMaxCells) {
            ReportError(where, r, "Нельзя создать "_cp + Dec(count) + " ячеек памяти (столько не бывает)"_cp);
            continue;
        }
        if (total + count > kMaxTotalCells) {
            ReportError(where, r, "Всего ячеек памяти в ОЗУ не более "_cp + Dec(kMaxTotalCells) + ": с ячейкой "_cp +
                                      Q(name) + " их было бы "_cp + Dec(total + count));
            continue;
        }
        if (valuesText.size() > kMaxValuesText) {
            ReportError(where, r, "Слишком длинный список значений ячейки памяти "_cp + Q(name) +
                                      " (не более "_cp + Dec(kMaxValuesText) + " знаков)"_cp);
            continue;
        }
        std::vector<std::int64_t> values;
        bool bad = false;
        const std::size_t n = valuesText.size();
        auto ends = [](char c) {
            const unsigned char u = static_cast<unsigned char>(c);
            return c == ' ' || c == ',' || u < 17 || u > 127;
        };
        for (std::size_t i = 0; i < n;) {
            while (i < n && (valuesText[i] == ' ' || valuesText[i] == ',')) ++i;
            if (i >= n) break;
            const std::size_t start = i;
            while (i < n && !ends(valuesText[i])) ++i;
            std::int64_t v = 0;
            if (!CDictionary::ParseValue(std::string_view(valuesText).substr(start, i - start), v)) {
                ReportError(where, r, Q(valuesText) + " - Вот вам пример непонятного значения ячейки памяти "_cp +
                                          Q(name));
                bad = true;
                break;
            }
            if (values.size() < static_cast<std::size_t>(count)) values.push_back(v);
            ++i;  // the character that ended the item
        }
        if (bad) continue;
        const std::int64_t fill = values.empty() ? 0 : values.back();
        values.resize(static_cast<std::size_t>(count), fill);
        const bool constant = Cell(g, tables::Ram::kType, r) == tables::Ram::kConst;
        Dictionary.AddVariable(name, constant ? CWord::kConstant : CWord::kVariable, true, count, values);
        total += count;
    }
}

void CCompiler::DeclarePorts() {
    Irq.ClearSources();
    Ports.Clear();
    if (!portsGrid_) return;
    const std::string where = "портах"_cp;
    const ui::Grid& g = *portsGrid_;
    for (int r = 1; r < g.RowCount(); ++r) {
        using P = tables::Ports;
        const std::string& name = Cell(g, P::kName, r);
        if (IsBlankText(name)) continue;
        const bool input = !Cell(g, P::kInput, r).empty();
        const bool output = !Cell(g, P::kOutput, r).empty();
        const bool strobe = !Cell(g, P::kOutputIrq, r).empty();
        const std::string& irq = Cell(g, P::kIrq, r);
        std::int32_t width = 0;
        if (!ReadCount(where, r, Cell(g, P::kWidth, r), name, width)) continue;
        if (width > 32) {
            ReportError(where, r, "Разрядность порта "_cp + Q(name) + " не более 32"_cp);
            continue;
        }
        if (width == 0 && output) {
            ReportError(where, r, "Выходной регистр порта "_cp + Q(name) + " не может состоять из ничего."_cp);
            continue;
        }
        if (!IsValidName(name)) {
            ReportError(where, r, "Нельзя создать порт с именем "_cp + Q(name) + " ('Ж', 'Ш' пишы с 'ы'!)"_cp);
            continue;
        }
        if (!CheckControlWord(where, r, name) || !CheckKind(where, r, name, false) || !CheckReserved(where, r, name))
            continue;
        if ((input || output) && !CheckVhdlName(where, r, vhdl::EName::Stem, name)) continue;
        std::int32_t priority = 0;
        if (!CheckInterrupt(where, r, irq, Cell(g, P::kPriority, r), std::string(), priority)) continue;
        const SPortFlags flags{.input = input, .output = output, .outputIrq = strobe};
        std::vector<vhdl::SObject> row;
        if (input || output) row.push_back({vhdl::EName::Stem, name, vhdl::PortNames(name, flags)});
        if (!irq.empty()) row.push_back({vhdl::EName::Interrupt, irq, vhdl::InterruptNames(irq)});
        if (!DeclareVhdlNames(where, r, row)) continue;
        if (input || output) Dictionary.AddPort(name, width, flags);
        if (!irq.empty()) Irq.Add(irq, priority);
    }
}

void CCompiler::DeclareUarts() {
    Uarts.Clear();
    DeclareUartOrTimer(true);
}

void CCompiler::DeclareTimers() {
    Timers.Clear();
    DeclareUartOrTimer(false);
}

void CCompiler::DeclareUartOrTimer(bool uart) {
    const ui::Grid* grid = uart ? uartGrid_ : timersGrid_;
    if (!grid) return;
    const ui::Grid& g = *grid;
    const std::string where = uart ? std::string("UART") : std::string("Таймер"_cp);
    const std::int32_t dataWidth = Options.GetDataWidth();
    using U = tables::Uarts;
    using T = tables::Timers;
    // The two tables share their first three columns.
    static_assert(int(U::kName) == int(T::kName) && int(U::kWidth) == int(T::kWidth) &&
                  int(U::kFrequency) == int(T::kFrequency));
    for (int r = 1; r < g.RowCount(); ++r) {
        const std::string& name = Cell(g, U::kName, r);
        if (IsBlankText(name)) continue;
        const std::string& freq = Cell(g, U::kFrequency, r);
        bool ok = true;
        std::int32_t width = 0;
        if (!ReadCount(where, r, Cell(g, U::kWidth, r), name, width)) {
            ok = false;
        } else if (width < 1 || width > dataWidth) {
            ReportError(where, r, "Разрядность порта "_cp + Q(name) +
                                      " должна быть от 1 до разрядности данных процессора"_cp);
            ok = false;
        }
        if (!CheckClockedObject(where, r, name, freq,
                                uart ? "Нельзя создать UART с именем "_cp : "Нельзя создать timer с именем "_cp, ok))
            continue;
        if (uart) {
            const bool rx = !Cell(g, U::kReceive, r).empty();
            const bool tx = !Cell(g, U::kTransmit, r).empty();
            const std::string& irqIn = Cell(g, U::kReceiveIrq, r);
            const std::string& irqOut = Cell(g, U::kTransmitIrq, r);
            std::int32_t prioIn = 0, prioOut = 0;
            if (!CheckInterrupt(where, r, irqIn, Cell(g, U::kReceivePriority, r), std::string(), prioIn) ||
                !CheckInterrupt(where, r, irqOut, Cell(g, U::kTransmitPriority, r), irqIn, prioOut))
                continue;
            if (!rx && !tx) continue;
            // The transmitter shifts on the quarter clock of its divider, which no divider of
            // the grid may stand in for.
            const bool quarter = tx || !irqOut.empty();
            std::vector<vhdl::SObject> row = {{vhdl::EName::Stem, name, vhdl::UartNames(name, rx, tx)}};
            if (!irqIn.empty()) row.push_back({vhdl::EName::Interrupt, irqIn, vhdl::InterruptNames(irqIn)});
            if (!irqOut.empty()) row.push_back({vhdl::EName::Interrupt, irqOut, vhdl::InterruptNames(irqOut)});
            if (quarter && !CheckQuarterClock(where, r, name, freq, row)) continue;
            if (!DeclareVhdlNames(where, r, row)) continue;
            Dictionary.AddPort(name, width, {.input = rx, .output = tx, .system = true});
            if (!irqIn.empty()) Irq.Add(irqIn, prioIn);
            if (!irqOut.empty()) Irq.Add(irqOut, prioOut);
            if (quarter) Div.AddQuarter(freq);
            Uarts.AddUart(name, freq, width, irqIn, irqOut);
        } else {
            const std::string& irq = Cell(g, T::kIrq, r);
            std::int32_t priority = 0;
            if (!CheckInterrupt(where, r, irq, Cell(g, T::kPriority, r), std::string(), priority)) continue;
            std::vector<vhdl::SObject> row = {{vhdl::EName::Stem, name, vhdl::TimerNames(name)}};
            if (!irq.empty()) row.push_back({vhdl::EName::Interrupt, irq, vhdl::InterruptNames(irq)});
            if (!DeclareVhdlNames(where, r, row)) continue;
            Dictionary.AddPort(name, width, {.input = true, .output = true, .system = true});
            Irq.Add(irq, priority);
            Timers.AddTimer(name, freq, width, irq);
        }
    }
}

void CCompiler::DeclareDividers() {
    Delits.Clear();
    if (!delitGrid_) return;
    const std::string where = "Сопроцессор"_cp;
    const ui::Grid& g = *delitGrid_;
    const std::int32_t dataWidth = Options.GetDataWidth();
    // The quotient's magnitude must have at least 2 bits for the divider's VHDL.
    const std::int32_t minWidth = Options.GetSign() ? 3 : 2;
    for (int r = 1; r < g.RowCount(); ++r) {
        const std::string& name = Cell(g, tables::Delits::kName, r);
        if (IsBlankText(name)) continue;
        bool ok = true;
        if (!IsValidName(name)) {
            ReportError(where, r, "Нельзя создать делитель с именем "_cp + Q(name) + " ('Ж', 'Ш' пишы с 'ы'!)"_cp);
            ok = false;
        }
        if (!CheckControlWord(where, r, name)) ok = false;
        if (!CheckKind(where, r, name, false) || !ok) continue;
        if (!CheckReserved(where, r, name) || !CheckVhdlName(where, r, vhdl::EName::Stem, name)) continue;
        // The divider's ports: a taken name would leave the divider without its port.
        const std::string dividend = name + "1";
        const std::string divisor = name + "2";
        bool portsFree = true;
        for (const std::string* p : {&dividend, &divisor}) {
            if (!CheckKind(where, r, *p, false) || !CheckReserved(where, r, *p)) {
                portsFree = false;
                break;
            }
        }
        if (!portsFree) continue;
        if (dataWidth < minWidth) {
            ReportError(where, r, "Нельзя создать делитель "_cp + Q(name) + ": данных процессора нужно не менее "_cp +
                                      Dec(minWidth) + " бит"_cp);
            continue;
        }
        if (!DeclareVhdlNames(where, r, {{vhdl::EName::Stem, name, vhdl::DelitNames(name)}})) continue;
        Dictionary.AddPort(dividend, dataWidth, {.output = true, .system = true});
        Dictionary.AddPort(divisor, dataWidth, {.output = true, .outputIrq = true, .system = true});
        Dictionary.AddPort(name, dataWidth, {.input = true, .system = true});
        Delits.AddDelit(name);
    }
}

void CCompiler::DeclareFilters() {
    if (Filters.GetCount() == 0) return;
    const std::string where = "Сопроцессор"_cp;
    if (!Options.GetSign()) {
        ReportError(where, 0, "Нельзя создать Фильтр в беззнаковом процессоре"_cp);
        return;
    }
    const std::int32_t dataWidth = Options.GetDataWidth();
    std::int32_t index = 0;
    for (const SFilter& f : std::as_const(Filters)) {
        const std::int32_t row = index++;
        const std::string name = FilterText(f.name);
        const std::string freq = FilterText(f.freq);
        if (IsBlankText(name)) continue;
        if (!CheckClockedObject(where, row, name, freq, "Нельзя создать Фильтр с именем "_cp, true) ||
            !DeclareVhdlNames(where, row, {{vhdl::EName::Stem, name, vhdl::FilterNames(name, f.Taps())}}))
            continue;
        Dictionary.AddPort(name, dataWidth, {.input = true, .output = true, .outputIrq = true, .system = true});
    }
}
