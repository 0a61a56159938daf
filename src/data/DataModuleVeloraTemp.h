#pragma once

#include "platform/db/DataSet.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class TDataSetModel;

// One column of the download table.
struct TImportStampColumn
{
    const char* Name;
    TFieldType Type;
    int Size; // characters for text; 0 otherwise
};

// The 39 columns of cdsImportStampData, in order. Constant data: safe from any thread.
const QVector<TImportStampColumn>& ImportStampColumns();
// Position of a column in ImportStampColumns(); -1 when there is none.
int ImportStampColumnIndex(const QString& AName);

// One downloaded record, built on any thread (the web search worker builds them) and
// handed to TDMVeloraTemp::AppendImportStampRows on the user-interface thread. It holds
// plain values only, so building it never touches the table or a view.
class TImportStampRow
{
public:
    TImportStampRow();
    // Raises EDataSetError for a column the table does not have.
    void SetValue(const QString& AColumn, const QVariant& AValue);
    QVariant Value(const QString& AColumn) const;
    const QVector<QVariant>& Values() const { return FValues; }

private:
    QVector<QVariant> FValues;
};

// The program's in-memory tables: the records downloaded from the web catalogue
// (cdsImportStampData), the importable fields with their codes (cdsImportStampFields),
// the quick-filter fields (cdsFilterParameters) and the export and grid fields
// (cdsExportFieldParameters); with the number of checked downloaded records and the
// resume state of the web download.
//
// Ownership: owns its tables and models (QObject children). One instance, the global
// DMVeloraTemp, is made by the main window's start sequence and lives until exit; tests
// make their own. The three field lists never change after creation and every reader
// sees them sorted by caption (index "Index1"), whatever the machine's locale.
// Threading: user-interface thread only. The web search worker never touches the
// download table: it builds TImportStampRow values and the user-interface thread adds
// them with AppendImportStampRows, with the table's controls detached, so views bound
// to dsImportStampData see one reset per hand-over and never a half-filled row.
class TDMVeloraTemp : public QObject
{
    Q_OBJECT
public:
    explicit TDMVeloraTemp(QObject* AParent = nullptr);
    ~TDMVeloraTemp() override;

    // (Re)defines and creates the download table, empty.
    void CreateImportStampData();
    // Appends the rows in order and posts each (the checked count follows them).
    void AppendImportStampRows(const QVector<TImportStampRow>& ARows);

    void FillImportStampFields();
    void AddImportStampField(const QString& ACaption, const QString& ACode);
    void FillFilterParameters();
    void AddFilterParameter(const QString& ACaption, const QString& AFieldName, int AType);
    void FillExportFieldParameters();
    void AddExportFieldParameter(const QString& ACaption, const QString& AFieldName, int AType);

    // Handlers of cdsImportStampData.
    void cdsImportStampDataAfterInsert(TDataSet& ADataSet);
    void cdsImportStampDataBeforeEdit(TDataSet& ADataSet);
    void cdsImportStampDataAfterPost(TDataSet& ADataSet);
    void cdsImportStampDataBeforeDelete(TDataSet& ADataSet);
    void cdsImportStampDataBeforeClose(TDataSet& ADataSet);

    TDataSet* cdsImportStampData = nullptr;
    TDataSet* cdsImportStampFields = nullptr;
    TDataSet* cdsFilterParameters = nullptr;
    TDataSet* cdsExportFieldParameters = nullptr;
    TDataSetModel* dsImportStampData = nullptr;

    // Number of checked rows of the download table, shown as the number of selected
    // records. Only a change of CHECKED moves it, and it never goes below 0.
    int FCheckedCount = 0;
    // The next web download resumes an interrupted one.
    bool FbNimboResume = false;
    // Number of records downloaded so far.
    int FiNimboDetailsCount = 0;
    // Records of the download, across resumed runs, that could not be read (left out)
    // and that were kept with a value cut or left out.
    int FiNimboUnreadableCount = 0;
    int FiNimboChangedCount = 0;

private:
    static void AddFieldListRow(TDataSet* AList, const QVariantList& AValues);
    static TDataSet* CreateFieldList(QObject* AOwner, const QString& AName, bool AWithFieldName);

    // CHECKED of the row being edited or inserted, as it was before the edit.
    bool FCheckedBefore = false;
};

extern TDMVeloraTemp* DMVeloraTemp;
