#pragma once

#include <QFont>
#include <QStringList>

// The user-interface font. "Segoe UI" comes first where a machine has it; elsewhere the
// next family, which scripts/install-deps.sh installs, so that every machine lays out its
// windows with the same widths. Left to the system, a missing family falls back to
// whatever the machine happens to hold (a monospaced face on a bare Debian).
QStringList UiFontFamilies();

// A font of the user-interface families at the size of AFont, with its other attributes.
QFont UiFont(const QFont& AFont = QFont());

// Makes the user-interface font the application's default; called once after the
// application object exists, by the program and by every test binary.
void InstallUiFont();
