// The launcher progress and the end-of-run notification, sent over a
// private D-Bus daemon to a stand-in for the desktop's notification service
// and dock: what arrives is what those read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

#include "ui/desktop_signals.h"

namespace zandrel {
namespace {

// What a desktop would receive.
class DesktopStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Notification {
    QString appName, icon, summary, body;
    QVariantMap hints;
  };
  struct LauncherUpdate {
    QString app;
    QVariantMap properties;
  };
  std::vector<Notification> notifications;
  std::vector<LauncherUpdate> updates;

 public slots:
  // Takes the arguments of the Notifications interface's Notify call; the replace id, actions and
  // timeout go unchecked. The returned id is the count so far, so each call gets a distinct
  // non-zero id.
  uint Notify(const QString& appName, uint, const QString& icon, const QString& summary, const QString& body,
              const QStringList&, const QVariantMap& hints, int) {
    notifications.push_back({appName, icon, summary, body, hints});
    return static_cast<uint>(notifications.size());
  }
  // Joined below to every LauncherEntry Update signal on the bus; records the application URI and
  // its property map.
  void OnLauncherUpdate(const QString& app, const QVariantMap& properties) {
    updates.push_back({app, properties});
  }
};

TEST(DesktopSignals, ReachTheNotificationServiceAndTheDock) {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  QProcess bus;
  // --nofork keeps the daemon as this QProcess, so terminate stops it, and --print-address=1
  // writes the bus address to standard output, read as the first line below.
  bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                     QStringLiteral("--print-address=1")});
  ASSERT_TRUE(bus.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus.canReadLine(); }, 10000));
  const QString address = QString::fromUtf8(bus.readLine()).trimmed();

  QDBusConnection desktop = QDBusConnection::connectToBus(address, QStringLiteral("desktop"));
  ASSERT_TRUE(desktop.isConnected());
  DesktopStandIn standIn;
  ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
  ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &standIn,
                                     QDBusConnection::ExportAllSlots));
  // Empty service and path match the Update signal from any sender and object path.
  ASSERT_TRUE(desktop.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                              QStringLiteral("Update"), &standIn,
                              SLOT(OnLauncherUpdate(QString, QVariantMap))));

  {
    // The inner scope ends DesktopSignals before its connection is dropped by name.
    DesktopSignals program(QDBusConnection::connectToBus(address, QStringLiteral("program")));
    program.ShowProgress(40, false);
    program.ShowProgress(40, false);  // unchanged: not sent again
    program.ShowProgress(60, true);
    program.HideProgress(true);
    program.Notify(QStringLiteral("Test finished: the medium is probably defective."), true);
    // Messages arrive through the event loop, so the test waits up to 10 s for three updates and
    // one notification.
    ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.updates.size() >= 3 && !standIn.notifications.empty(); },
                                10000));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("program"));

  // Three, not four: the repeated 40 % call sends nothing.
  ASSERT_EQ(standIn.updates.size(), 3u);
  for (const auto& update : standIn.updates) {
    EXPECT_EQ(update.app, QStringLiteral("application://org.zandrel.Zandrel.desktop"));
  }
  EXPECT_DOUBLE_EQ(standIn.updates[0].properties.value(QStringLiteral("progress")).toDouble(), 0.4);
  EXPECT_TRUE(standIn.updates[0].properties.value(QStringLiteral("progress-visible")).toBool());
  EXPECT_FALSE(standIn.updates[0].properties.value(QStringLiteral("urgent")).toBool());
  EXPECT_TRUE(standIn.updates[1].properties.value(QStringLiteral("urgent")).toBool());
  // HideProgress clears progress-visible but keeps the urgent flag it was given.
  EXPECT_FALSE(standIn.updates[2].properties.value(QStringLiteral("progress-visible")).toBool());
  EXPECT_TRUE(standIn.updates[2].properties.value(QStringLiteral("urgent")).toBool());

  ASSERT_EQ(standIn.notifications.size(), 1u);
  const auto& shown = standIn.notifications[0];
  EXPECT_EQ(shown.appName, QStringLiteral("Zandrel"));
  EXPECT_EQ(shown.icon, QStringLiteral("org.zandrel.Zandrel"));
  EXPECT_EQ(shown.body, QStringLiteral("Test finished: the medium is probably defective."));
  EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.zandrel.Zandrel"));
  // An urgency hint of 2 is the critical level of the desktop notification spec.
  EXPECT_EQ(shown.hints.value(QStringLiteral("urgency")).toInt(), 2);

  QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
  bus.terminate();
  bus.waitForFinished();
}

}  // namespace
}  // namespace zandrel

int main(int argc, char** argv) {
  // D-Bus connections and QTest::qWaitFor need a core application for their event loop.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#include "desktop_signals_test.moc"
