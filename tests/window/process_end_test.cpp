// Ends of the program that pass main() by: the display going away under a window in a child
// process, and an exit while a print job is still in the toolkit.
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <future>

#include "fixture.h"
#include "platform/printer.h"
#include "platform/serial_control.h"
#include "ui_frmTip.h"
#include "window/frmTip.h"

namespace verrano::test {

namespace {

// A print server that holds its answer to the default-printer query until the application object
// goes (300 ms at most); the query then goes on in the toolkit's print code, as the real one does,
// and says so on standard error when the application object is gone by then.
class StallingPrintSystem : public PrintSystem {
public:
    QString defaultPrinter() override {
        released_.get_future().wait_for(std::chrono::milliseconds(300));
        if (!QCoreApplication::instance())
            std::fprintf(stderr, "print code ran after the application object was gone\n");
        QPrinterInfo::defaultPrinter();
        QPrinter printer(QPrinter::HighResolution);
        done_.set_value();
        return QStringLiteral("Fake");
    }
    bool print(const QString&, const PrintPage&, QString*) override { return true; }
    // The one who ends the application object waits for the query it released, so that the
    // query's toolkit calls meet the end at its worst.
    void releaseAndWait() {
        released_.set_value();
        doneFuture_.wait_for(std::chrono::seconds(2));
    }

private:
    std::promise<void> released_;
    std::promise<void> done_;
    std::future<void> doneFuture_ = done_.get_future();
};

} // namespace

// Keys of the window child beyond the Enter that clicks "Exit": 'l' chooses the timing "Low";
// a digit n clicks Print with a print server that stalls, and "Exit" n ms later.
void ChildKey(frm_Set& w, char key) {
    if (key == 'l') w.opt_time[2]->click();
    if (key < '1' || key > '9') return;
    auto system = std::make_shared<StallingPrintSystem>();
    SetPrintSystem(system);
    QObject::connect(qApp, &QObject::destroyed, [system] { system->releaseAndWait(); });
    w.Cable_Click();
    QTimer::singleShot(key - '0', Qt::PreciseTimer, &w,
                       [&w] { w.findChild<QPushButton*>(QStringLiteral("cmd_exit"))->click(); });
    w.cableWindow->ui->cmd_print->click();
}

namespace {

class ProgramEndTest : public WindowTest {
protected:
    bool StartChild(QProcess& child, const QStringList& arguments) {
        child.setWorkingDirectory(dir.path());
        child.start(QCoreApplication::applicationFilePath(), arguments);
        return PumpUntil([&] { return child.canReadLine() || !child.processId(); }, 20000) &&
               child.readLine().startsWith("ready");
    }
    static bool Ended(QProcess& child) {
        return PumpUntil([&] { return child.state() == QProcess::NotRunning; }, 20000);
    }
};

// A logout, a dropped remote session or a crashed X server: the toolkit ends the process itself.
TEST_F(ProgramEndTest, TheDisplayGoingAwayEndsTheWindowThroughTheExitProcedure) {
    QProcess xServer;
    const QString display = StartOwnDisplay(xServer);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";

    servo->direct().version = 110;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display);
    child.setProcessEnvironment(environment);
    ASSERT_TRUE(StartChild(child, {"--window-child", "connect"}));
    ASSERT_TRUE(PumpUntil([&] { return servo->packetCount() >= 3; }));
    const QString lock = PortLockFile(servo->devicePath());
    if (!lock.isEmpty()) ASSERT_TRUE(QFile::exists(lock)) << lock.toStdString();
    child.write("l");
    Pump(300);
    servo->clearReceived();

    xServer.kill();
    ASSERT_TRUE(Ended(child));
    EXPECT_TRUE(child.readAllStandardError().contains("X11 connection broke"));
    PumpUntil([&] { return servo->packetCount() >= 1; });
    EXPECT_EQ(Seen(), (std::vector<std::vector<uint8_t>>{{0x80, 0xEF, 0, 0, 0x91, 0, 0}}));
    EXPECT_EQ(ReadFile("zosys.dat"),
              "\"0\"\r\n\"False\"\r\n\"False\"\r\n\"True\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n");
    if (!lock.isEmpty()) EXPECT_FALSE(QFile::exists(lock)) << lock.toStdString();
    QFile::remove(lock); // one left by the ended child would only hold up the next test's port
}

TEST_F(ProgramEndTest, ExitJustAfterPrintLeavesNoPrintCodeRunningAfterTheApplication) {
    for (const char* key : {"1", "2", "3"}) {
        QProcess child;
        ASSERT_TRUE(StartChild(child, {"--window-child"}));
        child.write(key);
        ASSERT_TRUE(Ended(child));
        const QByteArray errors = child.readAllStandardError();
        EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                    !errors.contains("application object was gone") &&
                    !errors.contains("QCoreApplication"))
            << key << " ms: status " << child.exitCode() << ", " << errors.toStdString();
    }
}

} // namespace
} // namespace verrano::test
