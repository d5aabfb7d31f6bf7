#include "termination.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace loupewise::shell {
namespace {

int signal_pipe[2] = {-1, -1};

extern "C" void forward_signal(int number) {
  const char byte = char(number);
  [[maybe_unused]] auto written = ::write(signal_pipe[0], &byte, 1);
}

}  // namespace

void on_termination_signal(QObject* context, std::function<void()> handler) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(signal_pipe[1], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
    char byte;
    [[maybe_unused]] auto read = ::read(signal_pipe[1], &byte, 1);
    handler();
  });
  struct sigaction action = {};
  action.sa_handler = forward_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
}

}  // namespace loupewise::shell
