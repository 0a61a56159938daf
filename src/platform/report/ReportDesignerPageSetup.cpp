/*
 * Edits a template's page in a dialog. The constructor fills the widgets from a TReportPageSetup,
 * PaperChosen fits width and height to the chosen paper and orientation, and Check tests what
 * PageSetup() would return after every change, disabling OK and showing the reason while the page
 * fails. A page whose size exactly matches a listed paper, in either orientation, is shown by that
 * paper's name; any other size is Custom, and only then are width and height editable. FLoading
 * keeps PaperChosen and Check from running while the code itself sets values, so each runs once on
 * complete data.
 */
#include "platform/report/ReportDesignerPageSetup.h"

#include "platform/report/ReportTemplateWriter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPushButton>
#include <QSpinBox>

namespace {

struct TPaper
{
    const char* Name;
    QPageSize::PageSizeId Id;
};

// Listed in combo box order. The Custom entry is added after them, so an index equal to the size
// of this table means Custom.
const TPaper Papers[] = {
    { "A3", QPageSize::A3 },
    { "A4", QPageSize::A4 },
    { "A5", QPageSize::A5 },
    { "Letter", QPageSize::Letter },
    { "Legal", QPageSize::Legal },
};

// A length box from 0 to AMaximum with one decimal, shown in millimetres.
QDoubleSpinBox* Millimetres(qreal AMaximum, const QString& AName)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(AName);
    box->setRange(0, AMaximum);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

} // namespace

TReportPageSetupDialog::TReportPageSetupDialog(const TReportPageSetup& APage, QWidget* AParent)
    : QDialog(AParent)
{
    setWindowTitle(tr("Page Setup"));
    auto* form = new QFormLayout;
    FPaper = new QComboBox;
    FPaper->setObjectName(QStringLiteral("cbxPaper"));
    for (const TPaper& paper : Papers)
        FPaper->addItem(QString::fromLatin1(paper.Name));
    FPaper->addItem(tr("Custom"));
    form->addRow(tr("Paper:"), FPaper);
    FOrientation = new QComboBox;
    FOrientation->setObjectName(QStringLiteral("cbxOrientation"));
    FOrientation->addItems({ tr("Portrait"), tr("Landscape") });
    form->addRow(tr("Orientation:"), FOrientation);
    // Paper sides go up to 2000 mm; margins and the column gap go up to 1000 mm.
    FWidth = Millimetres(2000, QStringLiteral("edtPageWidth"));
    FHeight = Millimetres(2000, QStringLiteral("edtPageHeight"));
    auto* size = new QHBoxLayout;
    size->addWidget(FWidth);
    size->addWidget(FHeight);
    form->addRow(tr("Width, height:"), size);
    const QString margins[] = { tr("Left margin:"), tr("Top margin:"), tr("Right margin:"), tr("Bottom margin:") };
    // Box i holds the left, top, right and bottom margin in that order, and PageSetup reads them
    // in the same order.
    for (int i = 0; i < 4; ++i) {
        FMargins[i] = Millimetres(1000, QStringLiteral("edtMargin%1").arg(i));
        form->addRow(margins[i], FMargins[i]);
    }
    FColumns = new QSpinBox;
    FColumns->setObjectName(QStringLiteral("edtColumns"));
    // At least one column; zero cannot be entered.
    FColumns->setRange(1, 20);
    form->addRow(tr("Columns:"), FColumns);
    FColumnGap = Millimetres(1000, QStringLiteral("edtColumnGap"));
    form->addRow(tr("Gap between columns:"), FColumnGap);
    FProblem = new QLabel;
    FProblem->setTextFormat(Qt::PlainText);
    FProblem->setWordWrap(true);
    FProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    FOk = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FProblem);
    layout->addWidget(buttons);

    FLoading = true;
    // The paper is matched upright. A page of 297 by 210 is landscape, is matched as 210 by 297,
    // and is found as A4 (index 1) with Landscape chosen.
    const bool landscape = APage.Width > APage.Height;
    const QSizeF portrait = landscape ? QSizeF(APage.Height, APage.Width) : QSizeF(APage.Width, APage.Height);
    // With ExactMatch only an exact size yields a listed id; any other size leaves the loop below
    // at Custom.
    const QPageSize known(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // Starts at Custom and stays there unless a listed paper has the matched id.
    int paper = int(std::size(Papers));
    for (int i = 0; i < int(std::size(Papers)); ++i)
        if (Papers[i].Id == known.id())
            paper = i;
    FPaper->setCurrentIndex(paper);
    FOrientation->setCurrentIndex(landscape ? 1 : 0);
    FWidth->setValue(APage.Width);
    FHeight->setValue(APage.Height);
    FMargins[0]->setValue(APage.MarginLeft);
    FMargins[1]->setValue(APage.MarginTop);
    FMargins[2]->setValue(APage.MarginRight);
    FMargins[3]->setValue(APage.MarginBottom);
    FColumns->setValue(APage.Columns);
    FColumnGap->setValue(APage.ColumnGap);
    FLoading = false;
    // Enables the size boxes only for Custom and runs the first Check. For a listed paper it also
    // replaces the loaded size by Qt's exact size of that paper.
    PaperChosen();

    // Connected only after loading, so setting the initial values above triggers nothing.
    connect(FPaper, &QComboBox::currentIndexChanged, this, &TReportPageSetupDialog::PaperChosen);
    connect(FOrientation, &QComboBox::currentIndexChanged, this, &TReportPageSetupDialog::PaperChosen);
    for (QDoubleSpinBox* box : { FWidth, FHeight, FMargins[0], FMargins[1], FMargins[2], FMargins[3], FColumnGap })
        connect(box, &QDoubleSpinBox::valueChanged, this, &TReportPageSetupDialog::Check);
    connect(FColumns, &QSpinBox::valueChanged, this, &TReportPageSetupDialog::Check);
}

void TReportPageSetupDialog::PaperChosen()
{
    if (FLoading)
        return;
    const int paper = FPaper->currentIndex();
    const bool custom = paper >= int(std::size(Papers));
    FWidth->setEnabled(custom);
    FHeight->setEnabled(custom);
    // A custom size is taken from the boxes as typed, so switching the orientation of a custom
    // page swaps the typed sides.
    QSizeF size
        = custom ? QSizeF(FWidth->value(), FHeight->value()) : QPageSize::size(Papers[paper].Id, QPageSize::Millimeter);
    // The orientation turns the paper: the longer side runs across in landscape.
    const bool landscape = FOrientation->currentIndex() == 1;
    // Swapped when the sides disagree with the orientation. A4 is 210 by 297, so in landscape it
    // becomes 297 by 210; a square page stays as it is.
    if ((size.width() > size.height()) != landscape)
        size.transpose();
    // Without FLoading, each setValue would run Check on a half-updated size; instead Check runs
    // once after both are set.
    FLoading = true;
    FWidth->setValue(size.width());
    FHeight->setValue(size.height());
    FLoading = false;
    Check();
}

// Builds the page from the boxes as they stand, without checking it.
TReportPageSetup TReportPageSetupDialog::PageSetup() const
{
    TReportPageSetup page;
    page.Width = FWidth->value();
    page.Height = FHeight->value();
    page.MarginLeft = FMargins[0]->value();
    page.MarginTop = FMargins[1]->value();
    page.MarginRight = FMargins[2]->value();
    page.MarginBottom = FMargins[3]->value();
    page.Columns = FColumns->value();
    page.ColumnGap = FColumnGap->value();
    return page;
}

void TReportPageSetupDialog::Check()
{
    if (FLoading)
        return;
    // The same rules as for opening a template, so a page set here always loads again.
    TReportTemplate probe;
    probe.Page = PageSetup();
    // An empty text means no rule is broken.
    QString problem = ReportTemplateBrokenRule(probe);
    if (problem.isEmpty()) {
        try {
            // The page must also survive a write and a parse of a template that holds nothing
            // else.
            ParseReportTemplate(WriteReportTemplate(probe), tr("page"));
        } catch (const EReportError& error) {
            // Only the reason: the message names a file, and there is none here.
            problem = error.Message();
            const qsizetype reason = problem.indexOf(QStringLiteral("damaged: "));
            if (reason >= 0)
                problem = problem.mid(reason + 9).section(QStringLiteral(" (line"), 0, 0);
        }
    }
    FProblem->setText(problem);
    FProblem->setVisible(!problem.isEmpty());
    FOk->setEnabled(problem.isEmpty());
}
