// The main window's commands: compile and link, the project file, print, help.
#include <QFileDialog>

#include "shell/MainForm.h"

void TMainForm::WireCommands() {}
void TMainForm::HelpMainClick() {}
void TMainForm::HelpHowToUse() {}
void TMainForm::HelpContents() {}
void TMainForm::HelpSearch() {}
void TMainForm::HelpAboutItemClick() {}
void TMainForm::FilePrint() {}
void TMainForm::FileNew() {}
void TMainForm::FileOpen() {}
void TMainForm::FileSave() {}
void TMainForm::FileSaveAs() {}
void TMainForm::SavePages(CProject&) {}
void TMainForm::LoadPages(CProject&) {}
bool TMainForm::SaveQuestion() { return true; }
void TMainForm::CompileLinkerItemClick() {}
