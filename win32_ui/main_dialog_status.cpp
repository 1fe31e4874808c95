// The target button, the Refresh button and the status update.
#include "engine/front/target_status.h"
#include "engine/global_job.h"
#include "engine/lang.h"
#include "win32_ui/control_ids.h"
#include "win32_ui/folder_chooser.h"
#include "win32_ui/main_dialog.h"
#include "win32_ui/wide_text.h"

namespace zandrel {

void CZandrelDlg::OnChooseTarget() {
  std::optional<std::wstring> current;
  if (g_testJob.m_targetDir) current = Wide(*g_testJob.m_targetDir);
  const std::optional<std::wstring> folder = FolderChooser::Choose(
      m_window, Wide(LangText("Bitte wählen Sie einen Ordner", "Пожалуйста, выберите папку")), current);
  // A cancelled chooser keeps the previous target and status.
  if (!folder || folder->empty()) return;
  g_testJob.SetTargetDir(Utf8(*folder).c_str());
  UpdateStatus();
}

void CZandrelDlg::SetStartControlsEnabled(bool write, bool verify) {
  Enable(IDC_WRITE_VERIFY, write);
  Enable(IDC_ALL_SPACE, write);
  Enable(IDC_ONLY, write);
  Enable(IDC_AMOUNT, write);
  Enable(IDC_UNIT_LABEL, write);
  Enable(IDC_VERIFY, verify);
}

void CZandrelDlg::UpdateStatus() {
  const TargetStatus status = QueryTargetStatus(g_testJob);
  SetStartControlsEnabled(status.CanWrite(), status.CanVerify());
  if (status.outcome == TargetOutcome::kNoTarget) {
    // The all-free-space caption keeps whatever it shows.
    Enable(IDC_REFRESH, false);
    SetItemText(IDC_TARGET_LABEL, NoneChosenText());
    SetItemText(IDC_STATUS_LINE, "");
    return;
  }
  // SS_PATHELLIPSIS shortens a long path in the middle.
  SetItemText(IDC_TARGET_LABEL, g_testJob.m_targetDir->c_str());
  Enable(IDC_REFRESH, true);
  SetItemText(IDC_ALL_SPACE, status.freeSpaceCaption.c_str());
  SetItemText(IDC_STATUS_LINE, status.statusLine.c_str());
}

}  // namespace zandrel
