/*
 * Builds the export dialog's widgets, then Setup fills in the caption, the page span and a default
 * file name before the dialog is shown, and FileName and Pages read the choice back after it
 * closes. Two spin-box handlers keep the first page no later than the last, and UpdateControls
 * keeps OK disabled while the trimmed file name is empty.
 */
#include "output/FormVeloraMainReportExport.h"

#include "framework/TesExceptionGuard.h"
#include "framework/TesFolders.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmVeloraMainReportExport::TfrmVeloraMainReportExport(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraMainReportExport"));
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMinimumWidth(360);
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    rbAllPages = new QRadioButton(QStringLiteral("All pages"), this);
    rbAllPages->setObjectName(QStringLiteral("rbAllPages"));
    rbAllPages->setChecked(true);
    rbPageRange = new QRadioButton(QStringLiteral("Pages from"), this);
    rbPageRange->setObjectName(QStringLiteral("rbPageRange"));
    edtFirstPage = new QSpinBox(this);
    edtFirstPage->setObjectName(QStringLiteral("edtFirstPage"));
    edtLastPage = new QSpinBox(this);
    edtLastPage->setObjectName(QStringLiteral("edtLastPage"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("File:"), this));
    fileRow->addWidget(edtFileName, 1);
    fileRow->addWidget(btnBrowse);
    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(rbPageRange);
    pagesRow->addWidget(edtFirstPage);
    pagesRow->addWidget(new QLabel(QStringLiteral("to"), this));
    pagesRow->addWidget(edtLastPage);
    pagesRow->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(rbAllPages);
    layout->addLayout(pagesRow);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmVeloraMainReportExport::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmVeloraMainReportExport::reject);
    connect(btnBrowse, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraMainReportExport::btnBrowseClick));
    connect(rbPageRange, &QRadioButton::toggled, this, Guarded(this, &TfrmVeloraMainReportExport::UpdateControls));
    connect(edtFileName, &QLineEdit::textChanged, this, Guarded(this, &TfrmVeloraMainReportExport::UpdateControls));
    // Moving the first page past the last drags the last along. For example, 1–3 with the first
    // set to 5 becomes 5–5. The last box's handler then sees 5 not below 5 and stops, so the two
    // handlers do not loop.
    connect(edtFirstPage, &QSpinBox::valueChanged, this, Guarded([this](int AValue) {
        if (edtLastPage->value() < AValue)
            edtLastPage->setValue(AValue);
    }));
    // Lowering the last page below the first pulls the first down with it. For example, 4–9 with
    // the last set to 2 becomes 2–2.
    connect(edtLastPage, &QSpinBox::valueChanged, this, Guarded([this](int AValue) {
        if (edtFirstPage->value() > AValue)
            edtFirstPage->setValue(AValue);
    }));
}

void TfrmVeloraMainReportExport::Setup(
    const QString& ACaption, TReportExportFormat AFormat, const QString& AReportName, int APageCount)
{
    FFormat = AFormat;
    QString caption = ACaption;
    // Every "..." is removed from the caption, so a menu text ending in an ellipsis makes a plain
    // window title.
    caption.remove(QStringLiteral("..."));
    setWindowTitle(caption);
    // A count of 0 or less still gives the valid span 1–1 instead of an empty spin-box range.
    const int pages = qMax(1, APageCount);
    // The ranges are set before the values so that setValue is not clamped to an older range. For
    // 12 pages, the boxes read 1 to 12.
    edtFirstPage->setRange(1, pages);
    edtLastPage->setRange(1, pages);
    edtFirstPage->setValue(1);
    edtLastPage->setValue(pages);
    const QString folder = GetMyDocumentsFolder();
    // An empty report name falls back to "Report". The extension comes from the export format.
    const QString name = (AReportName.isEmpty() ? QStringLiteral("Report") : AReportName) + QLatin1Char('.')
        + ReportExportExtension(AFormat);
    // Without a documents folder, the bare file name is offered.
    edtFileName->setText(folder.isEmpty() ? name : QDir(folder).filePath(name));
    // This enables OK for the non-empty default name. It leaves the page boxes disabled, because
    // "All pages" starts checked.
    UpdateControls();
}

QString TfrmVeloraMainReportExport::FileName() const
{
    return edtFileName->text().trimmed();
}

TReportPageRange TfrmVeloraMainReportExport::Pages() const
{
    // With "All pages" chosen, the range keeps its default values; only the span option sets First
    // and Last.
    TReportPageRange range;
    if (rbPageRange->isChecked()) {
        range.First = edtFirstPage->value();
        range.Last = edtLastPage->value();
    }
    return range;
}

void TfrmVeloraMainReportExport::accept()
{
    // OK is already disabled for an empty name, but accept can still be called directly, so it
    // checks again and keeps the dialog open.
    if (FileName().isEmpty())
        return;
    QDialog::accept();
}

void TfrmVeloraMainReportExport::btnBrowseClick()
{
    const QString extension = ReportExportExtension(FFormat);
    // The save dialog does not ask about overwriting here. Its filter reads "<title>
    // (*.<extension>)". Cancelling returns an empty name, which leaves the field unchanged.
    const QString fileName = QFileDialog::getSaveFileName(this, windowTitle(), FileName(),
        QStringLiteral("%1 (*.%2)").arg(windowTitle(), extension), nullptr, QFileDialog::DontConfirmOverwrite);
    if (fileName.isEmpty())
        return;
    // The extension is added only when the picked name has no suffix at all, so "list" becomes
    // "list." plus the extension. A name with any other suffix is kept as it is.
    edtFileName->setText(QFileInfo(fileName).suffix().isEmpty() ? fileName + QLatin1Char('.') + extension : fileName);
}

void TfrmVeloraMainReportExport::UpdateControls()
{
    edtFirstPage->setEnabled(rbPageRange->isChecked());
    edtLastPage->setEnabled(rbPageRange->isChecked());
    // FileName trims the text, so a name of only spaces also disables OK.
    btnOK->setEnabled(!FileName().isEmpty());
}
