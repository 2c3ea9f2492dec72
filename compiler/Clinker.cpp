#include "compiler/Clinker.h"

#include <algorithm>

#include "compiler/Ccommandstring.h"
#include "compiler/Cdictionary.h"
#include "compiler/Cmyword.h"
#include "compiler/Cvariableword.h"
#include "core/Calu.h"
#include "core/Cfunction.h"
#include "core/Cprogram.h"
#include "core/Cram.h"
#include "core/Crom.h"
#include "core/Cstackdata.h"
#include "core/Cyy.h"
#include "peripherals/Cdiv.h"
#include "peripherals/Cirq.h"
#include "peripherals/Cports.h"
#include "base/Coptions.h"
#include "ui/Cp1251.h"
#include "ui/Lines.h"

CLinker Linker;

CLinker::CLinker() = default;

// Only the linker's own lists: the models it would clear are globals of other units, which
// may already be gone when this one is destroyed at exit.
CLinker::~CLinker() {
    romWords_.clear();
    main_.reset();
    mainTokens_.clear();
}

void CLinker::Write(std::string_view line) {
    if (output_) output_->Add(line);
}

void CLinker::Clear() {
    placed_ = false;
    romWords_.clear();
    main_.reset();
    mainTokens_.clear();
    Program.Clear();
    Alu.ClearWords();
    Rom.Clear();
    Yy.ReleaseIfStale();  // the decoded ROM of the program being replaced
    Ram.Clear();
    StackData.Clear();
    StackReturn.Clear();
    Ports.Clear();
}

void CLinker::SetMainTokens(const std::vector<CCommandString>& tokens) {
    SetMainTokens(std::vector<CCommandString>(tokens));
}

void CLinker::SetMainTokens(std::vector<CCommandString>&& tokens) {
    placed_ = false;
    romWords_.clear();
    main_.reset();
    mainTokens_ = std::move(tokens);
    mainTokens_.shrink_to_fit();
}

// Once "main" is made its tokens are its own, until its compile frees them.
const std::vector<CCommandString>& CLinker::GetMainTokens() const { return main_ ? main_->GetTokens() : mainTokens_; }

bool CLinker::Link(const COptions& options) {
    // A link takes the compile's words into the ROM (their tokens are freed as they compile): linking
    // again needs a new compile.
    if (placed_) return false;
    // The word "main" is made once a link: marked here, compiled and placed by PlaceWords.
    MakeMain();
    if (main_) main_->MarkUsed();
    MarkHandlersUsed();

    opcodeBits_ = static_cast<std::uint32_t>(Dictionary.AssignOpcodes());
    PlaceWords();
    PlaceCells();
    BuildRom();
    Irq.ResolveVectors();
    // After the vectors, and only from the end of the port list, so that no port that stays
    // moves away from the address the program's commands already hold.
    DropUnusedIrqPorts();
    // The list is final now: what each port's store drives is looked up here, not in the clock.
    Ports.ResolveDrives();

    const std::uint64_t dataAddresses =
        static_cast<std::uint64_t>(std::max<std::int32_t>(Ports.GetCount(), 0)) + Ram.GetCellCount();
    const std::uint64_t operands = std::max<std::uint64_t>(Rom.GetSize(), dataAddresses);
    operandBits_ = Bits(operands);
    dataAddressBits_ = Bits(dataAddresses);

    const std::int32_t width = options.GetDataWidth();
    DescribeProgram();
    Alu.SetFormat(options.GetSign() != 0, width);
    Alu.CollectUsedOperations(Program);
    Yy.SetCommands(Program.UsedCommands());
    Rom.SetCommandWidths(opcodeBits_, operandBits_);
    Ram.SetDataWidth(static_cast<std::uint32_t>(width));
    Ram.BuildImage();

    StackData.SetDepth(options.GetDataStackDepth());
    StackData.SetWidth(std::max<std::int32_t>(width, static_cast<std::int32_t>(dataAddressBits_)));

    const std::int32_t sources = Irq.GetSourceCount();
    const auto tagBits =
        sources <= 0 ? 0 : static_cast<std::int32_t>(Bits(static_cast<std::uint64_t>(sources) + 1));
    StackReturn.SetDepth(options.GetReturnStackDepth());
    std::int32_t returnWidth = static_cast<std::int32_t>(Rom.GetAddressBits()) + tagBits;
    const bool movesData = Dictionary.GetUseCount(">R") != 0 || Dictionary.GetUseCount("R>") != 0;
    if (movesData && StackData.GetWidth() > returnWidth) returnWidth = StackData.GetWidth();
    StackReturn.SetWidth(returnWidth);
    StackReturn.SetTagBits(tagBits);

    Div.BuildChains();
    return Report();
}

void CLinker::MakeMain() {
    // The tokens move into it (GetMainTokens reads them there); no tokens, no "main".
    if (main_ || mainTokens_.empty()) return;
    main_ = std::make_unique<CMyWord>("main", std::move(mainTokens_));
    mainTokens_.clear();
}

void CLinker::MarkHandlersUsed() {
    // The handlers are kept although nothing calls them. A copy of the names: marking may add
    // cells to the dictionary, and nothing of it may change the table under the walk.
    std::vector<std::string> handlers;
    for (std::int32_t i = 0; i < Irq.GetSourceCount(); ++i) handlers.push_back(Irq.GetName(i));
    for (const auto& name : handlers) Dictionary.MarkUsed(name);
}

void CLinker::DescribeProgram() {
    Program.Clear();
    for (const CStandartWord& w : Dictionary.StandardWords()) {
        const CCommandForth code = w.GetCode();
        Program.SetPrimitive(OpFromName(w.GetName()), w.GetUseCount(), code.GetFirstOpcode(),
                             code.GetCommandCount() != 0);
    }
    Program.SetDataAddressBits(dataAddressBits_);
}

void CLinker::PlaceWords() {
    romWords_.clear();
    if (!main_) return;  // made, and marked, at the link's start
    main_->Compile();
    romWords_.push_back(main_.get());

    auto& words = Dictionary.UserWords();
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        const bool hasBody = it->GetSize() > 0;
        const bool used = it->GetUseCount() > 0;
        if (hasBody && used) {
            romWords_.push_back(&*it);
            continue;
        }
        const char* ending =
            hasBody ? "' будет отсутствовать в ПЗУ, т.к. никому не нужно"_cp
            : used  ? "' будет отсутствовать в ПЗУ по причине безполезности"_cp
                    : "' будет отсутствовать в ПЗУ из-за своей безполезности и невостребованости"_cp;
        Write(std::string("Уведомляю, что слово '"_cp) + it->GetName() + ending);
    }
}

void CLinker::PlaceCells() {
    Ram.Clear();
    std::size_t used = 0;
    for (const auto& cell : Dictionary.Variables()) used += cell.GetUseCount() > 0 ? 1 : 0;
    Ram.Reserve(used);
    for (const auto& cell : Dictionary.Variables()) {
        if (cell.GetUseCount() > 0)
            Ram.AddCell({cell.GetName(), cell.GetKind() == CWord::kConstant, cell.GetValues()});
        else if (cell.IsDeclared())
            Write(std::string("Предупреждаю, что ячейка памяти '"_cp) + cell.GetName() +
                  "' удалена из-за нечастого использования"_cp);
    }
}

void CLinker::BuildRom() {
    Rom.Clear();
    if (romWords_.empty()) return;
    // The bodies move into the ROM: nothing reads a word's body after the link, and a copy
    // would double the program's largest data.
    Rom.Reserve(romWords_.size());
    // (Their tokens, a big program's second largest data, were freed when they were compiled.)
    for (CMyWord* word : romWords_) Rom.AddFunction(CFunction(word->GetName(), word->TakeBody()));
    placed_ = true;
    Rom.EndPlacement();
}

void CLinker::DropUnusedIrqPorts() {
    const char* const en = CIRQ::kEnablePort;
    const char* const low = CIRQ::kEnableLowPort;
    if (Ports.Has(low) && !Ports.IsUsed(low)) Ports.Remove(low);
    if (Ports.Has(en) && !Ports.IsUsed(en) && !Ports.Has(low)) Ports.Remove(en);
}

bool CLinker::Report() {
    auto n = [](auto v) { return std::to_string(v); };
    const bool ok = Rom.GetSize() >= 2;
    Write("\nОтчитываюсь:"_cp);
    Write(std::string("Стек данных:\t\t"_cp) + n(StackData.GetDepth()) + " слов"_cp);
    Write(std::string("Стек возвратов:\t"_cp) + n(StackReturn.GetDepth()) + " слов"_cp);
    Write(std::string("АЛУ:\t\tсчитает родными "_cp) + n(Alu.GetWordCount()) + " команд"_cp);
    Write(std::string("Устройство управления:\tвоспринимает "_cp) + n(Yy.GetCommandCount()) + " команд"_cp);
    Write(std::string("Размер ОЗУ вот такой - "_cp) + n(Ram.GetCellCount()) + " слов"_cp);
    Write(std::string("Количество портов - "_cp) + n(Ports.GetCount()));
    Write(std::string("\t\tРазрядность шины адреса данных - "_cp) + n(dataAddressBits_));
    Write(std::string("\t\tРазрядность слова ОЗУ - "_cp) + n(Ram.GetDataWidth()));
    Write(std::string("Далее, по ПЗУ:\tзаписано "_cp) + n(Rom.CountWords()) + " команд ФОРТ,"_cp);
    Write(std::string("\t\tчто составило "_cp) + n(Rom.CountCommands()) + " команд процессора."_cp);
    Write(std::string("\t\tИспользуется "_cp) + n(Rom.GetSize()) + " слов ПЗУ."_cp);
    Write(std::string("\t\tРазрядность шины адреса ПЗУ - "_cp) + n(Rom.GetAddressBits()));
    Write(std::string("\t\tРазрядность слова ПЗУ - "_cp) + n(Rom.GetWordWidth()));
    Write(ok ? "и ладно"_cp : "что писал, всё зря"_cp);
    return ok;
}
