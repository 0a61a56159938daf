#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Links to the outside world that the main window opens.

// Opens AUrl in the user's browser or mail program, but only an http, https or mailto
// link: anything else (a file, a program) is refused. Returns whether it was handed on.
bool OpenWebLink(const QUrl& AUrl);
// Opens a web or mail link (OpenWebLink) or a local file (with the desktop's default
// program) and tells the user with "Cannot open URL ..." when it is refused or nothing
// on the desktop took it: a desktop without a browser must not make a button look dead.
// The desktop's opener may find no program only a moment later; the user is told then.
// Returns whether the link was handed on.
bool OpenLinkOrTell(const QUrl& AUrl, QWidget* AParent);
// Shows a file the program has just written with the desktop's program for it. When
// none takes it (now, or a moment later as above) the user is told so as information,
// in words: the file was written all the same. Returns whether it was handed on.
bool OpenWrittenFile(const QString& AFileName, QWidget* AParent);
// Whether OpenWebLink would open AUrl.
bool IsOpenableWebLink(const QUrl& AUrl);

// A link stored in a record as the user typed it: a web or mail address ("www.example.com"
// is taken for http), or an empty URL when it is anything else (a file, a program).
QUrl RecordLinkUrl(const QString& AText);
// Opens a record's link through AOpen (tests) or OpenLinkOrTell; a link RecordLinkUrl
// refuses is told with "Cannot open URL ...", an empty one does nothing.
bool OpenRecordLink(const QString& AText, QWidget* AParent, const std::function<bool(const QUrl&)>& AOpen = nullptr);

// The maker's pages, built on the service address.
QUrl HomepageUrl();
QUrl OnlineSupportUrl();
QUrl ContactUsUrl();

// The program's help page beside the program ("Help/Velora.html" in AApplicationPath).
QString HelpFileName(const QString& AApplicationPath);
