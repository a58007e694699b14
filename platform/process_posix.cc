#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdlib>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace zev {

namespace {

// The exit code when a standard descriptor is closed and cannot be opened on
// /dev/null either; nothing can be reported then.
constexpr int kExitNoDescriptors = 1;

// Signals whose default action ends the process, besides the real-time ones.
// SIGPIPE and SIGXFSZ are not here: they are ignored.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

volatile sig_atomic_t continued = 0;

void OpenMissingStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one that is missing.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd) _exit(kExitNoDescriptors);
  }
}

// True when the run may take the signal over: it has no handler of its own
// yet (a sanitizer's, for instance) and, for SIGHUP, was not left ignored
// (nohup). Other inherited ignores are taken over: a shell script's
// background run still ends on SIGINT or SIGQUIT with the terminal
// restored.
bool MayTakeOver(int sig) {
  struct sigaction old = {};
  if (::sigaction(sig, nullptr, &old) != 0) return false;
  if ((old.sa_flags & SA_SIGINFO) != 0) return false;
  if (old.sa_handler == SIG_IGN) return sig != SIGHUP;
  return old.sa_handler == SIG_DFL;
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool ScreenInForeground() { return ::tcgetpgrp(console::Descriptor()) == ::getpgrp(); }

// Back from a stop: key mode and the screen as they were. A run that goes on
// in the background leaves the terminal to the shell.
void Resume() {
  keyboard::ResumeKeys();
  if (ScreenInForeground()) console::Redraw();
}

void OnEndingSignal(int sig) {
  keyboard::RestoreTerminal();
  console::LeaveScreen();
  // The signal ends the run as it would have, but leaves no core file.
  struct rlimit no_core = {0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
#ifdef __linux__
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
  Install(sig, SIG_DFL, 0);
  Unblock(sig);
  ::raise(sig);
  _exit(128 + sig);
}

void OnStop(int) {
  int saved_errno = errno;
  keyboard::SuspendKeys();
  console::LeaveScreen();
  continued = 0;
  Install(SIGTSTP, SIG_DFL, 0);
  Unblock(SIGTSTP);
  ::raise(SIGTSTP);
  // Here once the run goes on. A process group without a shell to continue
  // it is not stopped at all; then nothing else has resumed the run.
  Install(SIGTSTP, OnStop, SA_RESTART);
  if (!continued) Resume();
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  console::NoteResize();
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  continued = 1;
  Resume();
  errno = saved_errno;
}

}  // namespace

void StartProcess() {
  OpenMissingStandardDescriptors();
  console::Start();
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  for (int sig : kEndingSignals) {
    if (MayTakeOver(sig)) Install(sig, OnEndingSignal, 0);
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    if (MayTakeOver(sig)) Install(sig, OnEndingSignal, 0);
  }
  if (MayTakeOver(SIGTSTP)) Install(SIGTSTP, OnStop, SA_RESTART);
  if (MayTakeOver(SIGCONT)) Install(SIGCONT, OnContinue, SA_RESTART);
  if (MayTakeOver(SIGWINCH)) {
    // Held back but while a key is awaited (and at each flush), so that a
    // resize never breaks into a write.
    Install(SIGWINCH, OnResize, SA_RESTART);
    sigset_t winch;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    ::sigprocmask(SIG_BLOCK, &winch, nullptr);
  }
}

void EndProgramAtOnce(int exit_code) {
  keyboard::RestoreTerminal();
  std::_Exit(exit_code);
}

void EndProgram(int exit_code) {
  console::Finish();
  keyboard::RestoreTerminal();
  keyboard::ReturnUnreadInput();
  std::exit(exit_code);
}

}  // namespace zev
