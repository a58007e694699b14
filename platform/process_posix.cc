#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace zev {

namespace {

volatile sig_atomic_t on_terminal = 0;

void OnTerminatingSignal(int sig) {
  keyboard::RestoreTerminal();
  if (on_terminal) {
    static const char kReset[] = "\x1b[0m\r\n";
    ssize_t ignored = ::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
    (void)ignored;
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void StartProcess() {
  console::Start();
  on_terminal = console::IsTerminal() ? 1 : 0;
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

void EndProgramAtOnce(int exit_code) {
  keyboard::RestoreTerminal();
  std::_Exit(exit_code);
}

void EndProgram(int exit_code) {
  console::Finish();
  keyboard::RestoreTerminal();
  std::exit(exit_code);
}

}  // namespace zev
