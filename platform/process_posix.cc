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

// Installs `action` for `sig` unless the run may not take the signal over:
// it has a handler of its own already (a sanitizer's, for instance) or, for
// SIGHUP, was left ignored (nohup). Other inherited ignores are taken over:
// a shell script's background run still ends on SIGINT or SIGQUIT with the
// terminal restored. The install itself reports what it replaced, so the
// common case costs one call; a disposition to keep is put back, and the
// caller blocks the signal meanwhile, so that none arrives in between.
// Returns whether the run took the signal over.
bool TakeOver(int sig, const struct sigaction& action) {
  struct sigaction old = {};
  if (::sigaction(sig, &action, &old) != 0) return false;
  bool handled =
      (old.sa_flags & SA_SIGINFO) != 0 || (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN);
  bool kept_ignore = sig == SIGHUP && old.sa_handler == SIG_IGN;
  if (!handled && !kept_ignore) return true;
  ::sigaction(sig, &old, nullptr);
  return false;
}

struct sigaction Action(void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return action;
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
  // Every signal taken over is held back while the handlers go in, so that
  // one that comes meanwhile finds the disposition that stays.
  sigset_t taken, before;
  sigemptyset(&taken);
  for (int sig : kEndingSignals) sigaddset(&taken, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&taken, sig);
  sigaddset(&taken, SIGTSTP);
  sigaddset(&taken, SIGCONT);
  sigaddset(&taken, SIGWINCH);
  ::sigprocmask(SIG_BLOCK, &taken, &before);
  const struct sigaction ending = Action(OnEndingSignal, 0);
  for (int sig : kEndingSignals) TakeOver(sig, ending);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) TakeOver(sig, ending);
  TakeOver(SIGTSTP, Action(OnStop, SA_RESTART));
  TakeOver(SIGCONT, Action(OnContinue, SA_RESTART));
  // SIGWINCH stays held back but while a key is awaited (and at each
  // flush), so that a resize never breaks into a write.
  if (TakeOver(SIGWINCH, Action(OnResize, SA_RESTART))) sigaddset(&before, SIGWINCH);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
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
