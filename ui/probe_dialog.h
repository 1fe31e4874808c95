// The probe dialog: the removable devices, Start, the phase of the running
// `zandrel-cli probe` under a busy bar, Cancel, and the result. It draws
// ProbeDialogModel's states and runs the programs the model hands it.
//
// The command line runs elevated (pkexec), as root, where this program's
// user may not signal it; so it runs with a terminal of its own as its
// controlling terminal, and Cancel types Ctrl+C there: the terminal sends
// SIGINT to it whoever it runs as, and the command line restores the device
// before it ends.
//
// Controls carry object names: "intro", "devices", "status", "busy",
// "result", "refresh", "start", "close".
#pragma once

#include <QDialog>

#include "dialog_logic/probe_dialog_model.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProcess;
class QProgressBar;
class QPushButton;

namespace zandrel {

class CProbeDialog : public QDialog {
  Q_OBJECT

 public:
  CProbeDialog(QWidget* parent, ProbeCommands commands);
  // A probe still running is interrupted and waited for.
  ~CProbeDialog() override;

  // The programs of the installed Zandrel: lsblk, pkexec (none when this
  // program runs as root) and the zandrel-cli beside this program.
  static ProbeCommands InstalledCommands();

  // Esc and the window's close button: Cancel.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ListDevices();
  void OnStart();
  void StartProbe(const ProgramCall& call);
  void ReadErrorLines(bool flush);
  void Interrupt();
  void ClosePty();
  void Draw(const ProbeDialogState& state);

  ProbeDialogModel m_model;
  QLabel* m_intro = nullptr;
  QListWidget* m_devices = nullptr;
  QLabel* m_status = nullptr;
  QProgressBar* m_busy = nullptr;
  QPlainTextEdit* m_result = nullptr;
  QPushButton* m_refresh = nullptr;
  QPushButton* m_start = nullptr;
  QPushButton* m_close = nullptr;
  QProcess* m_lister = nullptr;
  QProcess* m_probe = nullptr;
  QByteArray m_errorPart;  // stderr after its last full line
  int m_ptyMaster = -1;
  int m_ptySlave = -1;
  bool m_listed = false;
  bool m_drawing = false;
};

}  // namespace zandrel
