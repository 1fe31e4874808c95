/*
 * Reports a run to the desktop over D-Bus. Progress goes out as a LauncherEntry Update signal for
 * the program's desktop entry, and notifications as calls to the freedesktop Notify method. Both
 * do nothing when the bus is not connected. ShowProgress skips repeats of the last percent and
 * urgency, and HideProgress resets the last percent to -1 so the next ShowProgress always sends.
 */
#include "ui/desktop_signals.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace zandrel {

DesktopSignals::DesktopSignals(QDBusConnection bus) : m_bus(std::move(bus)) {}

void DesktopSignals::ShowProgress(int percent, bool urgent) {
  // The dock redraws on every signal: send changes only.
  if (percent == m_lastPercent && urgent == m_lastUrgent) return;
  m_lastPercent = percent;
  m_lastUrgent = urgent;
  // 50 percent becomes progress 0.5.
  UpdateLauncher(percent / 100.0, true, urgent);
}

void DesktopSignals::HideProgress(bool urgent) {
  m_lastPercent = -1;
  m_lastUrgent = urgent;
  UpdateLauncher(0.0, false, urgent);
}

void DesktopSignals::UpdateLauncher(double progress, bool visible, bool urgent) {
  if (!m_bus.isConnected()) return;
  QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/org/zandrel/Zandrel/LauncherEntry"),
                                                   QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                   QStringLiteral("Update"));
  QVariantMap properties;
  properties.insert(QStringLiteral("progress"), progress);
  properties.insert(QStringLiteral("progress-visible"), visible);
  properties.insert(QStringLiteral("urgent"), urgent);
  // The signal names the launcher entry by its desktop file URI, then carries the property map.
  update << QStringLiteral("application://%1.desktop").arg(QLatin1String(kDesktopId)) << properties;
  m_bus.send(update);
}

void DesktopSignals::Notify(const QString& text, bool urgent) {
  if (!m_bus.isConnected()) return;
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QLatin1String(kDesktopId));
  // Urgency: 1 normal, 2 critical (stays until the user closes it).
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(urgent ? 2 : 1));
  // Arguments follow Notify's order: app name, replaces-id 0 for a new notification, icon,
  // summary, body, no actions, hints, and timeout -1 for the server's default.
  notify << QStringLiteral("Zandrel") << uint{0} << QLatin1String(kDesktopId) << QStringLiteral("Zandrel") << text
         << QStringList() << hints << int{-1};
  // No answer awaited: a missing service must not hold up the dialog.
  notify.setAutoStartService(false);
  m_bus.send(notify);
}

}  // namespace zandrel
