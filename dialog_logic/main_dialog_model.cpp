#include "dialog_logic/main_dialog_model.h"

#include "engine/text_format.h"
#include "run/target_status.h"
#include "texts/texts.h"

namespace zandrel {

namespace {

// The title of every message box: the product's name, not the executable's.
constexpr const char* kProductName = "Zandrel";

// The amount as "%llu" reads the first 19 characters: leading blanks, then
// decimal digits. A field without a number gives 0, which is refused.
uint64_t ParseAmount(const std::string& field) {
  const std::string text = field.substr(0, 19);
  size_t i = text.find_first_not_of(" \t");
  uint64_t amount = 0;
  for (; i != std::string::npos && i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') break;
    amount = amount * 10 + static_cast<uint64_t>(c - '0');
  }
  return amount;
}

MessageBoxRequest Box(MessageIcon icon, std::string text) { return {icon, kProductName, std::move(text)}; }

}  // namespace

MainDialogModel::MainDialogModel(CTestJob& job) : m_job(job) {
  m_state.caption = kProductName;
  m_state.webText = "zandrel.example.org";
  Control(IDC_UNIT).text = "MByte";
  Control(IDC_GERMAN).text = "Deutsch";
  Control(IDC_SECOND_LANGUAGE).text = "Русский";
  Control(IDC_ENGLISH).text = "English";
  // Every control has its state from the start, enabled as in the template.
  for (const int id : {IDC_ALL_SPACE, IDC_ONLY_MB, IDC_CHOOSE_TARGET, IDC_AMOUNT, IDC_WRITE_VERIFY, IDC_VERIFY,
                       IDC_ENDLESS, IDC_TARGET, IDC_STATUS, IDC_REFRESH, IDC_TARGET_GROUP, IDC_AMOUNT_GROUP}) {
    Control(id);
  }
  Relabel();
}

const MainDialogState& MainDialogModel::OnInitDialog() {
  CheckLanguage();
  Control(IDC_ALL_SPACE).checked = true;
  Control(IDC_ONLY_MB).checked = false;
  Relabel();
  m_job.SetTargetDir(nullptr);
  UpdateStatus();
  return m_state;
}

std::string MainDialogModel::FolderBrowserTitle() const {
  return LangText(MessageId::kChooseFolder);
}

std::optional<std::string> MainDialogModel::CurrentTarget() const { return m_job.TargetDir(); }

const MainDialogState& MainDialogModel::OnTargetChosen(const std::optional<std::string>& folder) {
  // A cancelled chooser, or an item without a file-system path, keeps the
  // previous target and status.
  if (!folder || folder->empty()) return m_state;
  m_job.SetTargetDir(folder->c_str());
  UpdateStatus();
  return m_state;
}

const MainDialogState& MainDialogModel::OnRefresh() {
  UpdateStatus();
  return m_state;
}

const MainDialogState& MainDialogModel::OnLanguage(int32_t language) {
  zandrel::SetLanguage(language);
  CheckLanguage();
  Relabel();
  UpdateStatus();
  return m_state;
}

const MainDialogState& MainDialogModel::OnAmountModeChosen(bool allFreeSpace) {
  Control(IDC_ALL_SPACE).checked = allFreeSpace;
  Control(IDC_ONLY_MB).checked = !allFreeSpace;
  return m_state;
}

const MainDialogState& MainDialogModel::OnAmountChanged(const std::string& text) {
  Control(IDC_AMOUNT).text = text;
  return OnAmountModeChosen(false);
}

const MainDialogState& MainDialogModel::OnEndlessToggled(bool checked) {
  Control(IDC_ENDLESS).checked = checked;
  return m_state;
}

StartStep MainDialogModel::OnStartClicked(bool write) {
  m_refused.reset();
  m_accepted.reset();
  m_asked.reset();
  StartRequest request;
  request.write = write;
  request.allFreeSpace = Control(IDC_ALL_SPACE).checked;
  if (write && !request.allFreeSpace) request.typedMB = ParseAmount(Control(IDC_AMOUNT).text);
  request.endless = Control(IDC_ENDLESS).checked;
  StartDecision decision = CheckStart(m_job, request);

  StartStep step;
  if (decision.Refused()) {
    std::string refusal = *decision.refusal;
    // All free space with nothing free: the box says how little there is.
    if (decision.freeMB && request.allFreeSpace) refusal += "\n" + FreeSpaceCaption(*decision.freeMB);
    step.message = Box(MessageIcon::kError, std::move(refusal));
    m_refused = std::move(decision);
    return step;
  }
  // One wrong click must not fill the disk the system runs from.
  if (decision.systemVolume) {
    step.message = Box(MessageIcon::kWarning, SystemVolumeQuestion());
    step.message->question = true;
    m_asked = std::move(decision);
    return step;
  }
  return Accept(std::move(decision));
}

StartStep MainDialogModel::Accept(StartDecision decision) {
  StartStep step;
  // Only OK to press: the test starts however the box is closed.
  if (decision.capacityWarning) {
    step.message = Box(MessageIcon::kWarning, *decision.capacityWarning);
    m_accepted = std::move(decision);
    return step;
  }
  m_accepted = std::move(decision);
  return OnStartMessageClosed();
}

StartStep MainDialogModel::OnStartMessageClosed(bool yes) {
  StartStep step;
  if (m_asked) {
    StartDecision asked = std::move(*m_asked);
    m_asked.reset();
    if (!yes) return step;
    return Accept(std::move(asked));
  }
  if (m_refused) {
    const StartDecision refused = std::move(*m_refused);
    m_refused.reset();
    // Offered in place of an amount above the free space; as every change of
    // the field, it selects only N MByte.
    if (refused.freeMB && !Control(IDC_ALL_SPACE).checked) {
      OnAmountChanged(FormatText("%llu", *refused.freeMB));
    }
    if (refused.refreshStatus) UpdateStatus();
    return step;
  }
  if (m_accepted) {
    step.runTest = true;
    step.decision = std::move(*m_accepted);
    m_accepted.reset();
  }
  return step;
}

const MainDialogState& MainDialogModel::OnRunClosed() {
  UpdateStatus();
  return m_state;
}

std::string MainDialogModel::AboutEntryText() { return "&About Zandrel..."; }

void MainDialogModel::CheckLanguage() {
  const Language column = LanguageOf(g_language);
  Control(IDC_GERMAN).checked = column == Language::kGerman;
  Control(IDC_SECOND_LANGUAGE).checked = column == Language::kSecond;
  Control(IDC_ENGLISH).checked = column == Language::kEnglish;
}

void MainDialogModel::Relabel() {
  m_state.language = static_cast<int32_t>(LanguageOf(g_language));
  m_state.creditText = LangText(MessageId::kCreditText);
  Control(IDC_CHOOSE_TARGET).text = LangText(MessageId::kChooseTarget);
  Control(IDC_REFRESH).text = LangText(MessageId::kRefresh);
  Control(IDC_WRITE_VERIFY).text = LangText(MessageId::kWriteAndVerify);
  Control(IDC_VERIFY).text = LangText(MessageId::kVerify);
  Control(IDC_TARGET_GROUP).text = LangText(MessageId::kTarget);
  Control(IDC_AMOUNT_GROUP).text = LangText(MessageId::kAmount);
  Control(IDC_ALL_SPACE).text = PlainFreeSpaceCaption();
  Control(IDC_ONLY_MB).text = LangText(MessageId::kOnly);
  Control(IDC_ENDLESS).text = LangText(MessageId::kVerifyEndless);
}

void MainDialogModel::UpdateStatus() {
  const TargetStatus status = QueryTargetStatus(m_job);
  for (const int id : {IDC_WRITE_VERIFY, IDC_ALL_SPACE, IDC_ONLY_MB, IDC_AMOUNT, IDC_UNIT}) {
    Control(id).enabled = status.CanWrite();
  }
  Control(IDC_VERIFY).enabled = status.CanVerify();
  m_state.targetChosen = status.outcome != TargetOutcome::kNoTarget;
  if (!m_state.targetChosen) {
    // The all-free-space caption keeps whatever it shows.
    Control(IDC_REFRESH).enabled = false;
    Control(IDC_TARGET).text = NoneChosenText();
    Control(IDC_STATUS).text.clear();
    return;
  }
  Control(IDC_TARGET).text = *m_job.TargetDir();
  Control(IDC_REFRESH).enabled = true;
  Control(IDC_ALL_SPACE).text = status.freeSpaceCaption;
  Control(IDC_STATUS).text = status.statusLine;
}

}  // namespace zandrel
