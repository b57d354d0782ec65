// One print through a real CUPS queue: the set-up starts cupsd (loopback
// only), adds a PDF queue of this run's own as the default printer of this
// process, and the program prints to its default printer; the PDF that lands
// is read back. Other runs may print on the same scheduler meanwhile: a
// test's jobs are the ones on its own queue, and the PDF of a job is found
// by the job's number in its name.
#include "output/OutputTestAccess.h"
#include "output/gui/OutputWindows.h"
#include "display/DisplayMemoryTestAccess.h"
#include "shell/Fonts.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

// The queue's name holds the process's number: another run's set-up and
// tear-down leave it alone, and its jobs are this run's.
const QString kQueue = QStringLiteral("MorvexPDF-%1").arg(getpid());

std::string RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool done = p.waitForFinished(30000);
    if (exitCode) *exitCode = done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAll().toStdString();
}

bool SchedulerRunning()
{
    return RunTool("lpstat", {"-r"}).find("scheduler is running") != std::string::npos;
}

// Where cups-pdf puts a job of the current user: its "Out" setting.
QString OutFolder()
{
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : conf.readAll().split('\n')) {
            const QString line = QString::fromLocal8Bit(raw).trimmed();
            if (line.startsWith(QStringLiteral("Out ")))
                out = line.mid(4).trimmed();
        }
    }
    const passwd* pw = getpwuid(getuid());
    out.replace(QStringLiteral("${HOME}"), pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath());
    out.replace(QStringLiteral("${USER}"), pw ? QString::fromLocal8Bit(pw->pw_name) : QString());
    return out;
}

class CupsPrintTest : public ::testing::Test {
protected:
    static inline QProcess* cupsd = nullptr;  // the scheduler this set-up started
    static inline std::string skipReason;

    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/bin"}).isEmpty() ||
            QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"}).isEmpty()) {
            skipReason = "cups is not installed";
            return;
        }
        if (!QFile::exists("/usr/lib/cups/backend/cups-pdf")) {
            skipReason = "printer-driver-cups-pdf is not installed";
            return;
        }
        if (!SchedulerRunning()) {
            cupsd = new QProcess;
            cupsd->setProcessChannelMode(QProcess::ForwardedChannels);
            cupsd->start(QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/bin"}), {"-f"});
            QElapsedTimer wait;
            wait.start();
            while (!SchedulerRunning() && wait.elapsed() < 15000 && cupsd->state() != QProcess::NotRunning)
                QThread::msleep(200);
            if (!SchedulerRunning()) {
                skipReason = "cupsd cannot start here (it needs root and its spool folders)";
                return;
            }
        }
        const QString lpadmin = QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"});
        int rc = 0;
        std::string said;
        // The driver's PPD as the scheduler lists it, else the file itself.
        const std::string models = RunTool(QStandardPaths::findExecutable("lpinfo", {"/usr/sbin", "/usr/bin"}), {"-m"});
        const auto m = QRegularExpression("^(\\S*CUPS-PDF_opt\\.ppd)", QRegularExpression::MultilineOption)
                           .match(QString::fromStdString(models));
        if (m.hasMatch())
            said = RunTool(lpadmin, {"-p", kQueue, "-v", "cups-pdf:/", "-E", "-m", m.captured(1)}, &rc);
        else
            said = RunTool(lpadmin, {"-p", kQueue, "-v", "cups-pdf:/", "-E", "-P",
                                     "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"}, &rc);
        if (rc != 0) {
            skipReason = "lpadmin could not add the PDF queue: " + said;
            return;
        }
        // The default printer of this process only (the scheduler's own
        // default is every run's): the program takes the user's default,
        // which PRINTER names.
        qputenv("PRINTER", kQueue.toLocal8Bit());
        // The queue turns the job into PostScript with the Cairo renderer,
        // which keeps the text's fonts, so the PDF that lands can be read back.
        RunTool(lpadmin, {"-p", kQueue, "-o", "pdftops-renderer-default=pdftocairo"}, &rc);
        // Every PDF's name ends in its job's number ("Morvex-job_12.pdf").
        RunTool(lpadmin, {"-p", kQueue, "-o", "Label=2"}, &rc);
    }

    static void TearDownTestSuite()
    {
        if (skipReason.empty())
            RunTool(QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"}), {"-x", kQueue});
        qunsetenv("PRINTER");
        if (cupsd) {
            cupsd->terminate();
            if (!cupsd->waitForFinished(10000)) cupsd->kill();
            delete cupsd;
            cupsd = nullptr;
        }
    }

    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
    }

    // The numbers of the jobs this run's queue has had, done or not.
    static QStringList QueueJobs()
    {
        QStringList ids;
        const QString listed = QString::fromStdString(RunTool("lpstat", {"-W", "all", "-o", kQueue}));
        auto it = QRegularExpression("^" + QRegularExpression::escape(kQueue) + "-(\\d+)\\s",
                                     QRegularExpression::MultilineOption)
                      .globalMatch(listed);
        while (it.hasNext()) ids << it.next().captured(1);
        return ids;
    }

    // The PDF the queue wrote for job `id` (its name ends "-job_<id>.pdf"),
    // "" while there is none.
    static QString JobPdf(const QString& id)
    {
        QDirIterator it(OutFolder(), {"*-job_" + id + ".pdf"}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
};

// A queue the scheduler does not know is a printer that is not installed,
// even while another queue is the default: the print fails with its message
// and nothing goes to the default queue.
TEST_F(CupsPrintTest, AQueueTheSchedulerDoesNotKnowFailsRatherThanPrintingOnTheDefault)
{
    mvtest::TestApp t(400);
    for (int r = 0; r < 3; ++r) mv::RawMemory(t->mem).TextBuf1[size_t(r)] = "row " + std::to_string(r);
    mv::RawMemory(t->mem).FirstRow = 0;
    mv::RawMemory(t->mem).LastRow = 2;
    t->output.HeadlessWindows().openPrinter = [] {
        return mv::OpenSystemPrinter("MorvexNoSuchQueue");
    };
    const QStringList before = QueueJobs();
    t->output.PrintTerminalMemory(false);
    EXPECT_EQ(t->output.PrinterStatus(), "U");
    EXPECT_EQ(t->platform.errorWindows.size(), 1u);
    // A job the default queue took would be listed within a few seconds.
    QThread::msleep(3000);
    EXPECT_EQ(QueueJobs(), before);
}

TEST_F(CupsPrintTest, DisplayMemoryLandsAsAPdfOnTheDefaultQueue)
{
    static const bool fonts = mv::RegisterTerminalFonts(MORVEX_BUILD_DIR) == -1;
    ASSERT_TRUE(fonts);
    mvtest::TestApp t(400);
    mv::InstallOutputWindows(*t);  // the program's own printer: the system's default queue
    t->settings.SetPrintFontHeight(10);
    t->shell.SetTerminalCaption("Morvex CUPS");
    for (int r = 0; r < 100; ++r) mv::RawMemory(t->mem).TextBuf1[size_t(r)] = "cups row " + std::to_string(r);
    mv::RawMemory(t->mem).FirstRow = 0;
    mv::RawMemory(t->mem).LastRow = 99;
    t->output.SetPrintCopies(1);
    t->output.SetPrintHeader(true);
    mv::RawOutput(t->output).PrintRange = 1;

    const QStringList before = QueueJobs();
    t->output.PrintTerminalMemory(true);
    ASSERT_EQ(t->output.PrinterStatus(), "S") << "the default printer did not take the job";

    // The job this print made: the one new on this run's queue.
    const auto newJobs = [&] {
        QStringList jobs = QueueJobs();
        for (const QString& id : before) jobs.removeAll(id);
        return jobs;
    };
    QStringList jobs;
    QElapsedTimer wait;
    wait.start();
    while ((jobs = newJobs()).isEmpty() && wait.elapsed() < 10000)
        QThread::msleep(250);
    ASSERT_EQ(jobs.size(), 1) << "the default queue " << kQueue.toStdString() << " did not list one new job";
    QString pdf;
    while ((pdf = JobPdf(jobs.front())).isEmpty() && wait.elapsed() < 60000)
        QThread::msleep(250);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF of job " << jobs.front().toStdString() << " landed in "
                                << OutFolder().toStdString();
    QThread::msleep(500);  // let the writer finish the file
    const std::string info = RunTool("pdfinfo", {pdf});
    const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromStdString(info));
    ASSERT_TRUE(pages.hasMatch()) << info;
    EXPECT_EQ(pages.captured(1).toInt(), 2);
    const std::string text = RunTool("pdftotext", {"-layout", pdf, "-"});
    EXPECT_NE(text.find("Morvex CUPS"), std::string::npos);
    EXPECT_NE(text.find("cups row 0"), std::string::npos);
    EXPECT_NE(text.find("cups row 99"), std::string::npos);
    EXPECT_NE(text.find("Page 2"), std::string::npos);
    QFile::remove(pdf);
}

} // namespace
