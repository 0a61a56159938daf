#pragma once

#include <QString>

// Name and version of the building blocks, for the about box and crash reports.
QString PlatformDescription();
