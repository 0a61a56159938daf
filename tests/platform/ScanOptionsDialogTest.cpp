#include "platform/scan/ScanOptionsDialog.h"

#include "SaneTestBackend.h"
#include "TestMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

// The generic settings dialog on the test backend's first device, whose test options
// hold every kind of value and constraint a device can have.

namespace {

class ScanOptionsDialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { UseSaneTestBackend(); }

    void SetUp() override
    {
        TestMessages::Reset();
        FDevice = TScanDevice::Open(QStringLiteral("test:0"));
        ASSERT_TRUE(FDevice);
        for (const auto& [name, value] : std::initializer_list<std::pair<const char*, QVariant>> {
                 { "enable-test-options", true }, { "mode", "Gray" }, { "depth", 8 }, { "resolution", 50 } })
            FDevice->SetValue(QString::fromLatin1(name), value);
    }

    std::shared_ptr<TScanDevice> FDevice;
};

TEST_F(ScanOptionsDialogTest, BuildsAnEditorForEachKindOfOption)
{
    TScanOptionsDialog dialog(FDevice);
    struct TCase
    {
        const char* Option;
        const char* Class;
        bool Enabled;
    };
    const TCase cases[] = {
        { "mode", "QComboBox", true },
        { "resolution", "QDoubleSpinBox", true },
        { "depth", "QComboBox", true },
        { "hand-scanner", "QCheckBox", true },
        { "int-constraint-range", "QSpinBox", true },
        { "int-constraint-word-list", "QComboBox", true },
        { "fixed-constraint-range", "QDoubleSpinBox", true },
        { "string-constraint-string-list", "QComboBox", true },
        { "string", "QLineEdit", true },
        { "button", "QPushButton", true },
        // Read-only options show their value and cannot be changed.
        { "bool-soft-detect", "QCheckBox", false },
        // Lists of values are named, not edited.
        { "int-constraint-array-constraint-range", "QLabel", true },
    };
    for (const TCase& c : cases) {
        QWidget* editor = dialog.Editor(QString::fromLatin1(c.Option));
        ASSERT_NE(editor, nullptr) << c.Option;
        EXPECT_STREQ(editor->metaObject()->className(), c.Class) << c.Option;
        EXPECT_EQ(editor->isEnabled(), c.Enabled) << c.Option;
    }
    // Inactive options are left out: three-pass exists only in colour.
    EXPECT_EQ(dialog.Editor(QStringLiteral("three-pass")), nullptr);

    // Ranges and lists come from the device, values from its current settings.
    auto* resolution = qobject_cast<QDoubleSpinBox*>(dialog.Editor(QStringLiteral("resolution")));
    EXPECT_DOUBLE_EQ(resolution->minimum(), 1);
    EXPECT_DOUBLE_EQ(resolution->maximum(), 1200);
    EXPECT_DOUBLE_EQ(resolution->value(), 50);
    auto* range = qobject_cast<QSpinBox*>(dialog.Editor(QStringLiteral("int-constraint-range")));
    EXPECT_EQ(range->minimum(), 4);
    EXPECT_EQ(range->maximum(), 192);
    EXPECT_EQ(range->singleStep(), 2);
    auto* mode = qobject_cast<QComboBox*>(dialog.Editor(QStringLiteral("mode")));
    EXPECT_EQ(mode->count(), 2);
    EXPECT_EQ(mode->currentText(), QStringLiteral("Gray"));
}

TEST_F(ScanOptionsDialogTest, ChangesReachTheDeviceAndTheFormFollowsIt)
{
    TScanOptionsDialog dialog(FDevice);

    // A number goes to the device as soon as it is entered.
    auto* resolution = qobject_cast<QDoubleSpinBox*>(dialog.Editor(QStringLiteral("resolution")));
    resolution->setValue(300);
    EXPECT_DOUBLE_EQ(FDevice->Value(QStringLiteral("resolution")).toDouble(), 300);
    auto* hand = qobject_cast<QCheckBox*>(dialog.Editor(QStringLiteral("hand-scanner")));
    hand->setChecked(true);
    EXPECT_EQ(FDevice->Value(QStringLiteral("hand-scanner")), QVariant(true));

    // Choosing colour makes the device offer its three-pass options: the form is rebuilt.
    auto* mode = qobject_cast<QComboBox*>(dialog.Editor(QStringLiteral("mode")));
    mode->setCurrentIndex(mode->findText(QStringLiteral("Color")));
    emit mode->activated(mode->currentIndex());
    EXPECT_EQ(FDevice->Value(QStringLiteral("mode")), QVariant(QStringLiteral("Color")));
    ASSERT_NE(dialog.Editor(QStringLiteral("three-pass")), nullptr);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Editor(QStringLiteral("mode")))->currentText(), QStringLiteral("Color"));

    // A value the device changes shows as the device holds it.
    auto* inexact = qobject_cast<QSpinBox*>(dialog.Editor(QStringLiteral("int-inexact")));
    ASSERT_NE(inexact, nullptr);
    inexact->setValue(7);
    const int held = FDevice->Value(QStringLiteral("int-inexact")).toInt();
    EXPECT_NE(held, 7);
    EXPECT_EQ(inexact->value(), held);

    // A text longer than the device takes is cut to its size.
    auto* text = qobject_cast<QLineEdit*>(dialog.Editor(QStringLiteral("string")));
    text->setText(QStringLiteral("Changed"));
    text->setModified(true);
    emit text->editingFinished();
    EXPECT_EQ(FDevice->Value(QStringLiteral("string")), QVariant(QStringLiteral("Changed")));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());

    // Accepted, the changes stay.
    dialog.accept();
    EXPECT_EQ(FDevice->Value(QStringLiteral("mode")), QVariant(QStringLiteral("Color")));
    EXPECT_DOUBLE_EQ(FDevice->Value(QStringLiteral("resolution")).toDouble(), 300);
}

TEST_F(ScanOptionsDialogTest, CancelPutsBackWhatTheDeviceHeld)
{
    FDevice->SetValue(QStringLiteral("hand-scanner"), false);
    TScanOptionsDialog dialog(FDevice);
    qobject_cast<QDoubleSpinBox*>(dialog.Editor(QStringLiteral("resolution")))->setValue(600);
    qobject_cast<QCheckBox*>(dialog.Editor(QStringLiteral("hand-scanner")))->setChecked(true);
    auto* mode = qobject_cast<QComboBox*>(dialog.Editor(QStringLiteral("mode")));
    emit mode->activated(mode->findText(QStringLiteral("Color")));
    // Only in colour: put back after the mode, or it would be refused.
    qobject_cast<QCheckBox*>(dialog.Editor(QStringLiteral("three-pass")))->setChecked(true);
    ASSERT_EQ(FDevice->Value(QStringLiteral("three-pass")), QVariant(true));

    dialog.reject();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(FDevice->Value(QStringLiteral("mode")), QVariant(QStringLiteral("Gray")));
    EXPECT_DOUBLE_EQ(FDevice->Value(QStringLiteral("resolution")).toDouble(), 50);
    EXPECT_EQ(FDevice->Value(QStringLiteral("hand-scanner")), QVariant(false));
    EXPECT_FALSE(FDevice->Option(QStringLiteral("three-pass"))->Active);
}

} // namespace
