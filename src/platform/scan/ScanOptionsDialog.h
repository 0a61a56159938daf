#pragma once

#include "platform/scan/ScanDevice.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QVariant>

#include <memory>

class QDialogButtonBox;
class QScrollArea;
class QWidget;

// The settings of one scanner or camera, built from what the device tells about its
// options (SANE devices bring no dialog of their own): a check box, a number box, a list
// or a text box per option, under the device's own group headings. Inactive options are
// left out and read-only ones shown disabled; lists of several values (tables such as
// gamma curves) are not edited here.
//
// A change goes to the device at once, because one option decides which others exist
// and what they allow; the form is rebuilt whenever the device says so. Cancel puts back
// the values the device held when the dialog opened.
//
// The device must not be acquiring while the dialog is open. Shown modally by its caller.
// User-interface thread only.
class TScanOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TScanOptionsDialog(std::shared_ptr<TScanDevice> ADevice, QWidget* AParent = nullptr);

    // The caption of the accepting button ("OK" unless set).
    void SetAcceptText(const QString& AText);

    // The editor of an option (named after it), or null when it is not shown.
    QWidget* Editor(const QString& AOptionName) const;

    void reject() override;

private:
    void Build();
    QWidget* NewEditor(const TScanOptionDescriptor& AOption, QWidget* AParent);
    // Sends a value to the device; reports a refusal and shows what the device now holds.
    void Apply(const QString& AName, const QVariant& AValue);
    void Press(const QString& AName);
    void Changed(const TScanSetResult& AResult);
    void ShowValue(const TScanOptionDescriptor& AOption, const QVariant& AValue);

    std::shared_ptr<TScanDevice> FDevice;
    // The values held when the dialog opened, in the device's option order.
    QList<QPair<QString, QVariant>> FInitial;
    QScrollArea* FScroll;
    QDialogButtonBox* FButtons;
    bool FRebuildPending = false;
};
