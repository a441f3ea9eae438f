#pragma once
#include <QApplication>
#include <QCursor>

// The hourglass for a long operation; the normal cursor always comes back, also
// when the operation throws. Nests: each instance pushes and pops one cursor.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
