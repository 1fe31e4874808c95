// What a Linux desktop shows of a run while the program is in the
// background, over the session's D-Bus: the progress on the program's
// launcher entry (the LauncherEntry signal that KDE's and GNOME's docks
// read) and a notification when the run ends (the freedesktop
// notification service). Without a session bus or such a service nothing
// happens: both are extras.
#pragma once

#include <QDBusConnection>
#include <QString>

namespace zandrel {

class DesktopSignals {
 public:
  static constexpr const char* kDesktopId = "org.zandrel.Zandrel";

  explicit DesktopSignals(QDBusConnection bus = QDBusConnection::sessionBus());

  // The run's progress, 0 to 100, on the launcher entry; `urgent` after a
  // defect or failure.
  void ShowProgress(int percent, bool urgent);
  // The run has ended: the launcher entry drops its bar, and stays urgent
  // after a defect or failure.
  void HideProgress(bool urgent);
  // A notification with the program's name as title.
  void Notify(const QString& text, bool urgent);

 private:
  void UpdateLauncher(double progress, bool visible, bool urgent);

  QDBusConnection m_bus;
  int m_lastPercent = -1;
  bool m_lastUrgent = false;
};

}  // namespace zandrel
