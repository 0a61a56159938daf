/*
 * Shows and edits the properties of the selected object or band. A stacked widget holds three
 * pages: a hint (0), the object page (1) and the band page (2). Every editor's signal goes through
 * EditObject or EditBand. These copy the item from the model, apply one small change and hand the
 * whole copy back with a property name, so that consecutive edits of one property become one undo
 * step. Reload refills the widgets whenever the model changes or ShowSelection picks another item.
 * While it does so, FLoading is set, so the values it sets are not sent back to the model as
 * edits.
 */
#include "platform/report/ReportDesignerPropertyPanel.h"

#include "platform/ui/MessageService.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Keyboard tracking is off, so a typed number reaches the model only on Enter, on focus loss or
// from the arrows, and not with every digit.
QDoubleSpinBox* LengthBox(qreal AMinimum, qreal AMaximum, const QString& AName)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(AName);
    box->setRange(AMinimum, AMaximum);
    box->setDecimals(2);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    return box;
}

// Sets the object name and returns the widget, so a widget can be created and named in one
// expression.
template <typename T> T* Named(T* AWidget, const QString& AName)
{
    AWidget->setObjectName(AName);
    return AWidget;
}

// These tables are in the same order as the items of the matching combo boxes and frame check
// boxes. The index of an item therefore picks its flag.
const Qt::Alignment HorizontalChoices[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
const Qt::Alignment VerticalChoices[] = { Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom };
const int FrameSides[] = { rfLeft, rfTop, rfRight, rfBottom };

// Gives the first choice whose flag is set, or 0 when none is. For example, AlignRight |
// AlignBottom gives horizontal 2 and vertical 2, and AlignCenter gives 1 for both.
int IndexOf(const Qt::Alignment (&AChoices)[3], Qt::Alignment AValue)
{
    for (int i = 0; i < 3; ++i)
        if (AValue & AChoices[i])
            return i;
    return 0;
}

} // namespace

TReportDesignerPropertyPanel::TReportDesignerPropertyPanel(TReportDesignerModel* AModel, QWidget* AParent)
    : QWidget(AParent)
    , FModel(AModel)
{
    // The page order matters: Reload switches pages by the indexes 0, 1 and 2.
    FPages = new QStackedWidget;
    FPages->addWidget(new QLabel(tr("Select an object or a band to see its properties.")));
    FPages->addWidget(BuildObjectPage());
    FPages->addWidget(BuildBandPage());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPages);
    // Any change in the model, including undo and redo, refreshes the shown values.
    connect(FModel, &TReportDesignerModel::Changed, this, &TReportDesignerPropertyPanel::Reload);
    Reload();
}

QWidget* TReportDesignerPropertyPanel::BuildObjectPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);

    FText = Named(new QPlainTextEdit, QStringLiteral("edtReportText"));
    FText->setTabChangesFocus(true);
    FText->setMaximumHeight(90);
    form->addRow(tr("Text:"), FText);
    // The text is copied into the lambda when the signal fires. Every keystroke is thus an edit of
    // 'text', and the model merges the run of keystrokes into one step.
    connect(FText, &QPlainTextEdit::textChanged, this, [this] {
        EditObject(tr("text"), [text = FText->toPlainText()](TReportObject& AObject) { AObject.Text = text; });
    });
    FTextOnly << FText;

    FLeft = LengthBox(-1000, 1000, QStringLiteral("edtReportLeft"));
    FTop = LengthBox(-1000, 1000, QStringLiteral("edtReportTop"));
    FWidth = LengthBox(-1000, 1000, QStringLiteral("edtReportWidth"));
    FHeight = LengthBox(-1000, 1000, QStringLiteral("edtReportHeight"));
    auto* position = new QHBoxLayout;
    position->addWidget(FLeft);
    position->addWidget(FTop);
    auto* size = new QHBoxLayout;
    size->addWidget(FWidth);
    size->addWidget(FHeight);
    form->addRow(tr("Left, top:"), position);
    form->addRow(tr("Width, height:"), size);
    // Each box changes its own side only: the others show rounded values.
    connect(FLeft, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        EditObject(tr("position"), [AValue](TReportObject& AObject) { AObject.Rect.moveLeft(AValue); });
    });
    connect(FTop, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        EditObject(tr("position"), [AValue](TReportObject& AObject) { AObject.Rect.moveTop(AValue); });
    });
    connect(FWidth, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        EditObject(tr("size"), [AValue](TReportObject& AObject) { AObject.Rect.setWidth(AValue); });
    });
    connect(FHeight, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        EditObject(tr("size"), [AValue](TReportObject& AObject) { AObject.Rect.setHeight(AValue); });
    });

    FFontFamily = Named(new QFontComboBox, QStringLiteral("cbxReportFont"));
    FFontSize = Named(new QDoubleSpinBox, QStringLiteral("edtReportFontSize"));
    // Font sizes range from 1 to 500 points.
    FFontSize->setRange(1, 500);
    FFontSize->setDecimals(1);
    FFontSize->setKeyboardTracking(false);
    auto* font = new QHBoxLayout;
    font->addWidget(FFontFamily, 1);
    font->addWidget(FFontSize);
    form->addRow(tr("Font:"), font);
    connect(FFontFamily, &QFontComboBox::currentFontChanged, this, [this](const QFont& AFont) {
        EditObject(tr("font"), [family = AFont.family()](TReportObject& AObject) { AObject.Font.Family = family; });
    });
    connect(FFontSize, &QDoubleSpinBox::valueChanged, this, [this](double ASize) {
        EditObject(tr("font size"), [ASize](TReportObject& AObject) { AObject.Font.PointSize = ASize; });
    });
    FBold = Named(new QCheckBox(tr("Bold")), QStringLiteral("chkReportBold"));
    FItalic = Named(new QCheckBox(tr("Italic")), QStringLiteral("chkReportItalic"));
    FUnderline = Named(new QCheckBox(tr("Underline")), QStringLiteral("chkReportUnderline"));
    // The getter seeds the colour dialog with the current colour; the setter writes the chosen one
    // into the copy of the object.
    FTextColor = ColorButton(
        tr("Colour..."), [](const TReportObject& AObject) { return AObject.TextColor; },
        [](TReportObject& AObject, const QColor& AColor) { AObject.TextColor = AColor; });
    auto* style = new QHBoxLayout;
    style->addWidget(FBold);
    style->addWidget(FItalic);
    style->addWidget(FUnderline);
    form->addRow(QString(), style);
    form->addRow(tr("Text colour:"), FTextColor);
    connect(FBold, &QCheckBox::toggled, this,
        [this](bool AOn) { EditObject(tr("bold"), [AOn](TReportObject& AObject) { AObject.Font.Bold = AOn; }); });
    connect(FItalic, &QCheckBox::toggled, this,
        [this](bool AOn) { EditObject(tr("italic"), [AOn](TReportObject& AObject) { AObject.Font.Italic = AOn; }); });
    connect(FUnderline, &QCheckBox::toggled, this, [this](bool AOn) {
        EditObject(tr("underline"), [AOn](TReportObject& AObject) { AObject.Font.Underline = AOn; });
    });

    FHorizontal = Named(new QComboBox, QStringLiteral("cbxReportAlign"));
    FHorizontal->addItems({ tr("Left"), tr("Centre"), tr("Right") });
    FVertical = Named(new QComboBox, QStringLiteral("cbxReportVAlign"));
    FVertical->addItems({ tr("Top"), tr("Centre"), tr("Bottom") });
    auto* alignment = new QHBoxLayout;
    alignment->addWidget(FHorizontal);
    alignment->addWidget(FVertical);
    form->addRow(tr("Alignment:"), alignment);
    // Each change of either combo box sends both parts together. An index of -1 is clamped to the
    // first item.
    auto align = [this] {
        EditObject(tr("alignment"),
            [value = HorizontalChoices[std::max(0, FHorizontal->currentIndex())]
                    | VerticalChoices[std::max(0, FVertical->currentIndex())]](
                TReportObject& AObject) { AObject.Alignment = value; });
    };
    connect(FHorizontal, &QComboBox::currentIndexChanged, this, align);
    connect(FVertical, &QComboBox::currentIndexChanged, this, align);

    FWordWrap = Named(new QCheckBox(tr("Word wrap")), QStringLiteral("chkReportWrap"));
    FAutoGrow = Named(new QCheckBox(tr("Stretch to fit the text")), QStringLiteral("chkReportAutoGrow"));
    FHideIfEmpty = Named(new QCheckBox(tr("Hide when empty")), QStringLiteral("chkReportHideIfEmpty"));
    auto* flags = new QVBoxLayout;
    flags->addWidget(FWordWrap);
    flags->addWidget(FAutoGrow);
    flags->addWidget(FHideIfEmpty);
    form->addRow(QString(), flags);
    connect(FWordWrap, &QCheckBox::toggled, this,
        [this](bool AOn) { EditObject(tr("word wrap"), [AOn](TReportObject& AObject) { AObject.WordWrap = AOn; }); });
    connect(FAutoGrow, &QCheckBox::toggled, this,
        [this](bool AOn) { EditObject(tr("stretch"), [AOn](TReportObject& AObject) { AObject.AutoGrow = AOn; }); });
    connect(FHideIfEmpty, &QCheckBox::toggled, this, [this](bool AOn) {
        EditObject(tr("hide when empty"), [AOn](TReportObject& AObject) { AObject.HideIfEmpty = AOn; });
    });

    FNumberFormat = Named(new QLineEdit, QStringLiteral("edtReportNumberFormat"));
    FNumberFormat->setPlaceholderText(QStringLiteral("#,##0.00"));
    FDateFormat = Named(new QLineEdit, QStringLiteral("edtReportDateFormat"));
    FDateFormat->setPlaceholderText(QStringLiteral("dd.MM.yyyy"));
    form->addRow(tr("Number format:"), FNumberFormat);
    form->addRow(tr("Date format:"), FDateFormat);
    // textEdited fires only for user edits, not for the setText calls in Reload.
    connect(FNumberFormat, &QLineEdit::textEdited, this, [this](const QString& AText) {
        EditObject(tr("number format"), [AText](TReportObject& AObject) { AObject.NumberFormat = AText; });
    });
    connect(FDateFormat, &QLineEdit::textEdited, this, [this](const QString& AText) {
        EditObject(tr("date format"), [AText](TReportObject& AObject) { AObject.DateFormat = AText; });
    });
    // These widgets are enabled only for text objects; Reload also hides the row of FText.
    FTextOnly << FFontFamily << FFontSize << FBold << FItalic << FUnderline << FTextColor << FHorizontal << FVertical
              << FWordWrap << FAutoGrow << FHideIfEmpty << FNumberFormat << FDateFormat;

    FPictureField = Named(new QLineEdit, QStringLiteral("edtReportPictureField"));
    form->addRow(tr("Picture field:"), FPictureField);
    connect(FPictureField, &QLineEdit::textEdited, this, [this](const QString& AText) {
        EditObject(tr("picture field"), [AText](TReportObject& AObject) { AObject.PictureField = AText; });
    });
    FFit = Named(new QComboBox, QStringLiteral("cbxReportFit"));
    FFit->addItems({ tr("Keep aspect"), tr("Stretch"), tr("Centre") });
    form->addRow(tr("Fit:"), FFit);
    // The item order is read as the values of TReportPictureFit, here and in Reload.
    connect(FFit, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        EditObject(
            tr("fit"), [AIndex](TReportObject& AObject) { AObject.Fit = TReportPictureFit(std::max(0, AIndex)); });
    });
    auto* loadPicture = Named(new QPushButton(tr("Load...")), QStringLiteral("btnReportLoadPicture"));
    auto* clearPicture = Named(new QPushButton(tr("Clear")), QStringLiteral("btnReportClearPicture"));
    auto* picture = new QHBoxLayout;
    picture->addWidget(loadPicture);
    picture->addWidget(clearPicture);
    auto* pictureRow = new QWidget;
    pictureRow->setLayout(picture);
    picture->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Own picture:"), pictureRow);
    connect(loadPicture, &QPushButton::clicked, this, [this] {
        // An empty name means the dialog was cancelled.
        const QString fileName = QFileDialog::getOpenFileName(
            this, tr("Load Picture"), QString(), tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (!fileName.isEmpty())
            LoadPicture(fileName);
    });
    // Clearing drops the embedded picture bytes; the picture field is left as it is.
    connect(clearPicture, &QPushButton::clicked, this,
        [this] { EditObject(tr("picture"), [](TReportObject& AObject) { AObject.PictureData.clear(); }); });
    // These rows are both disabled and hidden unless the object is a picture.
    FPictureOnly << FPictureField << FFit << pictureRow;

    auto* frame = new QGridLayout;
    const QString sideNames[] = { tr("Left"), tr("Top"), tr("Right"), tr("Bottom") };
    for (int i = 0; i < 4; ++i) {
        FFrameSides[i] = Named(new QCheckBox(sideNames[i]), QStringLiteral("chkReportFrame%1").arg(i));
        // The boxes form two rows: Left and Top in the first, Right and Bottom in the second.
        frame->addWidget(FFrameSides[i], i / 2, i % 2);
        connect(FFrameSides[i], &QCheckBox::toggled, this, [this, side = FrameSides[i]](bool AOn) {
            EditObject(tr("frame"), [side, AOn](TReportObject& AObject) {
                // Only this side's bit is set or cleared, and the other sides keep theirs.
                AObject.Frame = AOn ? (AObject.Frame | side) : (AObject.Frame & ~side);
            });
        });
    }
    form->addRow(tr("Frame:"), frame);
    // Frame lines range from 0 to 20 mm in steps of 0.1.
    FFrameWidth = LengthBox(0, 20, QStringLiteral("edtReportFrameWidth"));
    FFrameWidth->setDecimals(2);
    FFrameWidth->setSingleStep(0.1);
    FFrameColor = ColorButton(
        tr("Colour..."), [](const TReportObject& AObject) { return AObject.FrameColor; },
        [](TReportObject& AObject, const QColor& AColor) { AObject.FrameColor = AColor; });
    auto* line = new QHBoxLayout;
    line->addWidget(FFrameWidth);
    line->addWidget(FFrameColor);
    form->addRow(tr("Line:"), line);
    connect(FFrameWidth, &QDoubleSpinBox::valueChanged, this, [this](double AWidth) {
        EditObject(tr("line width"), [AWidth](TReportObject& AObject) { AObject.FrameWidth = AWidth; });
    });

    FFilled = Named(new QCheckBox(tr("Fill")), QStringLiteral("chkReportFill"));
    FFill = ColorButton(
        tr("Colour..."), [](const TReportObject& AObject) { return AObject.Fill; },
        [](TReportObject& AObject, const QColor& AColor) { AObject.Fill = AColor; });
    auto* fill = new QHBoxLayout;
    fill->addWidget(FFilled);
    fill->addWidget(FFill);
    form->addRow(QString(), fill);
    connect(FFilled, &QCheckBox::toggled, this, [this](bool AOn) {
        // Turning the fill on starts with white. Turning it off stores an invalid colour, which is
        // what Reload reads as no fill.
        EditObject(tr("fill"), [AOn](TReportObject& AObject) { AObject.Fill = AOn ? QColor(Qt::white) : QColor(); });
    });
    // Frame sides and fill are disabled for lines; Reload may also disable the fill colour on its
    // own.
    for (QCheckBox* side : FFrameSides)
        FBoxOnly << side;
    FBoxOnly << FFilled << FFill;
    return page;
}

QWidget* TReportDesignerPropertyPanel::BuildBandPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    FBandHeight = LengthBox(0, 1000, QStringLiteral("edtReportBandHeight"));
    form->addRow(tr("Height:"), FBandHeight);
    connect(FBandHeight, &QDoubleSpinBox::valueChanged, this,
        [this](double AHeight) { EditBand(tr("height"), [AHeight](TReportBand& ABand) { ABand.Height = AHeight; }); });
    FCanBreak = Named(new QCheckBox(tr("May break at the page end")), QStringLiteral("chkReportCanBreak"));
    form->addRow(QString(), FCanBreak);
    connect(FCanBreak, &QCheckBox::toggled, this,
        [this](bool AOn) { EditBand(tr("page break"), [AOn](TReportBand& ABand) { ABand.CanBreak = AOn; }); });
    FCondition = Named(new QLineEdit, QStringLiteral("edtReportCondition"));
    // The placeholder shows the form a group condition takes.
    FCondition->setPlaceholderText(QStringLiteral("[frDBDataset.\"FIELD\"]"));
    form->addRow(tr("Group by:"), FCondition);
    connect(FCondition, &QLineEdit::textEdited, this, [this](const QString& AText) {
        EditBand(tr("group condition"), [AText](TReportBand& ABand) { ABand.Condition = AText; });
    });
    FStartNewPage = Named(new QCheckBox(tr("Each group on a new page")), QStringLiteral("chkReportNewPage"));
    form->addRow(QString(), FStartNewPage);
    connect(FStartNewPage, &QCheckBox::toggled, this,
        [this](bool AOn) { EditBand(tr("new page"), [AOn](TReportBand& ABand) { ABand.StartNewPage = AOn; }); });
    return page;
}

QPushButton* TReportDesignerPropertyPanel::ColorButton(const QString& AText,
    const std::function<QColor(const TReportObject&)>& AGet,
    const std::function<void(TReportObject&, const QColor&)>& ASet)
{
    auto* button = new QPushButton(AText);
    // A stale selection does nothing. A cancelled dialog returns an invalid colour, so no edit is
    // made.
    connect(button, &QPushButton::clicked, this, [this, AGet, ASet] {
        if (!FModel->Contains(FRef))
            return;
        const QColor initial = AGet(FModel->Object(FRef));
        const QColor color = QColorDialog::getColor(
            initial.isValid() ? initial : QColor(Qt::white), this, QString(), QColorDialog::ShowAlphaChannel);
        if (color.isValid())
            EditObject(tr("colour"), [&](TReportObject& AObject) { ASet(AObject, color); });
    });
    return button;
}

// Shows the colour as a 12-pixel swatch on the button; an invalid colour shows as transparent.
void TReportDesignerPropertyPanel::ShowColor(QPushButton* AButton, const QColor& AColor)
{
    QPixmap swatch(12, 12);
    swatch.fill(AColor.isValid() ? AColor : QColor(Qt::transparent));
    AButton->setIcon(QIcon(swatch));
}

// The owner calls this on each change of selection. An object that the model contains is shown
// before the band, and with neither the hint page is shown.
void TReportDesignerPropertyPanel::ShowSelection(const TReportObjectRef& ARef, int ABand)
{
    FRef = ARef;
    FBand = ABand;
    Reload();
}

void TReportDesignerPropertyPanel::Reload()
{
    // Every setter below would otherwise fire its signal and send the loaded value back to the
    // model as a new edit.
    FLoading = true;
    if (FModel->Contains(FRef)) {
        const TReportObject& object = FModel->Object(FRef);
        FPages->setCurrentIndex(1);
        // The object page was built with a QFormLayout, which is what makes this cast hold.
        auto* form = static_cast<QFormLayout*>(FPages->widget(1)->layout());
        const bool text = object.Kind == TReportObjectKind::Text;
        for (QWidget* widget : FTextOnly)
            widget->setEnabled(text);
        form->setRowVisible(FText, text);
        for (QWidget* widget : FPictureOnly) {
            widget->setEnabled(object.Kind == TReportObjectKind::Picture);
            form->setRowVisible(widget, object.Kind == TReportObjectKind::Picture);
        }
        // The fill box is enabled here and is narrowed again at the end of this branch.
        for (QWidget* widget : FBoxOnly)
            widget->setEnabled(object.Kind != TReportObjectKind::Line);
        // The text is set only when it differs. Re-setting it after each typed character would
        // move the cursor back to the start.
        if (FText->toPlainText() != object.Text)
            FText->setPlainText(object.Text);
        FLeft->setValue(object.Rect.left());
        FTop->setValue(object.Rect.top());
        FWidth->setValue(object.Rect.width());
        FHeight->setValue(object.Rect.height());
        FFontFamily->setCurrentFont(QFont(object.Font.Family));
        FFontSize->setValue(object.Font.PointSize);
        FBold->setChecked(object.Font.Bold);
        FItalic->setChecked(object.Font.Italic);
        FUnderline->setChecked(object.Font.Underline);
        ShowColor(FTextColor, object.TextColor);
        FHorizontal->setCurrentIndex(IndexOf(HorizontalChoices, object.Alignment));
        FVertical->setCurrentIndex(IndexOf(VerticalChoices, object.Alignment));
        FWordWrap->setChecked(object.WordWrap);
        FAutoGrow->setChecked(object.AutoGrow);
        FHideIfEmpty->setChecked(object.HideIfEmpty);
        if (FNumberFormat->text() != object.NumberFormat)
            FNumberFormat->setText(object.NumberFormat);
        if (FDateFormat->text() != object.DateFormat)
            FDateFormat->setText(object.DateFormat);
        if (FPictureField->text() != object.PictureField)
            FPictureField->setText(object.PictureField);
        // Uses the enum value as the index of the Fit combo box.
        FFit->setCurrentIndex(int(object.Fit));
        for (int i = 0; i < 4; ++i)
            FFrameSides[i]->setChecked(object.Frame & FrameSides[i]);
        FFrameWidth->setValue(object.FrameWidth);
        ShowColor(FFrameColor, object.FrameColor);
        FFilled->setChecked(object.Fill.isValid());
        ShowColor(FFill, object.Fill);
        // The fill colour can be picked only while the fill is on, and never for lines.
        FFill->setEnabled(object.Kind != TReportObjectKind::Line && object.Fill.isValid());
    } else if (FBand >= 0 && FBand < int(FModel->Template().Bands.size())) {
        const TReportBand& band = FModel->Band(FBand);
        FPages->setCurrentIndex(2);
        FBandHeight->setValue(band.Height);
        FCanBreak->setChecked(band.CanBreak);
        const bool group = band.Kind == TReportBandKind::GroupHeader || band.Kind == TReportBandKind::GroupFooter;
        // Only a group header takes a condition and may start each group on a new page; a group
        // footer shows both boxes disabled.
        FCondition->setEnabled(band.Kind == TReportBandKind::GroupHeader);
        if (FCondition->text() != band.Condition)
            FCondition->setText(band.Condition);
        FStartNewPage->setEnabled(group && band.Kind == TReportBandKind::GroupHeader);
        FStartNewPage->setChecked(band.StartNewPage);
    } else {
        FPages->setCurrentIndex(0);
    }
    FLoading = false;
}

void TReportDesignerPropertyPanel::EditObject(
    const QString& AProperty, const std::function<void(TReportObject&)>& AChange)
{
    // Edits made during Reload, or while the selection no longer exists in the model, are dropped.
    if (FLoading || !FModel->Contains(FRef))
        return;
    TReportObject object = FModel->Object(FRef);
    AChange(object);
    // The whole changed copy is sent along with the property name, and the model uses that name to
    // merge consecutive edits.
    FModel->SetObjectProperties(FRef, object, AProperty);
}

void TReportDesignerPropertyPanel::EditBand(const QString& AProperty, const std::function<void(TReportBand&)>& AChange)
{
    // Does nothing during Reload or when the band index is out of range.
    if (FLoading || FBand < 0 || FBand >= int(FModel->Template().Bands.size()))
        return;
    TReportBand band = FModel->Band(FBand);
    AChange(band);
    FModel->SetBandProperties(FBand, band, AProperty);
}

bool TReportDesignerPropertyPanel::LoadPicture(const QString& AFileName)
{
    // Only a picture that can be shown is embedded; the file's own bytes are kept.
    QFile file(AFileName);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    // Used as the reason when opening or reading failed.
    QString problem = file.errorString();
    if (!data.isEmpty() && QImage::fromData(data).isNull())
        problem = tr("it is not a picture the program can show");
    // Fails, with a warning, when nothing was read or the bytes do not decode as an image. The
    // object is left unchanged then.
    if (data.isEmpty() || QImage::fromData(data).isNull()) {
        TMessageService::Warning(tr("The picture '%1' cannot be loaded: %2.").arg(AFileName, problem), this);
        return false;
    }
    // Stores the bytes as read from the file, not a re-encoded image.
    EditObject(tr("picture"), [&data](TReportObject& AObject) { AObject.PictureData = data; });
    return true;
}
