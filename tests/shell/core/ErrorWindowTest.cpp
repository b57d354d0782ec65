// The error window and the About window as shown on screen.
#include "support/TestApp.h"
#include "shell/gui/About.h"
#include "shell/gui/DisplayErrorForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Fills or runs the real dialogs, then reads back their labels, geometry and visibility. The size
// checks need only Fill, with no window shown. Show and exec return only after the window closes,
// so those tests queue the closing step first. The last test needs no dialog: it checks the text
// conversion alone, then measures a label holding a converted string.
TEST(ErrorWindow, ShowsLongMessagesWhole)
{
    mvtest::TestApp app(50);
    std::string fontMessage;
    ASSERT_TRUE(app->shell.Errors().ErrorMessage(5998, fontMessage));
    const std::string longLine =
        mv::ErrorReports::ErrorReportLine(53, "ReadSettingsFile", app.home() + "/config/" + std::string(120, 'n') + ".mvd");
    struct Case {
        std::string message, line;
    } cases[] = {{"File not found.", "[  53:   OpenFile ]"}, {fontMessage, ""}, {"Disk is full.", longLine}};
    for (const Case& c : cases) {
        mv::DisplayErrorForm form;
        form.Fill("Morvex Error", c.message, c.line);
        EXPECT_EQ(form.windowTitle(), "Morvex Error");
        // heightForWidth gives the height the wrapped text needs at the label's present width; a
        // smaller label would cut off its last lines.
        EXPECT_GE(form.MsgLabel->height(), form.MsgLabel->heightForWidth(form.MsgLabel->width()));
        EXPECT_GE(form.NumLabel->height(), form.NumLabel->heightForWidth(form.NumLabel->width()));
        EXPECT_LE(form.MsgLabel->geometry().bottom(), form.NumLabel->geometry().top());
        EXPECT_LE(form.NumLabel->geometry().bottom(), form.height());
        EXPECT_GE(form.height(), 120) << "never smaller than designed";
    }
}

TEST(ErrorWindow, IsModalAndReturnsWhenClosed)
{
    mv::DisplayErrorForm form;
    bool wasModal = false;
    // Queued before Show so that it fires inside the modal loop: the active modal widget can be
    // read only while the window is up, and close() lets Show return.
    QTimer::singleShot(0, [&] {
        wasModal = QApplication::activeModalWidget() == &form;
        form.close();
    });
    form.Show("Morvex Error", "File not found.", "[  53:   OpenFile ]");
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(form.NumLabel->text(), "[  53:   OpenFile ]");
}

TEST(AboutWindow, ClosesWithEscOrItsButton)
{
    mvtest::TestApp app(50);
    for (bool useEsc : {true, false}) {
        mv::About about(app->shell.DocumentationAddress(), nullptr);
        EXPECT_EQ(about.windowTitle(), "About Morvex");
        EXPECT_EQ(about.Lines.at(6), std::string(9, ' ') + app->shell.DocumentationAddress());
        EXPECT_EQ(about.AboutClose->text(), "Close");
        QTimer::singleShot(0, [&] {
            about.AboutClose->setFocus();  // Esc works whatever has the focus
            if (useEsc)
                QTest::keyClick(&about, Qt::Key_Escape);
            else
                about.AboutClose->click();
        });
        about.exec();
        EXPECT_FALSE(about.isVisible());
        EXPECT_LE(about.AboutClose->geometry().right(), about.width());
    }
}

TEST(MessageBoxText, CarriageReturnsSeparateTheLinesOnScreen)
{
    // A CR LF pair counts as one break and a lone CR as one, so "one\r\ntwo\r" gives two newlines
    // and "a\r\rb" keeps its empty middle line.
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"one\rtwo", "one\ntwo"},
        {"one\r\ntwo\r", "one\ntwo\n"},
        {"a\r\rb", "a\n\nb"},
        {"plain\nkept", "plain\nkept"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mv::Platform::DisplayLines(c.text), c.shown);

    // A label does not break at a lone CR: the converted text stands as lines.
    const std::string nineLines = "1\r2\r3\r4\r\r6\r7\r8\r9";
    QLabel label(QString::fromLatin1(mv::Platform::DisplayLines(nineLines).c_str()));
    // Eight CRs make nine lines, the fifth empty; asking for eight font heights leaves some slack,
    // yet text left on one line would fail.
    EXPECT_GE(label.sizeHint().height(), 8 * label.fontMetrics().height());
}
