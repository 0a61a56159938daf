/*
 * Builds the Multi Edit dialog: a ribbon with Save, Cancel and Clear All over two scrolling tabs
 * laid out from MultiEditFields() and MultiEditFlags(), plus two image-removal boxes. Each field
 * gets a tick box and an editor, stored as a TEntry in FEntries, and handlers look entries up
 * again by field number. Typing non-blank text ticks the field's box and unticking clears its
 * editor; FPairing stops these two handlers from feeding each other. Lookup lists are opened on
 * the first key or mouse press on their combo. Choice gathers the ticked fields with values parsed
 * by kind, the ticked flags and the image options.
 */
#include "collection/FormVeloraCollectionMultiEdit.h"

#include "browse/CollectionFields.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/ui/ComboDropDown.h"
#include "platform/ui/LookupComboModel.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Amounts are typed with the user's decimal point and read back as numbers, never kept
// as text in the user's format.
QVariant ParseMoney(const QString& AText)
{
    // Blank input gives a null QVariant, meaning no value, rather than zero.
    QString bare = AText.trimmed();
    if (bare.isEmpty())
        return QVariant();
    // With a comma decimal point, "12,50" becomes "12.50" here. The money validator allows no
    // group separators, so only the point needs mapping.
    bare.replace(QLocale().decimalPoint(), QStringLiteral("."));
    bool ok = false;
    // The C locale always reads "." as the point, so "12.50" gives 12.5 whatever the user's
    // locale; text it cannot read gives a null QVariant.
    const double value = QLocale::c().toDouble(bare, &ok);
    return ok ? QVariant(value) : QVariant();
}

QVariant ParseInteger(const QString& AText)
{
    bool ok = false;
    // The integer validator still accepts a lone "-" while typing; it fails here and gives a null
    // QVariant, as does blank text. "-12" gives -12.
    const qlonglong value = AText.trimmed().toLongLong(&ok);
    return ok ? QVariant(value) : QVariant();
}

} // namespace

TfrmVeloraCollectionMultiEdit::TfrmVeloraCollectionMultiEdit(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraCollectionMultiEdit"));
    setWindowTitle(QStringLiteral("Multi Edit"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(652, 696);
    // Read before the pages are built, because CreatePage uses it for the labels beside money
    // fields.
    FCurrency = Settings ? Settings->Currency : QString();

    acnSaveClose = NewNamedAction(this, QStringLiteral("acnSaveClose"), QStringLiteral("Save and Close"));
    acnCancelClose = NewNamedAction(this, QStringLiteral("acnCancelClose"), QStringLiteral("Cancel and Close"));
    acnClearAll = NewNamedAction(this, QStringLiteral("acnClearAll"), QStringLiteral("Clear All"));
    // Save and Cancel only close the dialog; the values are read afterwards through Choice.
    connect(acnSaveClose, &QAction::triggered, this, &QDialog::accept);
    connect(acnCancelClose, &QAction::triggered, this, &QDialog::reject);
    connect(acnClearAll, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollectionMultiEdit::acnClearAllExecute));

    dxRibbon = NewNamed<TRibbon>(QStringLiteral("dxRibbon"), this);
    TRibbonGroup* group = dxRibbon->AddTab(QStringLiteral("tabEdit"), QStringLiteral("Edit"))
                              ->AddGroup(QStringLiteral("Action"), QStringLiteral("grpAction"));
    for (QAction* action : { acnSaveClose, acnCancelClose, acnClearAll })
        group->AddLargeButton(action);
    // Without settings the ribbon keeps its default scheme and style.
    if (Settings) {
        dxRibbon->SetColorScheme(Settings->ColorSchemeName);
        dxRibbon->SetRibbonStyle(Settings->RibbonStyleName);
    }

    PC1 = NewNamed<QTabWidget>(QStringLiteral("PC1"), this);
    // The pages scroll: the form is taller than the dialog on small screens.
    for (const auto& [pageIndex, caption] :
        { std::pair { 0, QStringLiteral("General") }, std::pair { 1, QStringLiteral("Personal / Images") } }) {
        auto* scroll = new QScrollArea(PC1);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Page 0 is built before page 1, and FEntries grows across both calls.
        scroll->setWidget(CreatePage(pageIndex));
        PC1->addTab(scroll, caption);
    }
    PC1->setCurrentIndex(0);
    stbMain = NewNamed<QStatusBar>(QStringLiteral("stbMain"), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dxRibbon);
    layout->addWidget(PC1, 1);
    layout->addWidget(stbMain);
}

QWidget* TfrmVeloraCollectionMultiEdit::CreatePage(int APage)
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    // One group box per distinct section caption, created on first use and added to the column in
    // that order.
    QMap<QString, QGridLayout*> sections;
    const auto section = [&](const QString& ACaption) {
        // QMap::value returns nullptr for an unknown caption, which falls through to creating the
        // box.
        if (QGridLayout* grid = sections.value(ACaption))
            return grid;
        auto* box = new QGroupBox(ACaption, page);
        auto* grid = new QGridLayout(box);
        // Column 0 holds the tick box and column 1 the editor, which takes the spare width.
        grid->setColumnStretch(1, 1);
        column->addWidget(box);
        sections.insert(ACaption, grid);
        return grid;
    };

    for (const TMultiEditField& field : MultiEditFields()) {
        if (field.Page != APage)
            continue;
        QGridLayout* grid = section(field.Section);
        const int row = grid->rowCount();
        // Tick boxes are named chkTick<Number> and editors dbeEdit<Number>, so a field's widgets
        // share its number.
        auto* tick = NewNamed<QCheckBox>(QStringLiteral("chkTick%1").arg(field.Number), field.Label, page);
        TLookupComboModel* model = nullptr;
        QWidget* editor = CreateEditor(field, page, model);
        grid->addWidget(tick, row, 0);
        grid->addWidget(editor, row, 1);
        if (field.Kind == mkMoney && !FCurrency.isEmpty()) {
            auto* currency = new QLabel(FCurrency, page);
            currency->setTextFormat(Qt::PlainText); // the user's own currency text
            grid->addWidget(currency, row, 2);
        }
        FEntries.push_back({ &field, tick, editor, model });
    }
    // Entries are found again by number: the vector grows while the pages are made.
    for (const TEntry& entry : FEntries) {
        // Only this page's entries are connected, so page 0's entries are not connected again when
        // page 1 is built. The lambdas capture the number, not the entry's address.
        if (entry.Field->Page != APage)
            continue;
        const int number = entry.Field->Number;
        connect(entry.Tick, &QCheckBox::toggled, this, Guarded([this, number](bool AChecked) {
            if (const TEntry* e = Entry(number))
                TickToggled(*e, AChecked);
        }));
        const auto changed = Guarded([this, number] {
            if (const TEntry* e = Entry(number))
                EditorChanged(*e);
        });
        // Each editor kind reports changes through its own signal; an editable combo reports typed
        // text through currentTextChanged too.
        if (auto* edit = qobject_cast<QLineEdit*>(entry.Editor))
            connect(edit, &QLineEdit::textChanged, this, changed);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(entry.Editor))
            connect(memo, &QPlainTextEdit::textChanged, this, changed);
        else if (auto* date = qobject_cast<TNullableDateEdit*>(entry.Editor))
            connect(date, &TNullableDateEdit::DateChanged, this, changed);
        else if (auto* combo = qobject_cast<QComboBox*>(entry.Editor))
            connect(combo, &QComboBox::currentTextChanged, this, changed);
    }

    // The flag boxes go only on page 0; page 1 gets the image section instead.
    if (APage == 0) {
        // The flag boxes of a pair sit side by side, the "no" box second.
        for (int flag = 0; flag < MultiEditFlags().size(); ++flag) {
            const TMultiEditFlag& definition = MultiEditFlags().at(flag);
            QGridLayout* grid
                = section(definition.Column == QLatin1String("WATERMARKED") ? QStringLiteral("Size / Shape:")
                                                                            : QStringLiteral("Condition:"));
            // Flag 0 opens a new row in column 0, flag 1 joins that same row in column 1, and flag
            // 2 opens the next row. The two flags of a pair are expected to share a section.
            const int row = flag % 2 == 0 ? grid->rowCount() : grid->rowCount() - 1;
            auto* box = NewNamed<QCheckBox>(definition.Name, definition.Caption, page);
            grid->addWidget(box, row, flag % 2 == 0 ? 0 : 1);
            // FFlagBoxes keeps the index order of MultiEditFlags(); Choice passes that index to
            // TickFlag.
            FFlagBoxes << box;
        }
    } else {
        QGridLayout* grid = section(QStringLiteral("Images:"));
        chkRemovePrimaryImages = NewNamed<QCheckBox>(
            QStringLiteral("chkRemovePrimaryImages"), QStringLiteral("Remove Primari Images"), page);
        chkRemoveAdditionalImages = NewNamed<QCheckBox>(
            QStringLiteral("chkRemoveAdditionalImages"), QStringLiteral("Remove Additional Images"), page);
        grid->addWidget(chkRemovePrimaryImages, 0, 0);
        grid->addWidget(chkRemoveAdditionalImages, 1, 0);
    }
    // The stretch keeps the group boxes packed at the top of a tall page.
    column->addStretch(1);
    return page;
}

QWidget* TfrmVeloraCollectionMultiEdit::CreateEditor(
    const TMultiEditField& AField, QWidget* AParent, TLookupComboModel*& AModel)
{
    const QString name = QStringLiteral("dbeEdit%1").arg(AField.Number);
    switch (AField.Kind) {
    case mkText: {
        auto* edit = NewNamed<QLineEdit>(name, AParent);
        edit->setMaxLength(AField.MaxLength);
        return edit;
    }
    case mkMemo: {
        auto* memo = NewNamed<QPlainTextEdit>(name, AParent);
        memo->setFixedHeight(60);
        const int maxLength = AField.MaxLength;
        // QPlainTextEdit has no length limit, so the text is cut after each change. With a limit
        // of 10, pasting 15 characters keeps the first 10. The blocker stops the cut from
        // re-entering this lambda or the change handler, and the cursor goes back to the end.
        connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxLength] {
            if (memo->toPlainText().size() > maxLength) {
                const QSignalBlocker block(memo);
                memo->setPlainText(memo->toPlainText().left(maxLength));
                memo->moveCursor(QTextCursor::End);
            }
        });
        return memo;
    }
    case mkInteger: {
        auto* edit = NewNamed<QLineEdit>(name, AParent);
        // The regex must match the whole text. With MaxLength 4, "-1234" is accepted and "12345"
        // refused.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?\\d{0,%1}").arg(AField.MaxLength)), edit));
        return edit;
    }
    case mkYear: {
        auto* edit = NewNamed<QLineEdit>(name, AParent);
        SetYearInput(edit);
        return edit;
    }
    case mkMoney: {
        auto* edit = NewNamed<QLineEdit>(name, AParent);
        // Escaped because "." is a regex metacharacter.
        const QString point = QRegularExpression::escape(QLocale().decimalPoint());
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?\\d{0,15}(%1\\d{0,2})?").arg(point)), edit));
        return edit;
    }
    case mkDate:
        return NewNamed<TNullableDateEdit>(name, AParent);
    case mkFixedList:
    case mkLimitedList: {
        auto* combo = NewNamed<QComboBox>(name, AParent);
        combo->addItems(AField.Items);
        // No item starts selected, so the field stays blank until the user picks one.
        combo->setCurrentIndex(-1);
        return combo;
    }
    case mkCountry:
    case mkLookup:
    case mkFixedLookup: {
        auto* combo = NewNamed<QComboBox>(name, AParent);
        SetDropDownRows(combo, 15);
        // A long value in the list (a country of 150 letters) must not widen the dialog.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
        // A negative List or a missing data module leaves the model without a dataset.
        TDataSet* list
            = DMVeloraList && AField.List >= 0 ? DMVeloraList->List(TDMVeloraList::TLookupList(AField.List)) : nullptr;
        const bool country = AField.Kind == mkCountry;
        // A country combo binds the ID and shows the NAME; the other lookups bind and show the
        // same column.
        AModel = new TLookupComboModel(list, country ? QStringLiteral("ID") : AField.Column,
            country ? QStringLiteral("NAME") : AField.Column, combo);
        // Only mkLookup accepts typed text, capped at MaxLength. Its line edit takes the keys, so
        // it gets the event filter too.
        if (AField.Kind == mkLookup) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->lineEdit()->setMaxLength(AField.MaxLength);
            combo->lineEdit()->installEventFilter(this);
        }
        AModel->AttachComboBox(combo);
        combo->setCurrentIndex(-1);
        combo->installEventFilter(this);
        return combo;
    }
    }
    // A kind no case handles gets no editor (nullptr).
    return nullptr;
}

bool TfrmVeloraCollectionMultiEdit::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::MouseButtonPress) {
        // A closed list opens when the user first reaches for its box.
        for (const TEntry& entry : FEntries) {
            auto* combo = qobject_cast<QComboBox*>(entry.Editor);
            // A press may land on the combo or on its line edit; both belong to the same entry.
            if (!combo || !entry.Model || (AWatched != combo && AWatched != combo->lineEdit()))
                continue;
            const int list = entry.Field->List;
            // The list is opened only if it is not active yet. A failure is shown as an error
            // message, and the press still goes on to the combo.
            if (DMVeloraList && list >= 0 && !DMVeloraList->List(TDMVeloraList::TLookupList(list))->Active()) {
                try {
                    DMVeloraList->SetDataSet(TDMVeloraList::TLookupList(list), true);
                } catch (const std::exception& e) {
                    TMessageService::Error(QString::fromUtf8(e.what()), this);
                }
            }
            // Only one entry can own the watched widget, so the search stops at the first match.
            break;
        }
    }
    // Events are never swallowed here; the combo handles the press as usual.
    return QDialog::eventFilter(AWatched, AEvent);
}

const TfrmVeloraCollectionMultiEdit::TEntry* TfrmVeloraCollectionMultiEdit::Entry(int ANumber) const
{
    // A linear search that returns the first entry with the number, or nullptr if none has it.
    for (const TEntry& entry : FEntries)
        if (entry.Field->Number == ANumber)
            return &entry;
    return nullptr;
}

QCheckBox* TfrmVeloraCollectionMultiEdit::TickBox(int ANumber) const
{
    const TEntry* entry = Entry(ANumber);
    return entry ? entry->Tick : nullptr;
}

QWidget* TfrmVeloraCollectionMultiEdit::Editor(int ANumber) const
{
    const TEntry* entry = Entry(ANumber);
    return entry ? entry->Editor : nullptr;
}

QString TfrmVeloraCollectionMultiEdit::GetFieldName(int ANumber) const
{
    const TEntry* entry = Entry(ANumber);
    return entry ? entry->Field->Column : QString();
}

QString TfrmVeloraCollectionMultiEdit::EditorText(const TEntry& AEntry) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(AEntry.Editor))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(AEntry.Editor))
        return memo->toPlainText();
    // A null date reads as empty text, so EditorChanged unticks its box.
    if (auto* date = qobject_cast<TNullableDateEdit*>(AEntry.Editor))
        return date->IsNull() ? QString() : date->text();
    if (auto* combo = qobject_cast<QComboBox*>(AEntry.Editor))
        return combo->currentText();
    return QString();
}

QVariant TfrmVeloraCollectionMultiEdit::GetEditValue(int ANumber) const
{
    const TEntry* entry = Entry(ANumber);
    if (!entry)
        return QVariant();
    const QString text = EditorText(*entry);
    switch (entry->Field->Kind) {
    case mkInteger:
    case mkYear:
        return ParseInteger(text);
    case mkMoney:
        return ParseMoney(text);
    case mkDate: {
        // CreateEditor gives every mkDate field a TNullableDateEdit, which makes this cast hold.
        const QDate date = static_cast<TNullableDateEdit*>(entry->Editor)->Date();
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case mkCountry:
        // For a country the value is the bound ID from the model, not the shown name; a blank box
        // gives a null QVariant.
        if (text.trimmed().isEmpty() || !entry->Model)
            return QVariant();
        return entry->Model->BoundValue();
    default:
        // Plain text, lists and lookups return their text; an empty editor gives a null QVariant.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
}

TMultiEditChoice TfrmVeloraCollectionMultiEdit::Choice() const
{
    TMultiEditChoice choice;
    // Page 0 fields come first, then the flags, then page 1 fields, so the choice records them in
    // that order.
    for (int page = 0; page < 2; ++page) {
        for (const TEntry& entry : FEntries)
            if (entry.Field->Page == page && entry.Tick->isChecked())
                choice.TickField(entry.Field->Number, GetEditValue(entry.Field->Number));
        if (page == 0)
            for (int flag = 0; flag < FFlagBoxes.size(); ++flag)
                if (FFlagBoxes.at(flag)->isChecked())
                    choice.TickFlag(flag);
    }
    choice.RemoveMainPicture = chkRemovePrimaryImages->isChecked();
    choice.RemoveAdditionalPictures = chkRemoveAdditionalImages->isChecked();
    return choice;
}

void TfrmVeloraCollectionMultiEdit::EditorChanged(const TEntry& AEntry)
{
    // setChecked below fires TickToggled, which returns at once because FPairing is set.
    if (FPairing)
        return;
    FPairing = true;
    // Spaces-only text counts as empty: typing "  " leaves the box unticked.
    AEntry.Tick->setChecked(!EditorText(AEntry).trimmed().isEmpty());
    FPairing = false;
}

void TfrmVeloraCollectionMultiEdit::TickToggled(const TEntry& AEntry, bool AChecked)
{
    // Ticking by hand does nothing. Unticking clears the editor, and the change signal this fires
    // is ignored by EditorChanged because of FPairing.
    if (FPairing || AChecked)
        return;
    FPairing = true;
    ClearEditor(AEntry);
    FPairing = false;
}

void TfrmVeloraCollectionMultiEdit::ClearEditor(const TEntry& AEntry)
{
    if (auto* edit = qobject_cast<QLineEdit*>(AEntry.Editor))
        edit->clear();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(AEntry.Editor))
        memo->clear();
    else if (auto* date = qobject_cast<TNullableDateEdit*>(AEntry.Editor))
        date->Clear();
    else if (auto* combo = qobject_cast<QComboBox*>(AEntry.Editor)) {
        // Index -1 removes the selection; an editable combo also needs its typed text cleared, and
        // the model's bound value is reset so a country reads as none.
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->clearEditText();
        if (AEntry.Model)
            AEntry.Model->SetBoundValue(QVariant());
    }
}

void TfrmVeloraCollectionMultiEdit::SetEditText(int ANumber, const QString& AText)
{
    const TEntry* entry = Entry(ANumber);
    if (!entry)
        return;
    // This runs outside FPairing, so setting non-blank text also ticks the field's box through
    // EditorChanged.
    if (auto* edit = qobject_cast<QLineEdit*>(entry->Editor))
        edit->setText(AText);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(entry->Editor))
        memo->setPlainText(AText);
    else if (auto* date = qobject_cast<TNullableDateEdit*>(entry->Editor))
        AText.isEmpty() ? date->Clear() : date->SetDate(QDate::fromString(AText, Qt::ISODate));
    else if (auto* combo = qobject_cast<QComboBox*>(entry->Editor)) {
        if (combo->isEditable()) {
            combo->setEditText(AText);
        } else {
            // findText gives -1 for a value not in the list, which leaves the combo with no
            // selection.
            combo->setCurrentIndex(combo->findText(AText));
        }
    }
}

void TfrmVeloraCollectionMultiEdit::acnClearAllExecute()
{
    for (const TEntry& entry : FEntries) {
        // Clearing already unticks through EditorChanged; the explicit untick also covers editors
        // that were empty but ticked.
        ClearEditor(entry);
        entry.Tick->setChecked(false);
    }
    for (QCheckBox* box : FFlagBoxes)
        box->setChecked(false);
    chkRemovePrimaryImages->setChecked(false);
    chkRemoveAdditionalImages->setChecked(false);
}
