#pragma once

#include <QCoreApplication>
#include <QEvent>

// Lets every pending layout pass run, so that sizes and places read afterwards are the
// settled ones: a layout that changes a size posts another request, so one pass of the
// event loop may leave the last of them waiting.
inline void SettleLayouts()
{
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}
