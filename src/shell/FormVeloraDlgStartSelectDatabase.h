#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The first-start dialog: the user creates a new collection database (empty or with the
// sample records) or opens an existing file. Accepted only when a database was created or
// opened and is now the open one, recorded as the main database.
//
// Created, run modally and freed by the program start. User-interface thread only.
class TfrmVeloraDlgStartSelectDatabase : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraDlgStartSelectDatabase(QWidget* AParent = nullptr);

    bool FbOK = false;

    QLabel* cxLabel1;
    QLabel* cxLabel2;
    QLabel* cxLabel4;
    QComboBox* cbAplicationLanguage;
    QLabel* cxLabel5;
    QComboBox* cbNimboLanguage;
    QLabel* cxLabel3;
    QRadioButton* rbDatabaseCreate;
    QLineEdit* dbeNewDatabase;
    QToolButton* btnNewDatabaseBrowse;
    QRadioButton* rbDatabaseOpen;
    QLineEdit* dbeOpenDatabase;
    QToolButton* btnOpenDatabaseBrowse;
    QPushButton* btnOK;
    QPushButton* btnClose;

    void btnOKClick();
    void btnCloseClick();

    // The modal result follows FbOK whatever closes the dialog.
    void done(int AResult) override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void SetCreateChosen(bool ACreate);
    void dbeNewDatabaseBrowse();
    void dbeOpenDatabaseBrowse();
    void FillLanguages();
};
