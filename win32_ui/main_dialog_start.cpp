// The amount field and the two start buttons.
#include "engine/front/start_checks.h"
#include "engine/front/target_status.h"
#include "engine/global_job.h"
#include "engine/text_format.h"
#include "win32_ui/control_ids.h"
#include "win32_ui/main_dialog.h"
#include "win32_ui/message_box.h"
#include "win32_ui/progress_dialog.h"

namespace zandrel {

namespace {

// The amount as "%llu" reads the first 19 characters: leading blanks, then
// decimal digits. A field without a number gives 0, which is refused.
uint64_t ParseAmount(const wchar_t* field) {
  const wchar_t* c = field;
  while (*c == L' ' || *c == L'\t') ++c;
  uint64_t amount = 0;
  for (; *c >= L'0' && *c <= L'9'; ++c) amount = amount * 10 + static_cast<uint64_t>(*c - L'0');
  return amount;
}

}  // namespace

void CZandrelDlg::OnAmountChanged() {
  SetCheck(IDC_ALL_SPACE, false);
  SetCheck(IDC_ONLY, true);
}

void CZandrelDlg::StartTest(bool write) {
  StartRequest request;
  request.write = write;
  request.allFreeSpace = IsChecked(IDC_ALL_SPACE);
  if (write && !request.allFreeSpace) {
    wchar_t field[20] = {};  // the first 19 characters
    GetDlgItemTextW(m_window, IDC_AMOUNT, field, 20);
    request.typedMB = ParseAmount(field);
  }
  const StartDecision decision = CheckStart(g_testJob, request);
  if (decision.Refused()) {
    std::string refusal = *decision.refusal;
    // All free space with nothing free: the box says how little there is.
    if (decision.freeMB && request.allFreeSpace) refusal += "\n" + FreeSpaceCaption(*decision.freeMB);
    ShowMessageBox(m_window, BoxIcon::kError, refusal);
    // Offered in place of an amount above the free space; the field's change
    // handler keeps "only N MByte" selected.
    if (decision.freeMB && !request.allFreeSpace) {
      SetItemText(IDC_AMOUNT, FormatText("%llu", *decision.freeMB).c_str());
    }
    if (decision.refreshStatus) UpdateStatus();
    return;
  }
  // Only OK to press: the test starts however the box is closed.
  if (decision.capacityWarning) ShowMessageBox(m_window, BoxIcon::kWarning, *decision.capacityWarning);
  g_testJob.m_endless = IsChecked(IDC_ENDLESS);
  g_testJob.m_write = write;
  g_testJob.m_verify = true;

  CProgressDialog progress(decision);
  progress.DoModal(m_instance, m_window);
  UpdateStatus();
}

}  // namespace zandrel
