// The signals that end a session (SIGTERM, SIGINT, SIGHUP) sent to the program and to a window
// in a child process: each ends it through the exit procedure, and signals that come together ask
// for one exit; and a window started with its standard error closed, dead or stalled.
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/ioctl.h>
#include <unistd.h>

#include "fixture.h"
#include "platform/exit_signals.h"
#include "platform/process_end.h"

namespace verrano::test {

void ChildKey(frm_Set& w, char key);

// The child's side: a window wired as the program wires it, connected to the servo on COM1 when
// asked, that says on its output when it is ready. A line on its input clicks "Exit".
int RunWindowChild(bool connect) {
    ExitSignals exitSignals;
    frm_Set w;
    QObject::connect(&exitSignals, &ExitSignals::received, &w, &frm_Set::cmd_exit_Click);
    w.Form_Load();
    // A signal taken by a box that start-up showed has ended the window already.
    if (w.bUnloading) return 0;
    AtProcessExit displayGone([&w] { w.ExitWithoutDisplay(); });
    w.show();
    if (connect) w.cmd_connect_Click();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1 && c == '\n') w.findChild<QPushButton*>(QStringLiteral("cmd_exit"))->click();
        if (n == 1) ChildKey(w, c);
        if (n == 0) input.setEnabled(false); // no more lines will come
    });
    std::printf("ready %d\n", w.Comm.portOpen() ? 1 : 0);
    std::fflush(stdout);
    return EndMain(QApplication::exec());
}

namespace {

using Bytes = std::vector<uint8_t>;

const QByteArray
    kDefaultFile("\"0\"\r\n\"False\"\r\n\"True\"\r\n\"False\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n");
const Bytes kClose{0x80, 0xEF, 0x00, 0x00, 0x91, 0x00, 0x00};

class ExitSignalsTest : public WindowTest {
protected:
    // Starts the window in a child process in the test's directory, connected to the servo,
    // and forgets what the connect sent.
    void StartConnectedChild(QProcess& child) {
        servo->direct().version = 110;
        child.setChildProcessModifier([this] {
            for (int signal : ignoredSignals)
                ::signal(signal, SIG_IGN);
        });
        child.setWorkingDirectory(dir.path());
        child.setProcessChannelMode(errorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--window-child", "connect"});
        ASSERT_TRUE(PumpUntil(
            [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(child.readLine().trimmed(), "ready 1");
        ASSERT_TRUE(PumpUntil([&] { return servo->packetCount() >= 3; }));
        Pump(50);
        servo->clearReceived();
    }

    static bool Ended(QProcess& child) {
        return PumpUntil([&] { return child.state() == QProcess::NotRunning; }, 20000);
    }

    // Starts the window in a child process, on the display when one is given, that presses
    // Connect on a port without a device, which writes the reason to standard error; setUp runs
    // in the child before the window's program starts.
    void StartChildOnAMissingPort(QProcess& child, const std::function<void()>& setUp,
                                  const QString& display = QString()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VERRANO_COM1", dir.filePath("no-such-device"));
        environment.insert("DISPLAY", display);
        child.setProcessEnvironment(environment);
        child.setChildProcessModifier(setUp);
        child.setWorkingDirectory(dir.path());
        child.start(
            QCoreApplication::applicationFilePath(),
            {"--window-child", "connect", "-platform", display.isEmpty() ? "offscreen" : "xcb"});
    }

    // Signals the child is started with ignored, as nohup or a script's background job does.
    std::vector<int> ignoredSignals;
    // SeparateChannels keeps the child's standard error for the test.
    QProcess::ProcessChannelMode errorChannel = QProcess::ForwardedErrorChannel;
};

TEST_F(ExitSignalsTest, EachSignalEndsTheWindowThroughTheExitProcedure) {
    // Signals sent back to back are one request: a logout sends SIGTERM and SIGHUP at once, a
    // closed terminal SIGHUP twice (from the shell and from the system).
    const std::vector<std::vector<int>> requests = {
        {SIGTERM}, {SIGINT}, {SIGHUP}, {SIGTERM, SIGHUP}, {SIGHUP, SIGHUP}, {SIGINT, SIGTERM}};
    for (const auto& request : requests) {
        SCOPED_TRACE(::testing::PrintToString(request));
        QProcess child;
        StartConnectedChild(child);
        ASSERT_TRUE(QFile::remove(dir.filePath("zosys.dat")));
        for (int signal : request)
            ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), signal), 0);
        ASSERT_TRUE(Ended(child));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        PumpUntil([&] { return servo->packetCount() >= 1; });
        Pump(50);
        EXPECT_EQ(Seen(), std::vector<Bytes>{kClose});
        EXPECT_EQ(ReadFile("zosys.dat"), kDefaultFile);
    }
}

TEST_F(ExitSignalsTest, AnExitOnASignalThatCannotWriteTheSettingsSaysWhyAndEnds) {
    errorChannel = QProcess::SeparateChannels;
    QProcess child;
    StartConnectedChild(child);
    ASSERT_TRUE(QFile::remove(dir.filePath("zosys.dat")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("zosys.dat"));
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
    // Nobody answers a box at a logout: the program ends without one.
    ASSERT_TRUE(Ended(child));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    PumpUntil([&] { return servo->packetCount() >= 1; });
    EXPECT_EQ(Seen(), std::vector<Bytes>{kClose});
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_TRUE(errors.contains(QDir(dir.path()).absoluteFilePath("zosys.dat")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromLocal8Bit(std::strerror(EISDIR))))
        << errors.toStdString();
}

TEST_F(ExitSignalsTest, ASignalWhileAnExitFromTheWindowWaitsAtItsBoxEndsTheWindowAtOnce) {
    QProcess child;
    StartConnectedChild(child);
    // "Exit" clicked, and the settings write fails: the link is closed, the box waits.
    ASSERT_TRUE(QFile::remove(dir.filePath("zosys.dat")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("zosys.dat"));
    child.write("\n");
    ASSERT_TRUE(PumpUntil([&] { return servo->packetCount() >= 1; }));
    EXPECT_EQ(Seen(), std::vector<Bytes>{kClose});
    Pump(200);
    ASSERT_EQ(child.state(), QProcess::Running) << "the box holds the exit procedure";

    // The session ends: nothing is left to do but wait for the box, so the signal doesn't.
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
    ASSERT_TRUE(Ended(child));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), SIGTERM);
}

TEST_F(ExitSignalsTest, ASignalIgnoredWhenTheWindowStartedStaysIgnored) {
    // Started under nohup, or in the background by a script: closing the terminal (SIGHUP) or
    // Ctrl+C in it (SIGINT) isn't meant to end the program.
    ignoredSignals = {SIGHUP, SIGINT};
    QProcess child;
    StartConnectedChild(child);
    for (int signal : ignoredSignals)
        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), signal), 0);
    Pump(300);
    ASSERT_EQ(child.state(), QProcess::Running);
    EXPECT_TRUE(Seen().empty());

    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
    ASSERT_TRUE(Ended(child));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    PumpUntil([&] { return servo->packetCount() >= 1; });
    EXPECT_EQ(Seen(), std::vector<Bytes>{kClose});
}

TEST_F(ExitSignalsTest, AWindowWhoseStandardErrorIsClosedOrHasNoReaderEndsThroughItsExit) {
    // `verrano 2>&-` on a real display: the first descriptor opened, the display connection,
    // would be number 2, and the Connect error's reason would garble it for good. `verrano 2>&1 |
    // tee log` after tee has ended: the reason would end the window on a broken pipe.
    QProcess display;
    const QString name = StartOwnDisplay(display);
    const auto stopDisplay = qScopeGuard([&] {
        display.terminate();
        display.waitForFinished(5000);
    });
    ASSERT_FALSE(name.isEmpty()) << "no Xvfb";
    const std::function<void()> closed = [] { ::close(STDERR_FILENO); };
    const std::function<void()> noReader = [] {
        int ends[2];
        if (::pipe(ends) != 0) return;
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        ::signal(SIGPIPE, SIG_DFL); // as a shell starts a program
    };
    for (const auto* setUp : {&closed, &noReader}) {
        QProcess child;
        StartChildOnAMissingPort(child, *setUp, name);
        ASSERT_TRUE(PumpUntil(
            [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(child.readLine().trimmed(), "ready 0") << "ended by signal " << child.exitCode();
        ASSERT_TRUE(QFile::remove(dir.filePath("zosys.dat")));
        child.write("\n");
        ASSERT_TRUE(Ended(child)) << "the window no longer takes its events";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_EQ(ReadFile("zosys.dat"), kDefaultFile);
    }
}

TEST_F(ExitSignalsTest, ASignalWellAfterAnUntakenOneEndsAStuckWindowAtOnce) {
    // Standard error a pipe whose reader has stalled with the pipe full: the Connect error's
    // reason blocks the window's thread, so the first signal's exit never starts.
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    const auto closeEnds = qScopeGuard([&] {
        for (int end : ends)
            if (end >= 0) ::close(end);
    });
    const QByteArray block(4096, 'x');
    while (::write(ends[1], block.constData(), block.size()) > 0) {
    }
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);
    QProcess child;
    StartChildOnAMissingPort(child, [&] { ::dup2(ends[1], STDERR_FILENO); });
    ::close(ends[1]);
    ends[1] = -1;
    // The first start writes the default file, after the signals are caught.
    ASSERT_TRUE(PumpUntil([&] { return ReadFile("zosys.dat") == kDefaultFile; }, 20000));
    Pump(300);
    const auto pid = static_cast<pid_t>(child.processId());

    // A logout's signals together are one request, which waits for the window.
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    Pump(1000);
    ASSERT_EQ(child.state(), QProcess::Running);

    // Ctrl+C pressed again a few seconds later ends it as if there were no handler.
    Pump(static_cast<int>(4000 - sinceFirst.elapsed()));
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    ASSERT_TRUE(Ended(child)) << "the stuck window outlived a later signal";
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), SIGINT);
}

TEST_F(ExitSignalsTest, AWindowKilledWhileConnectedLeavesTheServoFreeForTheNextConnect) {
    QProcess child;
    StartConnectedChild(child);
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(Ended(child));
    Pump(200);
    // The system closed the killed program's port, and with it went its claim to the port, as
    // on a real one. Root may open a claimed port anyway, so the claim is looked at too.
    const int fd = ::open(servo->devicePath().toLocal8Bit().constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    int exclusive = -1;
    EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    ::close(fd);
    EXPECT_EQ(exclusive, 0);

    StartWindow();
    ConnectDirect();
}

TEST_F(ExitSignalsTest, TheProgramEndsThroughItsExitProcedureOnASignal) {
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VERRANO_PROGRAM), {});
    // The first start writes the default file, after the signals are caught.
    ASSERT_TRUE(PumpUntil([&] { return ReadFile("zosys.dat") == kDefaultFile; }, 20000));
    ASSERT_TRUE(QFile::remove(dir.filePath("zosys.dat")));
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(Ended(program));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(ReadFile("zosys.dat"), kDefaultFile);
}

} // namespace
} // namespace verrano::test
