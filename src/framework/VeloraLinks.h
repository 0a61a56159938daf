#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// Links to the outside world that the main window opens.

// Opens AUrl in the user's browser or mail program, but only an http, https or mailto
// link: anything else (a file, a program) is refused. Returns whether it was handed on.
bool OpenWebLink(const QUrl& AUrl);
// Opens a web or mail link (OpenWebLink) or a local file (with the desktop's default
// program) and tells the user with "Cannot open URL ..." when it is refused or nothing
// on the desktop took it: a desktop without a browser must not make a button look dead.
bool OpenLinkOrTell(const QUrl& AUrl, QWidget* AParent);
// Whether OpenWebLink would open AUrl.
bool IsOpenableWebLink(const QUrl& AUrl);

// The maker's pages, built on the service address.
QUrl HomepageUrl();
QUrl OnlineSupportUrl();
QUrl ContactUsUrl();

// The program's help page beside the program ("Help/Velora.html" in AApplicationPath).
QString HelpFileName(const QString& AApplicationPath);
