#pragma once

#include "platform/report/ReportDesignerModel.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The properties of the selected object or band. Every edit is a command of the model;
// typing into one box of one object is one undo step. Shows the model's values again
// after every change, undo and redo included.
class TReportDesignerPropertyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TReportDesignerPropertyPanel(TReportDesignerModel* AModel, QWidget* AParent = nullptr);

    // An object, or a band when ARef is not valid, or nothing when ABand is -1 too.
    void ShowSelection(const TReportObjectRef& ARef, int ABand);
    // Embeds a picture file into the selected picture object; a file that is no picture
    // is refused with a message.
    bool LoadPicture(const QString& AFileName);

private:
    QWidget* BuildObjectPage();
    QWidget* BuildBandPage();
    void Reload();
    // AProperty names the step in the undo list; edits of one property in a row are one step.
    void EditObject(const QString& AProperty, const std::function<void(TReportObject&)>& AChange);
    void EditBand(const QString& AProperty, const std::function<void(TReportBand&)>& AChange);
    QPushButton* ColorButton(const QString& AText, const std::function<QColor(const TReportObject&)>& AGet,
        const std::function<void(TReportObject&, const QColor&)>& ASet);
    void ShowColor(QPushButton* AButton, const QColor& AColor);

    TReportDesignerModel* FModel;
    TReportObjectRef FRef;
    int FBand = -1;
    bool FLoading = false;

    QStackedWidget* FPages = nullptr;
    // Object
    QPlainTextEdit* FText = nullptr;
    QDoubleSpinBox* FLeft = nullptr;
    QDoubleSpinBox* FTop = nullptr;
    QDoubleSpinBox* FWidth = nullptr;
    QDoubleSpinBox* FHeight = nullptr;
    QFontComboBox* FFontFamily = nullptr;
    QDoubleSpinBox* FFontSize = nullptr;
    QCheckBox* FBold = nullptr;
    QCheckBox* FItalic = nullptr;
    QCheckBox* FUnderline = nullptr;
    QPushButton* FTextColor = nullptr;
    QComboBox* FHorizontal = nullptr;
    QComboBox* FVertical = nullptr;
    QCheckBox* FWordWrap = nullptr;
    QCheckBox* FAutoGrow = nullptr;
    QCheckBox* FHideIfEmpty = nullptr;
    QLineEdit* FNumberFormat = nullptr;
    QLineEdit* FDateFormat = nullptr;
    QCheckBox* FFrameSides[4] = {};
    QDoubleSpinBox* FFrameWidth = nullptr;
    QPushButton* FFrameColor = nullptr;
    QCheckBox* FFilled = nullptr;
    QPushButton* FFill = nullptr;
    QLineEdit* FPictureField = nullptr;
    QComboBox* FFit = nullptr;
    QList<QWidget*> FTextOnly;
    QList<QWidget*> FPictureOnly;
    QList<QWidget*> FBoxOnly;
    // Band
    QDoubleSpinBox* FBandHeight = nullptr;
    QCheckBox* FCanBreak = nullptr;
    QLineEdit* FCondition = nullptr;
    QCheckBox* FStartNewPage = nullptr;
};
