#include "core/Cbody.h"

#include "core/Ccommandforth.h"

CBody::CBody(const std::vector<CCommandForth>& words) {
    std::size_t commands = 0;
    for (const CCommandForth& w : words) commands += w.GetCommands().size();
    Reserve(words.size(), commands);
    for (const CCommandForth& w : words) Append(w);
}

void CBody::Clear() {
    words_.clear();
    commands_.clear();
    chars_.clear();
    labels_.clear();
    size_ = 0;
}

void CBody::Reserve(std::size_t words, std::size_t commands) {
    words_.reserve(words);
    commands_.reserve(commands);
}

void CBody::Append(const CCommandForth& word) {
    const CCommandList& list = word.GetCommands();
    const std::string& text = word.GetText();
    SWord w{};
    w.first = static_cast<std::uint32_t>(commands_.size());
    w.count = static_cast<std::uint32_t>(list.size());
    w.page = word.GetPage();
    w.line = word.GetLine();
    if (!list.empty() && list.front().GetMnemonic() == text) {
        w.length = kMnemonicText;  // most occurrences: a primitive, named like its command
    } else {
        w.text = static_cast<std::uint32_t>(chars_.size());
        w.length = static_cast<std::uint32_t>(text.size());
        chars_ += text;
    }
    for (const CCommand& c : list) {
        const std::vector<std::int32_t>& labels = c.GetLabels();
        if (!labels.empty()) {
            labels_.push_back(static_cast<std::int32_t>(commands_.size()));
            labels_.push_back(static_cast<std::int32_t>(labels.size()));
            labels_.insert(labels_.end(), labels.begin(), labels.end());
        }
        commands_.push_back(SCommand{&c.GetMnemonic(), c.GetOpcode(), c.GetOperand(), c.GetAddress(),
                                     static_cast<std::uint8_t>(c.GetSize()),
                                     static_cast<std::uint8_t>(labels.empty() ? 0 : 1)});
        size_ += c.GetSize();
    }
    words_.push_back(w);
}

std::string_view CBody::Text(std::size_t i) const {
    const SWord& w = words_[i];
    if (w.length == kMnemonicText) return *commands_[w.first].mnemonic;
    return std::string_view(chars_).substr(w.text, w.length);
}

std::int32_t CBody::WordSize(std::size_t i) const {
    const SWord& w = words_[i];
    std::int32_t n = 0;
    for (std::uint32_t k = 0; k < w.count; ++k) n += commands_[w.first + k].size;
    return n;
}

std::vector<std::int32_t> CBody::LabelsOf(std::size_t k) const {
    if (k >= commands_.size() || !commands_[k].labelled) return {};
    for (std::size_t p = 0; p + 1 < labels_.size();) {
        const auto n = static_cast<std::size_t>(labels_[p + 1]);
        if (static_cast<std::size_t>(labels_[p]) == k)
            return std::vector<std::int32_t>(labels_.begin() + static_cast<std::ptrdiff_t>(p + 2),
                                             labels_.begin() + static_cast<std::ptrdiff_t>(p + 2 + n));
        p += 2 + n;
    }
    return {};
}

CCommandForth CBody::Word(std::size_t i) const {
    const SWord& w = words_[i];
    CCommandForth word;
    word.SetText(std::string(Text(i)));
    word.SetSource(w.page, w.line);
    CCommandList& list = word.Commands();
    list.reserve(w.count);
    for (std::uint32_t k = 0; k < w.count; ++k) {
        const SCommand& c = commands_[w.first + k];
        CCommand& made = list.emplace_back(CCommand(c.mnemonic, c.size, c.opcode, c.operand, c.address));
        if (c.labelled) made.SetLabels(LabelsOf(w.first + k));
    }
    return word;
}

std::vector<CCommandForth> CBody::Words() const {
    std::vector<CCommandForth> words;
    words.reserve(words_.size());
    for (std::size_t i = 0; i < words_.size(); ++i) words.push_back(Word(i));
    return words;
}

std::string CBody::Listing(std::size_t i, int digits) const {
    const SWord& w = words_[i];
    std::string s;
    for (std::uint32_t k = 0; k < w.count; ++k) {
        const SCommand& c = commands_[w.first + k];
        s += CCommand::Text(*c.mnemonic, c.size, c.operand, digits);
        s += ' ';
    }
    return s;
}

bool CBody::ResolveCall(std::size_t i, std::string_view name, std::int32_t address) {
    const SWord& w = words_[i];
    if (w.count == 0) return false;
    const std::string_view text = Text(i);
    if (text.size() != name.size() + 5 || text.substr(0, 5) != "CALL " || text.substr(5) != name) return false;
    SCommand& c = commands_[w.first];
    if (*c.mnemonic == "CALL") c.operand = address;
    return true;
}
