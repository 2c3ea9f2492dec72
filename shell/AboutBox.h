#pragma once
// The two About boxes of the Help menu: TAboutBox ("Что это такое (очень кратко)") and
// TAboutBox1, the same box enlarged with a short description of the system
// ("Что это такое (кратко)").
#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Shows the box modally.
    void Execute();

    QFrame* Panel1;
    QLabel* ProductName;
    QLabel* ProductName1;
    QLabel* Chips;
    QLabel* Chips1;
    QLabel* Version;
    QLabel* Mail;
    QLabel* Phone;
    QLabel* City;
    QPushButton* OKButton;

protected:
    QVBoxLayout* panelLayout_;
};

class TAboutBox1 : public TAboutBox {
    Q_OBJECT
public:
    explicit TAboutBox1(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
};

extern TAboutBox* AboutBox;
extern TAboutBox1* AboutBox1;
