#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCollectionDataSetEvents;
class TDataSet;
class TDataSetModel;
class TLookupComboModel;
class TNullableDateEdit;
class TRecordBinding;
class TRecordPictureList;
class TfrmVeloraMultiSelectKeywords;
class TRibbon;
enum TPictureMove : int;

// "Stamp Properties": one stamp record added, copied or edited with all its columns, its
// keywords, statuses and pictures.
//
// It works on the Collection window's page dataset itself (SetDataSet before each showing):
// moving among records here moves the Collection window's current record, and a move
// there while the editor shows is followed. Field edits stay in the widgets
// (TRecordBinding) until a save, a move, a cancel or a close hands them to the record.
// A save that fails leaves the editor on the record with every edit, whatever started it.
//
// Ownership: made once by the main window and kept for the whole run (or by the Collection
// window when no main window exists); owns its datasets, actions and controls. The page
// dataset and its events belong to the Collection window. User-interface thread only.
class TfrmVeloraCollectionAddSingle : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraCollectionAddSingle(QWidget* AOwner = nullptr);
    ~TfrmVeloraCollectionAddSingle() override;

    // Clears FChanged, FCancel and FOK.
    void SetValuesDefault();
    // The record dataset (the Collection window's page) and the owner of its events, whose
    // before-post stamps each record the editor posts.
    void SetDataSet(TDataSet* ADataSet, TCollectionDataSetEvents* AEvents);
    TDataSet* DataSet() const { return FDataSet; }

    // Hands the edits to the record and saves it. AAsk: a changed record is first
    // questioned (from navigation only while ConformationEditingOneByOne is on). True
    // when the editor may leave the record: nothing to save, saved, or the user chose to
    // drop the changes (which are then dropped). False when it must stay: the question
    // was dismissed or the save failed; the edits are kept.
    bool SaveRecord(bool AAsk, bool AFromNavigation);
    // (Re)loads the record's keyword links, pictures, status marks, main picture and dates.
    void LoadRecordLinks();
    // Copies the record ASourceID into a new row (inserted when none is being inserted).
    void CloneRecord(const QString& ASourceID);

    // The navigation buttons.
    enum TMove { mvFirst, mvPrior, mvNext, mvLast };
    void Navigate(TMove AMove);

    // Shows the editor, window-modal; the caller hears the end through finished().
    void ShowEditor();
    // The program is asked to end (a logout, `kill`): the record is saved as "Save and
    // Close" saves it, without a question nobody may be there to answer, and the editor
    // closes. A save that fails is told and its edits are dropped, so the end goes on.
    void CloseOnProgramEnd();

    // "Delete": removes the record shown (a new one is only dropped) with its keyword links,
    // pictures and status links, then shows the row that became current or closes.
    void DeleteRecord();

    // --- Pictures. Each change stays in the record and the picture list until the save;
    // a failed one is told and leaves every picture as it was.
    // AJpeg (a JPEG picture ready to store) becomes the main picture; an old main picture
    // becomes further picture 1. The entry for pictures from a file or a device. False
    // when it failed (told already).
    bool AddMainPicture(const QByteArray& AJpeg);
    // AJpeg becomes the last further picture.
    bool AppendPicture(const QByteArray& AJpeg);
    // A picture file as it is stored: a JPEG file, shrunk to the stored size. A file that
    // cannot be read or is no JPEG picture is told; the result is then empty.
    QByteArray ReadPictureFile(const QString& APath);
    void RemoveMainPicture();
    void RemoveCurrentPicture();
    void MovePicture(TPictureMove AMove);

    // --- Fields.
    bool FbImagesChanged = false;
    bool FbKeywordsChanged = false;
    bool FbStatusChanged = false;
    bool FCancel = false;
    bool FOK = false;
    bool FChanged = false;
    bool FClone = false;
    QString FSourceID;
    int FiViewBy = -1;
    bool FFinalKeywordsChanged = false;
    bool FFinalStatusChanged = false;
    // Result: the records deleted during this showing; the caller takes them off its
    // counts and lists.
    int FDeletedCount = 0;

    // Opens a web link that the link guard let through (default: the desktop's handler,
    // which tells the user when nothing takes it).
    std::function<bool(const QUrl&)> FOnOpenLink;
    // Shows the keyword picker modally; true for OK (default: its exec()).
    std::function<bool(TfrmVeloraMultiSelectKeywords&)> FOnPickKeywords;
    // Asks for a picture file; an empty name when the user cancels (default: the file dialog).
    std::function<QString()> FOnChoosePictureFile;

    // --- Components.
    TRecordBinding* FBinding;
    TDataSet* tabKeywordsAlready;
    TDataSet* tabImages;
    TDataSet* tabStatusGroup;
    TDataSet* tabStatusList;
    TDataSet* tabTemp;
    TDataSetModel* dsKeywordsAlready;
    TDataSetModel* dsImages;

    TRibbon* dxRibbon;
    QAction* acnSaveAndClose;
    QAction* acnSaveAndNew;
    QAction* acnSaveAndNewClone;
    QAction* acnDelete;
    QAction* acnCancelAndClose;
    QAction* acnAddImageFromFile;
    QAction* acnRemoveImage;
    QAction* acnAddImageFromDevice;
    QAction* acnSave;
    QAction* acnCancel;
    QAction* acnFirst;
    QAction* acnPrior;
    QAction* acnNext;
    QAction* acnLast;
    QAction* acnAddPictureFile2;
    QAction* acnRemovePicture2;
    QAction* acnPictureFirst;
    QAction* acnPictureUp;
    QAction* acnPictureDown;
    QAction* acnPictureLast;
    QAction* acnKeywordsAdd;
    QAction* acnKeywordsRemove;
    QAction* acnKeywordsEdit;

    QLineEdit* dbeName;
    QComboBox* dbeCountry;
    QToolButton* btnCountryList;
    QComboBox* dbeSeries;
    QLineEdit* dbeIssuedYear;
    QLineEdit* dbeDenomination;
    QLineEdit* dbePrintRun;
    QComboBox* dbeColor;
    QComboBox* dbeFormat;
    QComboBox* dbeEmission;
    QLabel* dbeImage;
    QTabWidget* PC1;
    QLineEdit* dbeTempEdit;
    QTreeWidget* tlStatus;
    QListView* dbgKeywords;
    QListView* dbgImages;
    QLabel* imgPicture;
    QLineEdit* dbeWebLink1;
    QLineEdit* dbeWebLink2;
    QStatusBar* stbMain;
    QLabel* stbPanel0;
    QLabel* stbPanel1;

    // The fifteen lookup boxes by column.
    QList<QPair<QString, QComboBox*>> LookupBoxes() const { return FLookupBoxes; }
    // Each lookup box whose column holds a value shows it, list open or not.
    void SetLookupTexts();
    void SetCurrencyFormat();
    // The ellipsis button of a web link field.
    void OpenLink(QLineEdit* AEdit);

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

public:
    void reject() override;

private:
    static QString FieldText(const TDataSet* ADataSet, const char* AField);
    void CreateActions();
    void CreateControls();
    QWidget* CreateMainBand();
    QWidget* CreateAdditionalTab();
    QWidget* CreatePersonalTab();
    QWidget* CreateKeywordsStatusTab();
    QWidget* CreateImagesTab();
    QComboBox* NewLookupBox(const QString& AName, const QString& AColumn, int AMaxLength);
    // The window's size and maximised state, kept in the user's general settings from one
    // showing (and one run) to the next.
    void RestorePlacement();
    void StorePlacement();
    void FormShow();

    // The focus step: the control being edited hands its value over, and the edits of
    // the form go into the record.
    void CommitEdits();
    // Drops the record's edits, also those a failed save left pending.
    void DiscardEdits();
    // Puts the current record into edit state and fills the form from it.
    void EditCurrent();
    void LoadFields();
    void FillStatusTree();
    void FirstLetterUpper(QLineEdit* AEdit);
    void PageRowChanged();

    void acnSaveExecute();
    void acnSaveAndCloseExecute();
    void acnSaveAndNewExecute();
    void acnSaveAndNewCloneExecute();
    void acnCancelExecute();
    void acnCancelAndCloseExecute();
    void acnAddImageFromFileExecute();
    // The device window's output picture becomes the main picture.
    void acnAddImageFromDeviceExecute();
    void acnAddPictureFile2Execute();
    void acnKeywordsAddExecute();
    void acnKeywordsRemoveExecute();
    void acnKeywordsEditExecute();

    // The record, keyword list and picture list: post what is being edited, then apply and
    // commit all three (and AStatusLinks) in one transaction. False when it failed; the
    // failure was told.
    bool PostAndApply(bool AStatusLinks);
    QString StatusIdText();
    // Drops the pending changes of the record, the keyword list and the picture list.
    void DiscardAll();
    // A picture change: runs AChange on the picture list, shows the main picture and marks
    // the change; a failure is told and changes nothing.
    bool ChangePictures(const std::function<void(TRecordPictureList&)>& AChange);
    void ShowMainPicture();
    // The main picture enlarged in the picture viewer, captioned with the name and year.
    void MainPictureClick();
    void ShowCurrentPicture();
    void UpdatePictureActions();

    QPointer<TDataSet> FDataSet;
    TCollectionDataSetEvents* FEvents = nullptr;
    QMetaObject::Connection FRowConnection;
    QList<QPair<QString, QComboBox*>> FLookupBoxes;
    QList<QPair<QComboBox*, int>> FLookupLists;
    TLookupComboModel* FCountryModel = nullptr;
    // Set while the editor moves the page itself, so the move is not taken for one
    // made in the Collection window. Raised only through TOwnMove, so an exception
    // on the way never leaves the editor deaf to the Collection window's moves.
    int FOwnMoves = 0;
    class TOwnMove
    {
    public:
        explicit TOwnMove(TfrmVeloraCollectionAddSingle* AEditor)
            : FEditor(AEditor)
        {
            ++FEditor->FOwnMoves;
        }
        ~TOwnMove() { --FEditor->FOwnMoves; }
        TOwnMove(const TOwnMove&) = delete;
        TOwnMove& operator=(const TOwnMove&) = delete;

    private:
        TfrmVeloraCollectionAddSingle* FEditor;
    };
    // ID of the record the fields were loaded from.
    QString FLoadedId;
    bool FClosing = false;
    // Set while the picture cards follow the picture list's current row.
    bool FFollowingImages = false;
};
