/*
 * Turns the print jobs' calls into device work in two layers: the public calls keep the document's
 * state, and the Do methods of the recording or the painter printer carry them out. A job calls
 * Begin, draws and ends pages, then calls End; drawing first goes through Flush, which asks the
 * device for the page ends still owed. A failed device call sets failed_, after which drawing does
 * nothing and returns false, so a job may test Failed() later. The recorder stores items in a
 * shared document; the painter converts points to device pixels.
 */
#include "output/PrintSurface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <map>

namespace mv {

bool PrintSurface::Begin()
{
    begun_ = DoBegin();
    failed_ = !begun_;
    // A font chosen before Begin was only stored, so the device is given it now.
    if (begun_)
        DoSetFont();
    return begun_;
}

bool PrintSurface::End()
{
    // Pages still owed stay unprinted: no empty sheet ends a document.
    owedPages_ = 0;
    // With no document under way the device is not touched: a second End, or one after a failed
    // Begin, returns false.
    if (!begun_)
        return false;
    begun_ = false;
    if (!DoEnd())
        failed_ = true;
    return !failed_;
}

bool PrintSurface::EndPage()
{
    if (!failed_)
        ++owedPages_;
    return !failed_;
}

bool PrintSurface::Flush()
{
    if (failed_ || !begun_)
        return false;
    // Two EndPage calls with nothing drawn between them leave owedPages_ at 2, so two new pages
    // follow: the first stays blank and the next drawing lands on the second.
    while (owedPages_ > 0) {
        --owedPages_;
        if (!DoNewPage()) {
            failed_ = true;
            return false;
        }
    }
    return true;
}

void PrintSurface::SetFont(const std::string& face, double points, bool bold)
{
    if (face == face_ && points == points_ && bold == bold_)
        return;
    face_ = face;
    points_ = points;
    bold_ = bold;
    if (begun_ && !failed_)
        DoSetFont();
}

bool PrintSurface::DrawText(double x, double y, const std::string& text)
{
    if (!Flush())
        return false;
    if (!DoDrawText(x, y, text))
        failed_ = true;
    return !failed_;
}

bool PrintSurface::DrawRule(double y)
{
    if (!Flush())
        return false;
    if (!DoDrawRule(y))
        failed_ = true;
    return !failed_;
}

// ---- The recording printer ----------------------------------------------------

std::vector<std::string> PrintedPage::Lines() const
{
    // The map sorts by y, so lines come out top to bottom whatever the drawing order; items share
    // a line only when their y is exactly equal.
    std::map<double, std::string> byY;
    for (const PrintedItem& item : items)
        if (item.kind == PrintedItem::Text)
            byY[item.y] += item.text;
    std::vector<std::string> lines;
    for (auto& [y, text] : byY)
        lines.push_back(text);
    return lines;
}

std::string PrintedPage::TextIn(const std::string& face) const
{
    std::string out;
    for (const PrintedItem& item : items)
        if (item.kind == PrintedItem::Text && item.face == face)
            out += item.text;
    return out;
}

bool RecordingPrintSurface::DoBegin()
{
    if (failBegin)
        return false;
    doc_->pages.assign(1, PrintedPage{});
    doc_->ended = false;
    return true;
}

bool RecordingPrintSurface::DoEnd()
{
    doc_->ended = true;
    return true;
}

bool RecordingPrintSurface::DoNewPage()
{
    // Counted from 1, so failNewPage = 2 lets one new page through and 0 never matches.
    if (++newPages_ == failNewPage)
        return false;
    doc_->pages.emplace_back();
    return true;
}

bool RecordingPrintSurface::DoDrawText(double x, double y, const std::string& text)
{
    if (++texts_ == failDrawText)
        return false;
    doc_->pages.back().items.push_back({PrintedItem::Text, x, y, text, face_, points_, bold_});
    return true;
}

bool RecordingPrintSurface::DoDrawRule(double y)
{
    doc_->pages.back().items.push_back({PrintedItem::Rule, 0, y, {}, face_, points_, bold_});
    return true;
}

// ---- The painter printer ----------------------------------------------------------

PainterPrintSurface::PainterPrintSurface(QPagedPaintDevice* device, std::string name)
    : device_(device), name_(std::move(name))
{
}

PainterPrintSurface::~PainterPrintSurface()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

double PainterPrintSurface::Scale() const
{
    // A device of 600 dpi gives 600 / 72 = 8.33 pixels a point; no device or a dpi of 0 gives 1,
    // so dividing by Scale() stays defined.
    const int dpi = device_ ? device_->logicalDpiY() : 72;
    return dpi > 0 ? dpi / 72.0 : 1.0;
}

double PainterPrintSurface::Width() const
{
    return device_ ? device_->width() / Scale() : 0;
}

double PainterPrintSurface::Height() const
{
    return device_ ? device_->height() / Scale() : 0;
}

double PainterPrintSurface::TextWidth(const std::string& text)
{
    if (!painter_ || !painter_->isActive())
        return 0;
    return QFontMetricsF(painter_->font()).horizontalAdvance(QString::fromLatin1(text.data(), qsizetype(text.size())))
           / Scale();
}

bool PainterPrintSurface::DoBegin()
{
    if (!device_)
        return false;
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(device_))
        return false;
    return !(deviceFailed && deviceFailed(device_));
}

bool PainterPrintSurface::DoEnd()
{
    if (!painter_ || !painter_->isActive())
        return false;
    const bool ok = painter_->end();
    // The device is asked after end(), so an error met while finishing the document counts too.
    return ok && !(deviceFailed && deviceFailed(device_));
}

bool PainterPrintSurface::DoNewPage()
{
    if (!painter_->isActive() || !device_->newPage())
        return false;
    return !(deviceFailed && deviceFailed(device_));
}

void PainterPrintSurface::DoSetFont()
{
    if (!painter_ || !painter_->isActive())
        return;
    QFont font(QString::fromStdString(face_));
    font.setPointSizeF(points_);
    font.setBold(bold_);
    // The printer face carries its own glyphs at 224..255: nothing may be
    // taken from another face in their place.
    if (face_ != "Courier New")
        font.setStyleStrategy(QFont::NoFontMerging);
    else
        font.setStyleHint(QFont::TypeWriter);
    // Built for the device, so that the point size is resolved at its resolution and not the
    // screen's.
    painter_->setFont(QFont(font, device_));
}

bool PainterPrintSurface::DoDrawText(double x, double y, const std::string& text)
{
    if (!painter_->isActive())
        return false;
    const double s = Scale();
    const QFontMetricsF fm(painter_->font());
    // drawText places the baseline, while y is the top of the text, so the font's ascent is added.
    painter_->drawText(QPointF(x * s, y * s + fm.ascent()), QString::fromLatin1(text.data(), qsizetype(text.size())));
    return painter_->isActive();
}

bool PainterPrintSurface::DoDrawRule(double y)
{
    if (!painter_->isActive())
        return false;
    const double s = Scale();
    painter_->setPen(QPen(Qt::black, 0));
    painter_->drawLine(QPointF(0, y * s), QPointF(Width() * s, y * s));
    return painter_->isActive();
}

} // namespace mv
