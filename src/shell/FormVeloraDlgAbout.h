#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "Database powered by Firebird Database Engine v3.0.11 Embedded." with the version the
// engine reports over the open database. The engine says it only over an open database,
// so the last version it told is kept for the times when none is open. The about box
// and the backstage page show this one text. User-interface thread.
QString DatabaseEngineLine();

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
