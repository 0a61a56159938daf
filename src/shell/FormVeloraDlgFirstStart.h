#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The welcome dialog of the first run: a starting tip about the three main windows.
// Made, shown modally and freed by the main window (owner and centre). No logic of its own.
class TfrmVeloraDlgFirstStart : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraDlgFirstStart(QWidget* AOwner = nullptr);

    QLabel* labCaption;
    QLabel* labTip;
    QLabel* cxImage5;
    QLabel* labTipA;
    QPushButton* btnClose;
};
