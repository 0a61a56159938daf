#pragma once

#include <QUrl>

#include <functional>

// Opens AUrl (a web address, a mail link or a local file) with the program the desktop
// has for it, and hears when the desktop has none.
//
// QDesktopServices::openUrl says only that the desktop's opener (xdg-open) started; when
// the opener then finds no program for the address it ends with an error that nobody
// hears, and a button that should open a page seems to do nothing. Here the opener runs
// as a child whose end is watched: AOnFailure runs once, from the event loop of the
// user-interface thread, when it ends with an error (or a crash) within a few seconds.
// An opener still running after that has started a program and waits on it (a browser
// kept open for an hour); how that program ends is no failure to open.
//
// Returns false, without calling AOnFailure, when nothing could be handed on: no display
// with a desktop (the offscreen platform), or neither xdg-open nor a browser of Qt's own
// choice. User-interface thread only.
bool OpenWithDesktop(const QUrl& AUrl, const std::function<void()>& AOnFailure);
