// The main dialog: language buttons, target folder and its status, amount,
// endless-verify switch and the two start buttons. It only draws the states
// of MainDialogModel and forwards the events of its controls there; the
// target lives in the job it is given, the language in g_language.
//
// Controls carry their template number as object name: "1000" all free
// space, "1001" only N MByte, "1002" target button, "1004" amount field,
// "1006" write and verify, "1007" verify, "1008" endless verify, "1009"
// target label, "1018" status line, "1019" Refresh, "1020" unit label,
// "1022" German, "1023" second language, "1029" English, "1024"/"1025" group boxes.
//
// Linux desktops give a dialog no system menu to extend, so the About entry
// sits in the dialog's context menu; it runs the same command. Above it, on
// Linux, "Gerät prüfen …" opens the probe dialog.
#pragma once

#include <QDialog>
#include <QIcon>

#include <cstdint>

#include "dialog_logic/main_dialog_model.h"
#include "ui/dialog_layout.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zandrel {

class CZandrelDlg : public QDialog {
  Q_OBJECT

 public:
  // The system-menu command of the About entry.
  static constexpr int kAboutCommand = IDM_ABOUTBOX;

  // Runs its tests on `job`, which must outlive the dialog.
  explicit CZandrelDlg(CTestJob& job, QWidget* parent = nullptr);
  ~CZandrelDlg() override;

  // 0 German, 1 the second language, 2 English: stores it, relabels the dialog and
  // refreshes the status.
  void SetLanguage(int32_t language);
  // Re-reads the target and sets texts and enabled states to match it.
  void UpdateStatus();
  // Checks target and amount, fills the job and runs the progress dialog.
  void StartTest(bool write);
  // Runs a system-menu command; only the About entry is ours.
  void OnSysCommand(int command);
  // Opens the probe dialog with the installed programs.
  void OnProbeDevice();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnInitDialog();
  void OnChooseTarget();
  // Draws every control from `state`.
  void Draw(const MainDialogState& state);
  QWidget* ControlById(int id) const;

  QIcon m_icon;
  QRadioButton* m_allSpaceRadio = nullptr;  // 1000
  QLabel* m_targetLabel = nullptr;          // 1009
  QRadioButton* m_onlyRadio = nullptr;      // 1001
  QLineEdit* m_amountEdit = nullptr;        // 1004
  QCheckBox* m_endlessCheck = nullptr;      // 1008
  QLabel* m_statusLine = nullptr;           // 1018
  QPushButton* m_writeButton = nullptr;     // 1006
  QPushButton* m_verifyButton = nullptr;    // 1007
  QPushButton* m_refreshButton = nullptr;   // 1019
  QLabel* m_unitLabel = nullptr;            // 1020
  QRadioButton* m_germanRadio = nullptr;    // 1022
  QGroupBox* m_targetGroup = nullptr;       // 1024
  QGroupBox* m_amountGroup = nullptr;       // 1025
  QPushButton* m_targetButton = nullptr;    // 1002
  QRadioButton* m_secondRadio = nullptr;    // 1023
  QRadioButton* m_englishRadio = nullptr;   // 1029
  QLabel* m_creditLabel = nullptr;

  CTestJob& m_job;
  MainDialogModel m_model;
  DialogLayout m_layout;
  bool m_initialised = false;
  bool m_drawing = false;  // Draw is setting the controls' texts
};

}  // namespace zandrel
