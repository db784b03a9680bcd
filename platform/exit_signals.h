// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), brought into the event loop
// so the program can end through its own exit procedure; and SIGPIPE, which must not end it.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace verrano {

// A write to a pipe or socket whose reader has gone fails (EPIPE) rather than end the program;
// programs it starts get the default back. Left alone when it was ignored at start.
void LoseWritesToGoneReaders();

// While one exists, the three signals are caught and announced by received() from the event
// loop, once: the signals that follow ask for the same exit, unless one comes kLateSignalMs or
// more after the first while the exit procedure has not started (the window's thread is stuck),
// which ends the program at once. One that was ignored when the program started (nohup) stays
// ignored.
class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

    // Long enough that the signals of one logout, or a quick double Ctrl+C, are one request.
    static constexpr int kLateSignalMs = 3000;

    // The exit procedure has begun: the signals that follow ask for the same exit, however late.
    static void ExitStarted();

    // From now on a signal ends the program at once, as it would without a handler: for an exit
    // procedure that has nothing left to do but wait for the user.
    static void EndAtNextSignal();
    // A signal has asked the program to end: nobody may be there to answer a box.
    static bool Requested();

signals:
    void received(int signal);

private:
    void onReadable();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace verrano
