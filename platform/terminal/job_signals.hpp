// SPDX-License-Identifier: MIT
#pragma once
// Job control for a program that holds the terminal: it stops when its job
// is suspended and takes the terminal again when the job goes on.
//
// SIGTSTP and SIGCONT are only noted when they arrive: a byte goes into a
// pipe that a wait for input watches beside the terminal (as ResizeWatch
// does), and the terminal is given back and taken again between two steps
// of the program, where curses may be called. SIGSTOP cannot be caught; the
// SIGCONT that follows it is noted like any other.

namespace platform {

class JobSignals {
  public:
    // Notes how SIGTSTP was set at start and ignores it until arm(): curses
    // leaves alone a SIGTSTP that is ignored when it starts, where it would
    // otherwise install a handler of its own and ignore the signal, and so
    // lose it, during every screen update.
    JobSignals();
    // Installs the handlers: for SIGTSTP unless it was ignored at start (a
    // shell without job control), where suspending is not wanted.
    void arm();
    ~JobSignals();  // puts the handlers of before back and closes the pipe
    JobSignals(const JobSignals&) = delete;
    JobSignals& operator=(const JobSignals&) = delete;

    // The end to poll for reading; -1 when no pipe could be made.
    int fd() const { return read_; }

    struct Noted {
        bool stop = false;       // SIGTSTP: the program is to suspend itself
        bool continued = false;  // SIGCONT: the job goes on after a stop
    };
    // What has come since the last call; empties the pipe.
    Noted take();

    // Whether the program may suspend itself (SIGTSTP was not ignored).
    bool mayStop() const { return may_stop_; }
    // Stops the job as the terminal's suspend key does, and returns once it
    // goes on; at once in a job that no shell could continue, which the
    // system does not stop.
    void stopJob();

  private:
    int read_ = -1;
    int write_ = -1;
    bool may_stop_ = false;
};

// Waits until the process group of the caller is the terminal's foreground
// group: from the background the system stops the job until a shell brings
// it to the foreground. False when that can never be (the job has no shell
// left to do it); true at once for a terminal that is not the caller's
// controlling terminal.
bool WaitForForeground(int fd);

}  // namespace platform
