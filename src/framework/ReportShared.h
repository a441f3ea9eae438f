#pragma once
// What the report engine's painters share: the device texts are measured on,
// which texts draw as one line from their baseline, and a command's text as drawn.
#include <QString>

class QPaintDevice;
class QTextLayout;
class QTextLine;
struct ReportCommand;

// 96-dpi reference device for measuring text in report units.
QPaintDevice *reportMeasureDevice();
// One line at the top, left, right or centred, Latin-1 without controls.
bool reportOneLineAtTop(int flags, const QString &text);
// The text of a command, page numbers filled in.
QString reportCommandText(const ReportCommand &c, int pageNumber, int pageCountShown);
// Lays `layout` out as drawText(origin, text) does: one line, from (0, 0).
QTextLine reportLayOutOneLine(QTextLayout &layout);
// The Creator of the PDFs the reports write.
QString reportPdfCreator();
