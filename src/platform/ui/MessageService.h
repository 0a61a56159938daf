#pragma once

#include <QString>

#include <functional>

class QWidget;

// Kinds of message box, each with its own caption. A custom box is a plain one: no
// icon, and the application's name as its caption.
enum class TMsgDlgType { mtError, mtWarning, mtInformation, mtConfirmation, mtCustom };

// Buttons and modal results, with the values the program's dialogs use.
// mbDefaultNo is no button: it makes No the answer that Enter and Escape give, for
// questions whose safe answer is No.
enum TMsgDlgButton : int {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbNoToAll = 16,
    mbYesToAll = 32,
    mbDefaultNo = 64
};
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7, mrNoToAll = 9, mrYesToAll = 10 };

// Every message box of the program goes through here. Tests install an answerer
// so that flows with questions run headless; without one a real QMessageBox is shown.
// User-interface thread only.
class TMessageService
{
public:
    // Gets the type, the text and the buttons (TMsgDlgButton flags); returns a TModalResult.
    using TAnswerer = std::function<int(TMsgDlgType, const QString&, int)>;

    static int Show(TMsgDlgType AType, const QString& AText, int AButtons = mbOK, QWidget* AParent = nullptr);
    static void Error(const QString& AText, QWidget* AParent = nullptr);
    static void Warning(const QString& AText, QWidget* AParent = nullptr);
    static void Information(const QString& AText, QWidget* AParent = nullptr);
    // Yes/No question; true on Yes.
    static bool Confirm(const QString& AText, QWidget* AParent = nullptr);
    // Yes/No question in a plain box without icon; true on Yes.
    static bool Ask(const QString& AText, QWidget* AParent = nullptr);

    static void SetAnswerer(TAnswerer AAnswerer);
    static QString Caption(TMsgDlgType AType);
};
