#pragma once
// The printer as the print jobs see it: one document of pages measured in
// points (1/72 inch) from the top left corner of the printable area, with a
// current font, text drawn with its top at a given point, horizontal rules
// across the page, and page ends.
//
// Page ends are kept until something is drawn on the next page, so that a
// document never ends with an empty sheet: the device's new page is asked
// for only when another page follows. Pages ended with nothing drawn on them
// between two printed pages still come out as blank sheets.
//
// Text is 8-bit (ISO Latin-1): byte N is drawn as the character N of the face.

#include <memory>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace mv {

class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    // Starts the document; false when there is no printer or it cannot start.
    bool Begin();
    // Ends the document: what was drawn so far goes to the printer.
    bool End();
    // Ends the current page (the new one starts when something is drawn).
    // False when the printer has failed.
    bool EndPage();

    void SetFont(const std::string& face, double points, bool bold);
    void SetBold(bool bold) { SetFont(face_, points_, bold); }
    const std::string& Face() const { return face_; }
    double Points() const { return points_; }
    bool Bold() const { return bold_; }

    // Width and height of the printable area in points.
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    // Width of a text in the current font, in points.
    virtual double TextWidth(const std::string& text) = 0;
    // Draws a text with its top at (x, y); false when the printer failed.
    bool DrawText(double x, double y, const std::string& text);
    // A rule from (0, y) to (Width, y) with the default pen.
    bool DrawRule(double y);

    // The printer has failed; nothing more will come out.
    bool Failed() const { return failed_; }
    // The printer's name, for messages.
    virtual std::string Name() const = 0;
    // The error number of a failure whose cause is known (a PDF file that
    // could not be written: a full disk, a folder that cannot be written);
    // 0 when only the printer's failure is known.
    virtual int FailureError() const { return 0; }

protected:
    virtual bool DoBegin() = 0;
    virtual bool DoEnd() = 0;
    virtual bool DoNewPage() = 0;
    virtual void DoSetFont() = 0;
    virtual bool DoDrawText(double x, double y, const std::string& text) = 0;
    virtual bool DoDrawRule(double y) = 0;

    std::string face_ = "Courier New";
    double points_ = 10;
    bool bold_ = false;

private:
    bool Flush();
    int owedPages_ = 0;
    bool begun_ = false;
    bool failed_ = false;
};

// What a recording printer kept of one document.
struct PrintedItem {
    enum Kind { Text, Rule } kind = Text;
    double x = 0, y = 0;
    std::string text;
    std::string face;
    double points = 0;
    bool bold = false;
};
struct PrintedPage {
    std::vector<PrintedItem> items;
    // The texts of the page joined by line (items with the same y, in
    // drawing order), top to bottom; rules are left out.
    std::vector<std::string> Lines() const;
    // The texts drawn in a face, joined in drawing order.
    std::string TextIn(const std::string& face) const;
};
struct PrintedDocument {
    std::vector<PrintedPage> pages;
    bool ended = false;
};

// The headless printer: keeps each page's drawings in a document. Widths are
// those of a fixed-pitch face (0.6 of the point size a character). Failures
// can be asked for, to exercise the jobs' failure paths.
class RecordingPrintSurface : public PrintSurface {
public:
    RecordingPrintSurface(std::shared_ptr<PrintedDocument> doc, double width = 576, double height = 756)
        : doc_(std::move(doc)), width_(width), height_(height) {}

    double Width() const override { return width_; }
    double Height() const override { return height_; }
    double TextWidth(const std::string& text) override { return 0.6 * points_ * text.size(); }
    std::string Name() const override { return "Recording printer"; }

    bool failBegin = false;   // no printer
    int failNewPage = 0;      // the n-th new page fails (0: none)
    int failDrawText = 0;     // the n-th text drawn fails (0: none)

protected:
    bool DoBegin() override;
    bool DoEnd() override;
    bool DoNewPage() override;
    void DoSetFont() override {}
    bool DoDrawText(double x, double y, const std::string& text) override;
    bool DoDrawRule(double y) override;

private:
    std::shared_ptr<PrintedDocument> doc_;
    double width_, height_;
    int newPages_ = 0;
    int texts_ = 0;
};

// A printer drawn with QPainter on a paged device (a QPrinter, a QPdfWriter).
// The page geometry is the device's paint rectangle; the device stays the
// caller's. Failed() follows the painter and, through deviceFailed, the
// device's own error state.
class PainterPrintSurface : public PrintSurface {
public:
    PainterPrintSurface(QPagedPaintDevice* device, std::string name);
    ~PainterPrintSurface() override;

    double Width() const override;
    double Height() const override;
    double TextWidth(const std::string& text) override;
    std::string Name() const override { return name_; }

    // Asked after every page and at the end: the device reports a failure.
    bool (*deviceFailed)(QPagedPaintDevice*) = nullptr;

protected:
    bool DoBegin() override;
    bool DoEnd() override;
    bool DoNewPage() override;
    void DoSetFont() override;
    bool DoDrawText(double x, double y, const std::string& text) override;
    bool DoDrawRule(double y) override;

private:
    double Scale() const;  // device pixels per point
    QPagedPaintDevice* device_;
    std::string name_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace mv
