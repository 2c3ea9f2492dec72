#include "coprocessors/SoprochForm.h"

TSoprochForm* SoprochForm = nullptr;

TSoprochForm::TSoprochForm(QWidget* parent) : QDialog(parent) {}
TSoprochForm::~TSoprochForm() = default;
bool TSoprochForm::Execute(CTextOfGrid&, CTextOfGrid&) { return false; }
void TSoprochForm::ShowFilter(std::int32_t) {}
void TSoprochForm::StoreFilter(std::int32_t) {}
std::int32_t TSoprochForm::ParsePositiveInt(std::string_view) { return -1; }
void TSoprochForm::ParseCoefficients(std::string_view, std::int32_t, double*) {}
void TSoprochForm::DrawGraphs(std::int32_t, std::int32_t) {}
void TSoprochForm::OKBtnClick() {}
void TSoprochForm::CancelBtnClick() {}
void TSoprochForm::ButAddClick() {}
void TSoprochForm::ButSubClick() {}
void TSoprochForm::StringGridFilterSelectCell(int, int, bool&) {}
void TSoprochForm::ButRunFilterClick() {}
void TSoprochForm::TrackBar1Change() {}
void TSoprochForm::ScrollBar1Change() {}
void TSoprochForm::TrackBar2Change() {}
void TSoprochForm::ButInClick() {}
void TSoprochForm::ButMidleClick() {}
void TSoprochForm::ButOutClick() {}
void TSoprochForm::ButAddDelitClick() {}
void TSoprochForm::ButSubDelitClick() {}
void TSoprochForm::StringGridDelitSelectCell(int, int, bool&) {}
void TSoprochForm::StringGridDelitSetEditText(int, int, const std::string&) {}
void TSoprochForm::BuildDividerPage() {}
void TSoprochForm::BuildFilterPage() {}
void TSoprochForm::InsertRowAtCurrent(ui::Grid&) {}
void TSoprochForm::RemoveCurrentRow(ui::Grid&) {}
