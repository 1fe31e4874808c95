// Carries the worker's end-of-run message to the progress dialog as a posted
// event. The worker keeps a pointer to the relay, which lives as long as the
// program, never to the dialog: a dialog detaches itself before it is
// destroyed, and an event already posted to it is discarded with it, so an
// end message that arrives late is harmless.
#pragma once

#include <QEvent>
#include <QObject>

#include <mutex>

#include "engine/job_done_target.h"

namespace zandrel {

// The posted form of WM_JOB_DONE; carries no data.
class JobDoneEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 0x100);
  JobDoneEvent() : QEvent(kType) {}
};

class JobDoneRelay final : public JobDoneTarget {
 public:
  static JobDoneRelay& Instance();

  // The receiver of the next end message; interface thread only.
  void Attach(QObject* receiver);
  // Stops delivery to `receiver` if it is the current one.
  void Detach(QObject* receiver);

  // Worker thread: posts a JobDoneEvent to the attached receiver, if any.
  void PostJobDone() override;

 private:
  JobDoneRelay() = default;

  std::mutex m_mutex;
  QObject* m_receiver = nullptr;
};

}  // namespace zandrel
