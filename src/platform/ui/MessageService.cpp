#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace {
TMessageService::TAnswerer& Answerer()
{
    static TMessageService::TAnswerer answerer;
    return answerer;
}
} // namespace

QString TMessageService::Caption(TMsgDlgType AType)
{
    switch (AType) {
    case TMsgDlgType::mtError:
        return QStringLiteral("Error");
    case TMsgDlgType::mtWarning:
        return QStringLiteral("Warning");
    case TMsgDlgType::mtInformation:
        return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom:
        return QGuiApplication::applicationDisplayName();
    }
    return {};
}

int TMessageService::Show(TMsgDlgType AType, const QString& AText, int AButtons, QWidget* AParent)
{
    if (Answerer())
        return Answerer()(AType, AText, AButtons);

    QMessageBox box(AParent ? AParent : QApplication::activeWindow());
    box.setWindowTitle(Caption(AType));
    // Texts come from the program, from files and from web services: shown as they
    // are, never rendered as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(AText);
    switch (AType) {
    case TMsgDlgType::mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMsgDlgType::mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgDlgType::mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgDlgType::mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case TMsgDlgType::mtCustom:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QMessageBox::StandardButtons buttons;
    if (AButtons & mbYes)
        buttons |= QMessageBox::Yes;
    if (AButtons & mbNo)
        buttons |= QMessageBox::No;
    if (AButtons & mbOK)
        buttons |= QMessageBox::Ok;
    if (AButtons & mbCancel)
        buttons |= QMessageBox::Cancel;
    if (AButtons & mbNoToAll)
        buttons |= QMessageBox::NoToAll;
    if (AButtons & mbYesToAll)
        buttons |= QMessageBox::YesToAll;
    if (!buttons)
        buttons = QMessageBox::Ok;
    box.setStandardButtons(buttons);
    if ((AButtons & mbDefaultNo) && (buttons & QMessageBox::No)) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::NoToAll:
        return mrNoToAll;
    case QMessageBox::YesToAll:
        return mrYesToAll;
    default:
        return mrCancel;
    }
}

void TMessageService::Error(const QString& AText, QWidget* AParent)
{
    Show(TMsgDlgType::mtError, AText, mbOK, AParent);
}

void TMessageService::Warning(const QString& AText, QWidget* AParent)
{
    Show(TMsgDlgType::mtWarning, AText, mbOK, AParent);
}

void TMessageService::Information(const QString& AText, QWidget* AParent)
{
    Show(TMsgDlgType::mtInformation, AText, mbOK, AParent);
}

bool TMessageService::Confirm(const QString& AText, QWidget* AParent)
{
    return Show(TMsgDlgType::mtConfirmation, AText, mbYes | mbNo, AParent) == mrYes;
}

bool TMessageService::Ask(const QString& AText, QWidget* AParent)
{
    return Show(TMsgDlgType::mtCustom, AText, mbYes | mbNo, AParent) == mrYes;
}

void TMessageService::SetAnswerer(TAnswerer AAnswerer)
{
    Answerer() = std::move(AAnswerer);
}
