#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: product name, version and a few fixed credit lines. Made, shown modally
// and freed by its caller (the main window's "About" action, the Home tab's link).
// No logic of its own.
class TfrmVeloraDlgAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraDlgAbout(QWidget* AOwner = nullptr);

    QLabel* labAboutApp;
    QLabel* labVersion1;
    QLabel* labVersion2;
    QLabel* cxLabel12;
    QLabel* cxLabel15;
    QLabel* cxLabel16;
    QPushButton* btnClose;
};
