#pragma once

#include <QString>
#include <QUrl>

// Links to the outside world that the main window opens.

// Opens AUrl in the user's browser or mail program, but only an http, https or mailto
// link: anything else (a file, a program) is refused. Returns whether it was handed on.
bool OpenWebLink(const QUrl& AUrl);
// Whether OpenWebLink would open AUrl.
bool IsOpenableWebLink(const QUrl& AUrl);

// The maker's pages, built on the service address.
QUrl HomepageUrl();
QUrl OnlineSupportUrl();
QUrl ContactUsUrl();

// The program's help page beside the program ("Help/Velora.html" in AApplicationPath).
QString HelpFileName(const QString& AApplicationPath);
