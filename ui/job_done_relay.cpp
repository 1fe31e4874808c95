#include "ui/job_done_relay.h"

#include <QCoreApplication>

namespace zandrel {

JobDoneRelay& JobDoneRelay::Instance() {
  // Never destroyed: a worker may still post while the program exits.
  static JobDoneRelay* relay = new JobDoneRelay;
  return *relay;
}

void JobDoneRelay::Attach(QObject* receiver) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_receiver = receiver;
}

void JobDoneRelay::Detach(QObject* receiver) {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (m_receiver == receiver) m_receiver = nullptr;
}

void JobDoneRelay::PostJobDone() {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (m_receiver) QCoreApplication::postEvent(m_receiver, new JobDoneEvent);
}

}  // namespace zandrel
