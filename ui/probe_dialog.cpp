/*
 * Shows ProbeDialogModel's state and runs the two programs the model asks for: the device lister,
 * started on the first show and on Refresh, and the probe, started after Start and a confirmed
 * question. Process output, exits and start failures are fed back to the model, and each state it
 * returns goes to Draw, which rewrites every control from it. The probe gets a fresh
 * pseudo-terminal as its controlling terminal. Its descriptors are closed when the probe ends or
 * fails to start, before the next probe, and in the destructor.
 */
#include "ui/probe_dialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "ui/message_box.h"

namespace zandrel {

namespace {

QStringList Arguments(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& a : arguments) list << QString::fromStdString(a);
  return list;
}

template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

}  // namespace

ProbeCommands CProbeDialog::InstalledCommands() {
  ProbeCommands commands;
  // The zandrel-cli beside this executable wins over one found on PATH. If neither exists, cli
  // keeps the value ProbeCommands starts with.
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/zandrel-cli");
  if (QFileInfo(beside).isExecutable()) {
    commands.cli = beside.toStdString();
  } else if (const QString found = QStandardPaths::findExecutable(QStringLiteral("zandrel-cli")); !found.isEmpty()) {
    commands.cli = found.toStdString();
  }
  // Running as root needs no elevation command, so it is emptied.
  if (geteuid() == 0) commands.elevation.clear();
  return commands;
}

CProbeDialog::CProbeDialog(QWidget* parent, ProbeCommands commands)
    : QDialog(parent), m_model(std::move(commands)) {
  m_intro = Named(new QLabel(this), "intro");
  m_intro->setWordWrap(true);
  m_intro->setTextFormat(Qt::PlainText);
  m_devices = Named(new QListWidget(this), "devices");
  m_status = Named(new QLabel(this), "status");
  m_status->setTextFormat(Qt::PlainText);
  m_status->setWordWrap(true);
  m_busy = Named(new QProgressBar(this), "busy");
  m_busy->setRange(0, 0);  // no amount to show: a busy indicator
  m_busy->setTextVisible(false);
  m_result = Named(new QPlainTextEdit(this), "result");
  m_result->setReadOnly(true);
  m_refresh = Named(new QPushButton(this), "refresh");
  m_start = Named(new QPushButton(this), "start");
  m_start->setDefault(true);
  m_close = Named(new QPushButton(this), "close");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_refresh);
  buttons->addStretch(1);
  buttons->addWidget(m_start);
  buttons->addWidget(m_close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_intro);
  layout->addWidget(m_devices, 1);
  layout->addWidget(m_status);
  layout->addWidget(m_busy);
  layout->addWidget(m_result, 2);
  layout->addLayout(buttons);
  resize(560, 440);

  m_lister = new QProcess(this);
  connect(m_lister, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    // Only a normal exit with code 0 counts as a device list. Otherwise the lister's stderr goes
    // to the model as the failure text.
    const bool ran = status == QProcess::NormalExit && code == 0;
    Draw(m_model.OnDeviceList(ran, (ran ? m_lister->readAllStandardOutput() : m_lister->readAllStandardError())
                                       .toStdString()));
  });
  connect(m_lister, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // Only FailedToStart is handled here, because a crash also emits finished, which the handler
    // above already takes.
    if (error == QProcess::FailedToStart) Draw(m_model.OnDeviceList(false, m_lister->errorString().toStdString()));
  });
  connect(m_devices, &QListWidget::currentRowChanged, this, [this](int row) {
    // Draw's own setCurrentRow emits currentRowChanged; m_drawing keeps that echo from reaching
    // the model as a user selection.
    if (!m_drawing) Draw(m_model.OnSelected(row));
  });
  connect(m_devices, &QListWidget::itemActivated, this, [this] { OnStart(); });
  connect(m_refresh, &QPushButton::clicked, this, &CProbeDialog::ListDevices);
  connect(m_start, &QPushButton::clicked, this, &CProbeDialog::OnStart);
  connect(m_close, &QPushButton::clicked, this, &CProbeDialog::reject);
  Draw(m_model.State());
}

CProbeDialog::~CProbeDialog() {
  // Their signals would reach controls already gone.
  m_lister->disconnect(this);
  // The lister is killed and reaped so it does not outlive the dialog.
  m_lister->kill();
  m_lister->waitForFinished();
  if (m_probe) {
    m_probe->disconnect(this);
    if (m_probe->state() != QProcess::NotRunning) {
      // The probe is interrupted rather than killed, then waited for without a time limit.
      Interrupt();
      m_probe->waitForFinished(-1);  // the device is being restored
    }
  }
  ClosePty();
}

void CProbeDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The device list is fetched once, on the first show; later shows leave it alone.
  if (!m_listed) {
    m_listed = true;
    ListDevices();
  }
}

void CProbeDialog::ListDevices() {
  // No second lister while one runs, and no listing while the model reports a probe running.
  if (m_lister->state() != QProcess::NotRunning || m_model.Running()) return;
  const ProgramCall call = m_model.ListCall();
  m_lister->start(QString::fromStdString(call.program), Arguments(call.arguments));
}

void CProbeDialog::OnStart() {
  const std::optional<MessageBoxRequest> question = m_model.OnStartClicked();
  if (!question) return;
  const std::optional<ProgramCall> call = m_model.OnConfirmed(MessageBox::Ask(this, *question));
  // Drawn before StartProbe so the model's state after the answer shows whether or not a call
  // follows.
  Draw(m_model.State());
  if (call) StartProbe(*call);
}

void CProbeDialog::StartProbe(const ProgramCall& call) {
  // The previous probe process is replaced. The partial stderr line is cleared so leftovers from
  // the last run cannot prefix the first line of this one.
  delete m_probe;
  m_probe = new QProcess(this);
  m_errorPart.clear();
  ClosePty();
  // The terminal that Cancel types Ctrl+C into (see the header). Without
  // one, Cancel signals the process itself.
  m_ptyMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Each step of opening the terminal can fail. Without a slave descriptor both are closed, the
  // probe runs without a terminal, and Interrupt falls back to kill.
  if (m_ptyMaster >= 0 && grantpt(m_ptyMaster) == 0 && unlockpt(m_ptyMaster) == 0) {
    if (const char* name = ptsname(m_ptyMaster)) m_ptySlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (m_ptySlave < 0) ClosePty();
  // Copied into the lambda, which runs in the child process between fork and exec.
  const int slave = m_ptySlave;
  m_probe->setChildProcessModifier([slave] {
    if (slave < 0) return;
    // setsid makes the child a session leader without a controlling terminal, which TIOCSCTTY
    // requires before it makes the slave that terminal.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
  });
  connect(m_probe, &QProcess::readyReadStandardError, this, [this] { ReadErrorLines(false); });
  connect(m_probe, &QProcess::readyReadStandardOutput, this,
          [this] { Draw(m_model.OnOutput(m_probe->readAllStandardOutput().toStdString())); });
  connect(m_probe, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    // Leftover stderr, including a last line without a newline, and leftover stdout reach the
    // model before it judges the exit. OnOutput's returned state is dropped because OnFinished's
    // state is drawn right after.
    ReadErrorLines(true);
    m_model.OnOutput(m_probe->readAllStandardOutput().toStdString());
    ClosePty();
    Draw(m_model.OnFinished(code, status == QProcess::CrashExit));
  });
  connect(m_probe, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    ClosePty();
    Draw(m_model.OnStartFailed(m_probe->errorString().toStdString()));
  });
  m_probe->start(QString::fromStdString(call.program), Arguments(call.arguments));
}

void CProbeDialog::ReadErrorLines(bool flush) {
  // Stderr arrives in arbitrary chunks, and only whole lines go to the model. Chunks "ab\ncd" then
  // "e\n" give the lines "ab" and "cde". With flush, a trailing "x" with no newline is sent as
  // well.
  m_errorPart += m_probe->readAllStandardError();
  qsizetype end;
  while ((end = m_errorPart.indexOf('\n')) >= 0) {
    m_model.OnErrorLine(m_errorPart.left(end).toStdString());
    m_errorPart.remove(0, end + 1);
  }
  if (flush && !m_errorPart.isEmpty()) {
    m_model.OnErrorLine(m_errorPart.toStdString());
    m_errorPart.clear();
  }
  Draw(m_model.State());
}

void CProbeDialog::Interrupt() {
  if (m_ptyMaster >= 0) {
    const char ctrlC = '\x03';
    // Only if the byte cannot be written, or there is no terminal, is SIGINT sent to the process
    // directly.
    if (::write(m_ptyMaster, &ctrlC, 1) == 1) return;
  }
  if (m_probe && m_probe->processId() > 0) ::kill(static_cast<pid_t>(m_probe->processId()), SIGINT);
}

void CProbeDialog::ClosePty() {
  if (m_ptySlave >= 0) ::close(m_ptySlave);
  if (m_ptyMaster >= 0) ::close(m_ptyMaster);
  // Reset to -1 so later calls, such as the destructor's after finished, close nothing twice.
  m_ptySlave = m_ptyMaster = -1;
}

void CProbeDialog::reject() {
  // When OnCancel returns true, the probe is interrupted and the dialog stays open. Only a false
  // return closes it.
  if (m_model.OnCancel()) {
    Interrupt();
    Draw(m_model.State());
    return;
  }
  QDialog::reject();
}

void CProbeDialog::Draw(const ProbeDialogState& state) {
  m_drawing = true;
  setWindowTitle(QString::fromStdString(state.caption));
  m_intro->setText(QString::fromStdString(state.intro));
  QStringList lines;
  for (const std::string& d : state.devices) lines << QString::fromStdString(d);
  QStringList shown;
  for (int i = 0; i < m_devices->count(); ++i) shown << m_devices->item(i)->text();
  // The list is rebuilt only when its texts change, so redraws with the same devices leave the
  // widget untouched.
  if (shown != lines) {
    m_devices->clear();
    m_devices->addItems(lines);
  }
  // Set on every draw; m_drawing suppresses the signal this emits.
  m_devices->setCurrentRow(state.selected);
  m_devices->setEnabled(!state.busy);
  m_status->setText(QString::fromStdString(state.status));
  m_busy->setVisible(state.busy);
  m_result->setPlainText(QString::fromStdString(state.result));
  for (auto [button, control] : {std::pair{m_refresh, &state.refresh}, std::pair{m_start, &state.start},
                                 std::pair{m_close, &state.close}}) {
    button->setText(QString::fromStdString(control->text));
    button->setEnabled(control->enabled);
  }
  m_drawing = false;
}

}  // namespace zandrel
