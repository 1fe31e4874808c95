// What the main dialog decides, once for every desktop view: the captions in
// every language, the status of the target folder with the enabled state of
// each control, the amount mode and field, the start checks with their
// message boxes, and what a start hands to the progress dialog.
//
// A view draws State() after every event it forwards; it keeps no dialog
// decision of its own. The target, the amount and the mode of a run go into
// the job; the language into g_language. Runs on the interface thread only,
// never while a test runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dialog_logic/control_ids.h"
#include "dialog_logic/dialog_state.h"
#include "engine/test_job.h"
#include "run/start_checks.h"

namespace zandrel {

struct MainDialogState {
  std::string caption;  // "Zandrel" in every language
  // Every numbered control of the main dialog: IDC_ALL_SPACE, IDC_ONLY_MB,
  // IDC_CHOOSE_TARGET, IDC_AMOUNT, IDC_WRITE_VERIFY, IDC_VERIFY,
  // IDC_ENDLESS, IDC_TARGET, IDC_STATUS, IDC_REFRESH, IDC_UNIT, IDC_GERMAN,
  // IDC_SECOND_LANGUAGE, IDC_ENGLISH, IDC_TARGET_GROUP, IDC_AMOUNT_GROUP.
  ControlStates controls;
  // IDC_TARGET shows a chosen folder's path (a view may shorten it, keeping
  // the whole path at hand); false: it shows the none-chosen text.
  bool targetChosen = false;
  int32_t language = 0;  // 0 German, 1 the second language, 2 English
  // The two right-aligned labels without a number; the credit by language.
  std::string webText;
  std::string creditText;
};

// One step of a start, as the view carries it out: if `message` is set, show
// it modally and then call OnStartMessageClosed() with its answer for the
// next step; else draw State() and, if `runTest`, run the progress dialog
// with `decision` modally and call OnRunClosed() when it has closed.
//
//   StartStep step = model.OnStartClicked(write);
//   while (step.message) { bool yes = Show(*step.message); step = model.OnStartMessageClosed(yes); }
//   Draw(model.State());
//   if (step.runTest) { RunProgressDialog(step.decision); Draw(model.OnRunClosed()); }
struct StartStep {
  std::optional<MessageBoxRequest> message;
  bool runTest = false;
  StartDecision decision;  // valid when runTest
};

class MainDialogModel {
 public:
  // `job` is the program's test job; tests pass their own.
  explicit MainDialogModel(CTestJob& job);

  const MainDialogState& State() const { return m_state; }

  // The dialog opens: German checked, all free space chosen, no target, the
  // status of that.
  const MainDialogState& OnInitDialog();

  // The folder chooser's title and where it opens (the current target).
  std::string FolderBrowserTitle() const;
  std::optional<std::string> CurrentTarget() const;
  // The chooser closed: a folder, or nullopt (or an empty path) when it was
  // cancelled, which keeps target and status.
  const MainDialogState& OnTargetChosen(const std::optional<std::string>& folder);

  // IDC_REFRESH, and every other re-reading of the target (UpdateStatus).
  const MainDialogState& OnRefresh();

  // IDC_GERMAN (0), IDC_SECOND_LANGUAGE (1) or IDC_ENGLISH (2): stores the language,
  // relabels every control and re-reads the target.
  const MainDialogState& OnLanguage(int32_t language);

  // IDC_ALL_SPACE (true) or IDC_ONLY_MB (false) clicked.
  const MainDialogState& OnAmountModeChosen(bool allFreeSpace);
  // IDC_AMOUNT's text changed (by the user or by drawing State()): selects
  // only N MByte.
  const MainDialogState& OnAmountChanged(const std::string& text);
  // IDC_ENDLESS toggled.
  const MainDialogState& OnEndlessToggled(bool checked);

  // IDC_WRITE_VERIFY (true) or IDC_VERIFY (false): the start checks. A
  // refusal, the question before a write on the system volume or the
  // capacity warning comes back as a message; the step that starts the test
  // carries the run's parameters in its decision.
  StartStep OnStartClicked(bool write);
  // The message of the last step was closed, with Yes (or OK: `yes`) or
  // not: what follows it. After a refusal the amount field may show the
  // free space and the status is re-read; after the system-volume question
  // answered No nothing starts and nothing changes, answered Yes the
  // capacity warning follows when there is one; after the capacity warning
  // the test starts. The answer to an OK-only box does not matter.
  StartStep OnStartMessageClosed(bool yes = true);
  // The progress dialog has closed: re-reads the target.
  const MainDialogState& OnRunClosed();

  // The system-menu (or context-menu) entry that opens the About box.
  static std::string AboutEntryText();  // "&About Zandrel..."
  static bool IsAboutCommand(int command) { return (command & 0xFFF0) == IDM_ABOUTBOX; }

 private:
  // The capacity warning, when there is one, then the start.
  StartStep Accept(StartDecision decision);
  void CheckLanguage();  // the radio button of g_language
  void Relabel();
  void UpdateStatus();
  ControlState& Control(int id) { return m_state.controls[id]; }

  CTestJob& m_job;
  MainDialogState m_state;
  // What OnStartMessageClosed does: the step after the message shown.
  std::optional<StartDecision> m_refused;   // a refusal's decision
  std::optional<StartDecision> m_accepted;  // a start waiting for its warning
  std::optional<StartDecision> m_asked;     // a start waiting for the system-volume answer
};

}  // namespace zandrel
