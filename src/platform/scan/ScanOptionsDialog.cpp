/*
 * Builds a settings form for one device from its option descriptors and keeps the device and the
 * form in step. The constructor records the current values of options that can be read and written
 * back, then Build lays out one editor per active named option, grouped under the device's group
 * headings. Each user edit goes straight to the device through Apply or Press; when the device
 * answers that its options changed, Changed rebuilds the whole form, otherwise ShowValue writes
 * the device's value back into the editor with its signals blocked. reject sends the recorded
 * values back before closing.
 */
#include "platform/scan/ScanOptionsDialog.h"

#include "platform/ui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The suffix starts with a space so it can be appended directly to a number, as in "300 dpi";
// units with no case here get no suffix.
QString UnitSuffix(TScanUnit AUnit)
{
    switch (AUnit) {
    case TScanUnit::suPixel:
        return QStringLiteral(" px");
    case TScanUnit::suBit:
        return QStringLiteral(" bit");
    case TScanUnit::suMm:
        return QStringLiteral(" mm");
    case TScanUnit::suDpi:
        return QStringLiteral(" dpi");
    case TScanUnit::suPercent:
        return QStringLiteral(" %");
    case TScanUnit::suMicrosecond:
        return QStringLiteral(" \u00b5s");
    default:
        return {};
    }
}

bool Editable(const TScanOptionDescriptor& AOption)
{
    return AOption.Active && AOption.Settable;
}

// Options with a value of their own that the dialog shows and may put back.
bool HoldsValue(const TScanOptionDescriptor& AOption)
{
    // Array options are left out except strings, whose Count is their buffer size rather than a
    // number of values (NewEditor uses Count - 1 as the longest text). An int option with Count 3
    // fails here and is shown only as a "(3 values)" label.
    return AOption.Type != TScanValueType::svtGroup && AOption.Type != TScanValueType::svtButton
        && !AOption.Name.isEmpty() && (AOption.Count == 1 || AOption.Type == TScanValueType::svtString);
}

QString NumberText(double AValue, TScanValueType AType)
{
    // Fixed values keep up to six significant digits, so 0.5 stays "0.5"; any other type is cut to
    // a whole number, so 300.0 becomes "300".
    return AType == TScanValueType::svtFixed ? QString::number(AValue, 'g', 6) : QString::number(qint64(AValue));
}

} // namespace

TScanOptionsDialog::TScanOptionsDialog(std::shared_ptr<TScanDevice> ADevice, QWidget* AParent)
    : QDialog(AParent)
    , FDevice(std::move(ADevice))
{
    setObjectName(QStringLiteral("TScanOptionsDialog"));
    setWindowTitle(QStringLiteral("Device Settings"));
    FScroll = new QScrollArea(this);
    FScroll->setObjectName(QStringLiteral("scrOptions"));
    FScroll->setWidgetResizable(true);
    FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FButtons->setObjectName(QStringLiteral("btnsOptions"));
    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel goes through the overridden reject, so closing this way restores the recorded values.
    connect(FButtons, &QDialogButtonBox::rejected, this, &TScanOptionsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FScroll, 1);
    layout->addWidget(FButtons);
    resize(460, 560);

    // With no device the title stays plain, nothing is recorded and Build shows the empty-settings
    // message.
    if (FDevice) {
        setWindowTitle(QStringLiteral("Device Settings - %1").arg(FDevice->Name()));
        for (const TScanOptionDescriptor& option : FDevice->Options()) {
            // Only options that are active, settable and readable now are recorded, since reject
            // must both read and write each one.
            if (!HoldsValue(option) || !Editable(option) || !option.Readable)
                continue;
            try {
                FInitial.append({ option.Name, FDevice->Value(option.Name) });
            } catch (const EScanError&) {
                // An option that cannot be read now cannot be put back either.
            }
        }
    }
    // Runs after FInitial is filled; the form reads the device again for each editor.
    Build();
}

void TScanOptionsDialog::SetAcceptText(const QString& AText)
{
    FButtons->button(QDialogButtonBox::Ok)->setText(AText);
}

QWidget* TScanOptionsDialog::Editor(const QString& AOptionName) const
{
    // Editors are named after their options and looked up in the current form only, so after a
    // rebuild this finds the new editor and not one in the form waiting for deletion.
    return FScroll->widget() != nullptr ? FScroll->widget()->findChild<QWidget*>(AOptionName) : nullptr;
}

void TScanOptionsDialog::Build()
{
    // The old form may be the sender of the change that asks for this; it goes later.
    if (QWidget* old = FScroll->takeWidget())
        old->deleteLater();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("panOptions"));
    auto* layout = new QVBoxLayout(content);
    QGroupBox* group = nullptr;
    QFormLayout* form = nullptr;
    const QList<TScanOptionDescriptor> options = FDevice ? FDevice->Options() : QList<TScanOptionDescriptor>();
    for (const TScanOptionDescriptor& option : options) {
        // A group entry ends the current section; an untitled group only resets it, so the next
        // option opens a box without a title.
        if (option.Type == TScanValueType::svtGroup) {
            group = nullptr;
            form = nullptr;
            if (!option.Title.isEmpty()) {
                group = new QGroupBox(option.Title, content);
                form = new QFormLayout(group);
                layout->addWidget(group);
            }
            continue;
        }
        // Inactive options get no editor, so Editor returns null for them.
        if (!option.Active || option.Name.isEmpty())
            continue;
        // Options that come before any heading, or after an untitled one, share a box without a
        // title.
        if (form == nullptr) {
            group = new QGroupBox(content);
            form = new QFormLayout(group);
            layout->addWidget(group);
        }
        QWidget* editor = NewEditor(option, group);
        editor->setObjectName(option.Name);
        editor->setToolTip(option.Description);
        editor->setEnabled(option.Settable);
        // Check boxes and buttons carry the title themselves, so they take a whole row with no
        // label.
        if (option.Type == TScanValueType::svtBool || option.Type == TScanValueType::svtButton)
            form->addRow(editor);
        else
            form->addRow(option.Title + QStringLiteral(":"), editor);
    }
    // The message appears only when the device lists no options at all; a device whose options are
    // all inactive shows an empty form.
    if (options.isEmpty())
        layout->addWidget(new QLabel(QStringLiteral("The device has no settings."), content));
    layout->addStretch(1);
    FScroll->setWidget(content);
}

QWidget* TScanOptionsDialog::NewEditor(const TScanOptionDescriptor& AOption, QWidget* AParent)
{
    const QString name = AOption.Name;
    QVariant value;
    // When the value cannot be read it stays invalid and each editor shows its default: unchecked,
    // no list entry, empty text or zero clamped to the range.
    if (HoldsValue(AOption) && AOption.Readable) {
        try {
            value = FDevice->Value(name);
        } catch (const EScanError&) {
            // Shown empty: the device could not say.
        }
    }

    // A button has no value; clicking it sends an empty one through Press.
    if (AOption.Type == TScanValueType::svtButton) {
        auto* button = new QPushButton(AOption.Title, AParent);
        connect(button, &QPushButton::clicked, this, [this, name] { Press(name); });
        return button;
    }
    // Array options are shown read-only, with their count, e.g. "(256 values)".
    if (!HoldsValue(AOption)) {
        auto* label = new QLabel(QStringLiteral("(%1 values)").arg(AOption.Count), AParent);
        return label;
    }
    if (AOption.Type == TScanValueType::svtBool) {
        auto* box = new QCheckBox(AOption.Title, AParent);
        box->setChecked(value.toBool());
        connect(box, &QCheckBox::toggled, this, [this, name](bool AOn) { Apply(name, AOn); });
        return box;
    }
    // Each entry stores the value itself as its data, so findData matches the device's value; when
    // nothing matches the index is -1 and the box shows no entry.
    if (AOption.Constraint == TScanConstraint::scStringList || AOption.Constraint == TScanConstraint::scWordList) {
        auto* box = new QComboBox(AParent);
        if (AOption.Constraint == TScanConstraint::scStringList) {
            for (const QString& text : AOption.Strings)
                box->addItem(text, text);
        } else {
            for (double word : AOption.Words)
                box->addItem(NumberText(word, AOption.Type) + UnitSuffix(AOption.Unit), word);
        }
        box->setCurrentIndex(box->findData(value));
        // activated fires only on a user's choice, so setting the index here or in ShowValue sends
        // nothing to the device.
        connect(
            box, &QComboBox::activated, this, [this, name, box](int AIndex) { Apply(name, box->itemData(AIndex)); });
        return box;
    }
    if (AOption.Type == TScanValueType::svtString) {
        auto* edit = new QLineEdit(value.toString(), AParent);
        // Count includes the terminating byte: a Count of 32 allows 31 characters.
        if (AOption.Count > 1)
            edit->setMaxLength(AOption.Count - 1);
        // editingFinished also fires when focus merely leaves; the modified flag makes only typed
        // text go to the device, and resetting it stops the next focus change from sending it
        // again.
        connect(edit, &QLineEdit::editingFinished, this, [this, name, edit] {
            if (edit->isModified())
                Apply(name, edit->text());
            edit->setModified(false);
        });
        return edit;
    }
    const bool ranged = AOption.Constraint == TScanConstraint::scRange;
    if (AOption.Type == TScanValueType::svtInt) {
        auto* spin = new QSpinBox(AParent);
        spin->setRange(ranged ? int(AOption.Min) : std::numeric_limits<int>::min(),
            ranged ? int(AOption.Max) : std::numeric_limits<int>::max());
        // A quantum below 1 (including 0) gives a step of 1.
        spin->setSingleStep(ranged && AOption.Quant >= 1 ? int(AOption.Quant) : 1);
        spin->setSuffix(UnitSuffix(AOption.Unit));
        // Without this each keystroke would emit valueChanged and go to the device; now the value
        // goes when typing ends.
        spin->setKeyboardTracking(false);
        // The value is set before the connection is made, so showing it does not send it back to
        // the device.
        spin->setValue(value.toInt());
        connect(spin, &QSpinBox::valueChanged, this, [this, name](int AValue) { Apply(name, AValue); });
        return spin;
    }
    // Fixed-point options and any others left over. A range of 0..100 with quantum 0.5 gets two
    // decimals and a step of 0.5; without a range the box allows -32768..32767.
    auto* spin = new QDoubleSpinBox(AParent);
    spin->setDecimals(ranged && AOption.Quant >= 1 ? 0 : 2);
    spin->setRange(ranged ? AOption.Min : -32768.0, ranged ? AOption.Max : 32767.0);
    spin->setSingleStep(ranged && AOption.Quant > 0 ? AOption.Quant : 1.0);
    spin->setSuffix(UnitSuffix(AOption.Unit));
    spin->setKeyboardTracking(false);
    spin->setValue(value.toDouble());
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, name](double AValue) { Apply(name, AValue); });
    return spin;
}

// When Changed has rebuilt the form, the new editors already show fresh values; otherwise the
// value is read back so the editor shows what the device holds rather than what was sent.
void TScanOptionsDialog::Apply(const QString& AName, const QVariant& AValue)
{
    try {
        Changed(FDevice->SetValue(AName, AValue));
        if (!FRebuildPending) {
            const std::optional<TScanOptionDescriptor> option = FDevice->Option(AName);
            if (option)
                ShowValue(*option, FDevice->Value(AName));
        }
    } catch (const EScanError& e) {
        // After the message the whole form is rebuilt from the device, undoing the refused edit in
        // the editor.
        TMessageService::Error(e.Message(), this);
        // The form shows again what the device holds.
        Build();
    }
    // Cleared after every change, so the next Apply shows its value again unless its own set asks
    // for a rebuild.
    FRebuildPending = false;
}

void TScanOptionsDialog::Press(const QString& AName)
{
    try {
        Changed(FDevice->SetValue(AName, {}));
    } catch (const EScanError& e) {
        TMessageService::Error(e.Message(), this);
    }
    FRebuildPending = false;
}

void TScanOptionsDialog::Changed(const TScanSetResult& AResult)
{
    if (AResult.ReloadOptions) {
        // Set before Build so that Apply, which called here, skips showing a value in the form
        // just replaced.
        FRebuildPending = true;
        Build();
    }
}

void TScanOptionsDialog::ShowValue(const TScanOptionDescriptor& AOption, const QVariant& AValue)
{
    QWidget* editor = Editor(AOption.Name);
    if (editor == nullptr)
        return;
    // Blocking the editor's signals keeps the value written here from reaching Apply and going
    // back to the device.
    const QSignalBlocker blocker(editor);
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        box->setChecked(AValue.toBool());
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentIndex(combo->findData(AValue));
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(AValue.toString());
    else if (auto* spin = qobject_cast<QSpinBox*>(editor))
        spin->setValue(AValue.toInt());
    else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(editor))
        doubleSpin->setValue(AValue.toDouble());
}

void TScanOptionsDialog::reject()
{
    // Put back in the device's own order: an option that decides what another allows
    // comes before it. A second round reaches options that the first one switched back
    // on. What the device refuses stays as it is.
    for (int round = 0; round < 2; ++round) {
        for (const auto& initial : FInitial) {
            try {
                // Only values that differ from the recorded ones are sent; an option that cannot
                // be read or set in a round is skipped.
                if (FDevice->Value(initial.first) != initial.second)
                    FDevice->SetValue(initial.first, initial.second);
            } catch (const EScanError&) { }
        }
    }
    QDialog::reject();
}
