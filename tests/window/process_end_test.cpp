// Ends of the program that pass main() by: the display going away under a window in a child
// process, and an exit while a print job is still in the toolkit.
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <unistd.h>

#include "fixture.h"
#include "platform/printer.h"
#include "platform/serial_control.h"
#include "ui_frmTip.h"
#include "window/frmTip.h"

namespace verrano::test {

namespace {

// A print server that holds its answer to the default-printer query for a while; the query then
// goes on in the toolkit's print code (the plugin, the printer), as the real one does. It says on
// standard error when that code ran with the application object gone.
class StallingPrintSystem : public PrintSystem {
public:
    QString defaultPrinter() override {
        {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(300), [this] { return released_; });
        }
        if (!QCoreApplication::instance())
            std::fprintf(stderr, "print code ran after the application object was gone\n");
        QPrinterInfo::defaultPrinter();
        QPrinter printer(QPrinter::HighResolution);
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
        return QStringLiteral("Fake");
    }
    bool print(const QString&, const PrintPage&, QString*) override { return true; }
    // The application object is going: the print server answers now, and the one who goes waits
    // for what the job does next, so the job's toolkit calls meet the end at its worst.
    void releaseAndWait() {
        std::unique_lock lock(mutex_);
        released_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(2), [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    bool done_ = false;
};

} // namespace

// Keys of the window child beyond the Enter that clicks "Exit": 'l' chooses the timing "Low";
// a digit n clicks the cable window's Print with a print server that stalls, and "Exit" n ms
// later.
void ChildKey(frm_Set& w, char key) {
    if (key == 'l') w.opt_time[2]->click();
    if (key < '1' || key > '9') return;
    auto system = std::make_shared<StallingPrintSystem>();
    SetPrintSystem(system);
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed,
                     [system] { system->releaseAndWait(); });
    w.Cable_Click();
    QTimer::singleShot(key - '0', Qt::PreciseTimer, &w,
                       [&w] { w.findChild<QPushButton*>(QStringLiteral("cmd_exit"))->click(); });
    w.cableWindow->ui->cmd_print->click();
}

namespace {

const std::vector<uint8_t> kClose{0x80, 0xEF, 0x00, 0x00, 0x91, 0x00, 0x00};
const QByteArray
    kLowFile("\"0\"\r\n\"False\"\r\n\"False\"\r\n\"True\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n");

// An X server of its own on the first free display, which it names when it is ready.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QString::number(ready[1]),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1024x768x24")});
        ::close(ready[1]);
        QByteArray number;
        pollfd p{ready[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (c == '\n' && !number.isEmpty()) name_ = QStringLiteral(":") + number;
    }
    ~VirtualDisplay() { stop(); }

    // Empty when the server did not start.
    QString name() const { return name_; }
    void stop() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.kill();
        server_.waitForFinished(5000);
    }

private:
    QProcess server_;
    QString name_;
};

class ProgramEndTest : public WindowTest {
protected:
    bool StartChild(QProcess& child, const QStringList& arguments) {
        child.setWorkingDirectory(dir.path());
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        return PumpUntil(
                   [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; },
                   20000) &&
               child.readLine().startsWith("ready");
    }

    static bool Ended(QProcess& child) {
        return PumpUntil([&] { return child.state() == QProcess::NotRunning; }, 20000);
    }
};

// A logout, a dropped remote session or a crashed X server: the toolkit ends the process itself.
TEST_F(ProgramEndTest, TheDisplayGoingAwayEndsTheWindowThroughTheExitProcedure) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    servo->direct().version = 110;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    child.setProcessEnvironment(environment);
    ASSERT_TRUE(StartChild(child, {"--window-child", "connect"}))
        << child.readAllStandardError().toStdString();
    ASSERT_TRUE(PumpUntil([&] { return servo->packetCount() >= 3; }));
    const QString lock = PortLockFile(servo->devicePath());
    if (!lock.isEmpty()) ASSERT_TRUE(QFile::exists(lock)) << lock.toStdString();
    child.write("l");
    Pump(300);
    servo->clearReceived();

    display.stop();
    ASSERT_TRUE(Ended(child));
    EXPECT_TRUE(child.readAllStandardError().contains("X11 connection broke"));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    PumpUntil([&] { return servo->packetCount() >= 1; });
    EXPECT_EQ(Seen(), std::vector<std::vector<uint8_t>>{kClose});
    EXPECT_EQ(ReadFile("zosys.dat"), kLowFile);
    if (!lock.isEmpty()) EXPECT_FALSE(QFile::exists(lock)) << lock.toStdString();
    QFile::remove(lock); // one left by the ended child would only hold up the next test's port
}

TEST_F(ProgramEndTest, ExitJustAfterPrintLeavesNoPrintCodeRunningAfterTheApplication) {
    for (const char* key : {"1", "2", "3"}) {
        SCOPED_TRACE(key);
        QProcess child;
        ASSERT_TRUE(StartChild(child, {"--window-child"}));
        child.write(key);
        ASSERT_TRUE(Ended(child));
        const QByteArray errors = child.readAllStandardError();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains("application object was gone")) << errors.toStdString();
        EXPECT_FALSE(errors.contains("QCoreApplication")) << errors.toStdString();
    }
}

} // namespace
} // namespace verrano::test
