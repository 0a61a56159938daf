#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QTimer>

#include <memory>

// What the next status or group name dialog showed.
struct TNameAnswer
{
    QString Caption; // of the dialog that was shown
    int MaxLength = -1;
    bool Shown = false;
};

// Answers the next name dialog with AName, or cancels it when AName is null.
inline std::shared_ptr<TNameAnswer> AnswerNameDialog(const QString& AName)
{
    auto answer = std::make_shared<TNameAnswer>();
    QTimer::singleShot(0, [answer, AName] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("dbeName"));
        answer->Shown = true;
        answer->Caption = dialog->windowTitle();
        answer->MaxLength = name->maxLength();
        if (AName.isNull()) {
            dialog->reject();
            return;
        }
        name->setText(AName);
        dialog->accept();
    });
    return answer;
}
