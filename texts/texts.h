// Every text the user sees that follows the interface language: one table
// keyed by MessageId, one column per language (texts.cpp). A further
// language is one more column. Depends on nothing else of the program.
#pragma once

#include <cstdint>

namespace zandrel {

// 0 (German) at start; 1 selects the second language, 2 English, every
// other value German. Written only by SetLanguage (the main dialog's radio buttons, the
// command line's --lang).
extern int32_t g_language;

void SetLanguage(int32_t language);

// The columns of the table.
enum class Language : int32_t { kGerman = 0, kSecond = 1, kEnglish = 2 };
inline constexpr int32_t kLanguageCount = 3;

// The column that `language` (a value of g_language) selects.
constexpr Language LanguageOf(int32_t language) {
  return language == 1 ? Language::kSecond : language == 2 ? Language::kEnglish : Language::kGerman;
}

// Formats take the same arguments in the same order in every language.
enum class MessageId : int32_t {
  kFileOpenFailed,
  kFileReadFailed,
  kFileSizeNotWholeUnits,
  kTestDataMissing,
  kOnlyPartTested,
  kMediumDoesNotKeepData,
  kFileWriteFailed,
  kTargetVolumeGone,
  kTargetFolderOpenFailed,
  kUnexpectedError,
  kFileCreateFailed,
  kFileWriteFailedWriteOn,
  kFileFlushFailed,
  kFileCloseFailed,
  kMediumFullEarly,
  kAccessError,
  kNotEnoughSpace,
  kFreeSpaceCaption,
  kSectorPluralSuffix,
  kDefectReport,
  kEarlySignOverwritten,
  kEarlySignBlank,
  kEarlySignCorrupted,
  kEarlyWarningFound,
  kEarlyWarningMeaning,
  kEarlyWarningCliAdvice,
  kEarlyWarningDialogAdvice,
  kNoErrorFound,
  kNoErrorFoundShort,
  kWriteRate,
  kReadRate,
  kSpeedChartTitle,
  kSpeedChartPosition,
  kSpeedChartRate,
  kWrite,
  kVerify,
  kSpeedChartNoData,
  kTimeLeft,
  kSizeFormat,
  kChooseFolder,
  kChooseTarget,
  kRefresh,
  kWriteAndVerify,
  kTarget,
  kAmount,
  kOnly,
  kVerifyEndless,
  kDialogDirectIoNote,
  kDialogVerifyAgain,
  kSpeedChartMenu,
  kShutdownBlockReason,
  kProgressCaption,
  kStopping,
  kCancel,
  kCopyToClipboard,
  kVerifyPass,
  kCliDirectIoNote,
  kSpeedCsvExists,
  kSpeedCsvTakesRunName,
  kSpeedCsvCreateFailed,
  kSpeedCsvWriteFailed,
  kCliVerifyAgain,
  kBadAmount,
  kOutputLost,
  kStoppedWithWrongSectors,
  kThreadStartFailed,
  kNoneChosen,
  kPlainFreeSpaceCaption,
  kNoTestData,
  kTestDataPresent,
  kDeleteFiles,
  kHeldByAnotherRun,
  kFolderBusy,
  kFolderBusyStatus,
  kLeftoverCanary,
  kCacheNotRuledOut,
  kExistingFiles,
  kWrongLengths,
  kAmountZero,
  kCapacityWarning,
  kAboutCaption,
  kCreditText,  // the main dialog's line under the web address
  // zandrel-cli probe
  kProbeDevice,
  kProbeConfirm,
  kProbeNotConfirmed,
  kProbeNotFound,
  kProbeNotBlockDevice,
  kProbeNotWholeDisk,
  kProbeReadOnly,
  kProbeSystemDisk,
  kProbeMounted,
  kProbeSwap,
  kProbeHeld,
  kProbeOpenFailed,
  kProbeBusy,
  kProbeForeignJournal,
  kProbePhaseUndo,
  kProbePhaseSave,
  kProbePhaseMark,
  kProbePhaseFindEnd,
  kProbePhaseRead,
  kProbePhaseNarrow,
  kProbePhaseRestore,
  kProbeGenuine,
  kProbeWrap,
  kProbeLostAsZeros,
  kProbeLostAsOnes,
  kProbeLostAsOldData,
  kProbeDropped,
  kProbeCache,
  kProbeReadErrors,
  kProbeFigures,
  kProbeRestored,
  kProbeRestoredEarlier,
  kProbeStopped,
  kProbeNothingToUndo,
  kProbeGenuineAdvice,
  kProbeCounterfeitAdvice,
  kProbeFixConfirm,
  kProbeFixGenuine,
  kProbeFixNotProbed,
  kProbeFixTooSmall,
  kProbeFixDone,
  kProbeFixFailed,
  kProbeStepJournal,
  kProbeStepRestoredDiffers,
  kProbeStepRefused,
  kProbeUnfinished,
  kEndNoticePassed,     // the desktop notification at the end of a run
  kEndNoticeDefective,
  kEndNoticeFailed,
  kEndNoticeStopped,
  kStoppedWithoutWrongSectors,
  kUnconfirmedResult,
  kCountsNotConfirmed,
  kEndedAtFirstSign,
  kEarlyWarningLost,
  kEarlyWarningDamaged,
  kEndNoticeUnconfirmed,
  // the desktop program's probe dialog
  kProbeEntry,
  kProbeCaption,
  kProbeListLabel,
  kProbeNoDevices,
  kProbeListFailed,
  kProbeStartButton,
  kClose,
  kProbeConfirmDesktop,
  kProbeStarting,
  kProbeStopping,
  kProbeResultGenuine,
  kProbeResultCounterfeit,
  kProbeResultUnfinished,
  kProbeResultStopped,
  kProbeResultRefused,
  kProbeResultNotAuthorized,
  kProbeResultStartFailed,
  kProbeResultKilled,
  kProbeResultExit,
  kSystemVolumeQuestion,  // the desktop programs ask (yes/no)
  kSystemVolumeRefusal,   // zandrel-cli without --system-disk
  kNotWritable,           // status line and refusal
  kSleepBlockReason,  // the login manager lists it beside the program's name
  kReadAfterRemount,
  kCount  // not a message
};

// The text of `id` in `language`; copies nothing.
const char* TextIn(MessageId id, Language language);

// The text of `id` by g_language; copies nothing.
inline const char* LangText(MessageId id) { return TextIn(id, LanguageOf(g_language)); }

// Returns one of the two texts of a pair by g_language; copies nothing.
// English reads the German text, so a pair is for texts not yet translated.
inline const char* LangText(const char* german, const char* second) {
  return g_language == 1 ? second : german;
}

// Returns one of three texts by g_language; copies nothing.
inline const char* LangText(const char* german, const char* second, const char* english) {
  return g_language == 1 ? second : g_language == 2 ? english : german;
}

}  // namespace zandrel
