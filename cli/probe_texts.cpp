/*
 * Builds the texts of the probe command. Each function looks its message up in the text table with
 * LangText, and where the message takes arguments it fills them in with FormatText and returns a
 * finished string. Functions that return const char* hand back the template itself, placeholders
 * and all, so the caller supplies the arguments that the header lists. Three functions first turn
 * an integer code into one of several message ids, and the chosen text is what gets formatted.
 */
#include "cli/probe_texts.h"

#include "engine/text_format.h"
#include "texts/texts.h"

namespace zandrel::cli {

std::string ProbeDeviceText(const std::string& path, const std::string& vendorModel,
                            const std::string& serial, unsigned long long mb, const std::string& bus) {
  // The arguments go to FormatText in parameter order, so the template's placeholders must follow
  // path, vendor and model, serial, size, bus.
  return FormatText(LangText(MessageId::kProbeDevice), path, vendorModel, serial, mb, bus);
}

std::string ProbeConfirmText(const std::string& path, const std::string& name) {
  return FormatText(LangText(MessageId::kProbeConfirm), path, name);
}

// Returned unformatted; this message takes no arguments in the calls shown here.
const char* ProbeNotConfirmedText() { return LangText(MessageId::kProbeNotConfirmed); }
const char* ProbeNotFoundText() { return LangText(MessageId::kProbeNotFound); }
const char* ProbeNotBlockDeviceText() { return LangText(MessageId::kProbeNotBlockDevice); }
const char* ProbeNotWholeDiskText() { return LangText(MessageId::kProbeNotWholeDisk); }
const char* ProbeReadOnlyText() { return LangText(MessageId::kProbeReadOnly); }
const char* ProbeSystemDiskText() { return LangText(MessageId::kProbeSystemDisk); }
const char* ProbeMountedText() { return LangText(MessageId::kProbeMounted); }
const char* ProbeSwapText() { return LangText(MessageId::kProbeSwap); }
const char* ProbeHeldText() { return LangText(MessageId::kProbeHeld); }
const char* ProbeOpenFailedText() { return LangText(MessageId::kProbeOpenFailed); }
const char* ProbeBusyText() { return LangText(MessageId::kProbeBusy); }
const char* ProbeForeignJournalText() { return LangText(MessageId::kProbeForeignJournal); }

// Codes 0 to 5 pick a named phase; every other value, whether negative, 6 or higher, falls to the
// restore text. For example, phase 9 shows the restore line.
const char* ProbePhaseText(int phase) {
  switch (phase) {
    case 0: return LangText(MessageId::kProbePhaseUndo);
    case 1: return LangText(MessageId::kProbePhaseSave);
    case 2: return LangText(MessageId::kProbePhaseMark);
    case 3: return LangText(MessageId::kProbePhaseFindEnd);
    case 4: return LangText(MessageId::kProbePhaseRead);
    case 5: return LangText(MessageId::kProbePhaseNarrow);
    default: return LangText(MessageId::kProbePhaseRestore);
  }
}

// The only argument is the claimed size, since a genuine device's real size equals it.
std::string ProbeGenuineText(unsigned long long claimedMB) {
  return FormatText(LangText(MessageId::kProbeGenuine), claimedMB);
}

std::string ProbeWrapText(unsigned long long claimedMB, unsigned long long realMB,
                          unsigned long long from, unsigned long long onto) {
  return FormatText(LangText(MessageId::kProbeWrap), claimedMB, realMB, from, onto);
}

std::string ProbeDroppedText(unsigned long long claimedMB, unsigned long long realMB,
                             unsigned long long firstBad, int lostAs) {
  // The lostAs code chooses the fill the lost area reads back as: 2 is zeros, 3 is ones, and any
  // other value, such as 0 or 1, is old data. The chosen phrase becomes the last argument of the
  // dropped message.
  const char* what = lostAs == 2 ? LangText(MessageId::kProbeLostAsZeros)
                     : lostAs == 3 ? LangText(MessageId::kProbeLostAsOnes)
                                   : LangText(MessageId::kProbeLostAsOldData);
  return FormatText(LangText(MessageId::kProbeDropped), claimedMB, realMB, firstBad, what);
}

std::string ProbeCacheText(unsigned long long claimedMB, unsigned long long realMB,
                           unsigned long long firstBad) {
  return FormatText(LangText(MessageId::kProbeCache), claimedMB, realMB, firstBad);
}

std::string ProbeReadErrorsText(unsigned long long claimedMB, unsigned long long realMB,
                                unsigned long long firstBad, const std::string& systemText) {
  // The system text is passed through unchanged as the fourth argument, after the three figures.
  return FormatText(LangText(MessageId::kProbeReadErrors), claimedMB, realMB, firstBad, systemText);
}

// Seconds stays a double here, so the template's placeholder decides how many decimals are shown.
std::string ProbeFiguresText(unsigned long long written, unsigned long long read, double seconds) {
  return FormatText(LangText(MessageId::kProbeFigures), written, read, seconds);
}

const char* ProbeRestoredText() { return LangText(MessageId::kProbeRestored); }
const char* ProbeRestoredEarlierText() { return LangText(MessageId::kProbeRestoredEarlier); }
const char* ProbeStoppedText() { return LangText(MessageId::kProbeStopped); }
const char* ProbeNothingToUndoText() { return LangText(MessageId::kProbeNothingToUndo); }
const char* ProbeGenuineAdvice() { return LangText(MessageId::kProbeGenuineAdvice); }

std::string ProbeCounterfeitAdvice(unsigned long long realMB, const std::string& path) {
  return FormatText(LangText(MessageId::kProbeCounterfeitAdvice), realMB, path);
}

std::string ProbeFixConfirmText(const std::string& path, const std::string& name, unsigned long long mb,
                                const std::string& fileSystem) {
  // The order of the arguments differs from the parameter list: name moves from second to last,
  // after mb and fileSystem. The template's placeholders must follow path, size, file system,
  // name.
  return FormatText(LangText(MessageId::kProbeFixConfirm), path, mb, fileSystem, name);
}

const char* ProbeFixGenuineText() { return LangText(MessageId::kProbeFixGenuine); }
const char* ProbeFixNotProbedText() { return LangText(MessageId::kProbeFixNotProbed); }
const char* ProbeFixTooSmallText() { return LangText(MessageId::kProbeFixTooSmall); }

std::string ProbeFixDoneText(const std::string& path, unsigned long long mb, const std::string& fileSystem) {
  return FormatText(LangText(MessageId::kProbeFixDone), path, mb, fileSystem);
}

const char* ProbeFixFailedText() { return LangText(MessageId::kProbeFixFailed); }

std::string ProbeUnfinishedText(int failedStep, const std::string& systemText,
                                const std::string& journal, const std::string& device) {
  // Steps 1 and 2 both report the journal, 5 reports that the restored data differs, and every
  // other value (0, 3, 4, 6 and up) reports a refusal.
  const MessageId step = failedStep == 1 || failedStep == 2 ? MessageId::kProbeStepJournal
                         : failedStep == 5                  ? MessageId::kProbeStepRestoredDiffers
                                                            : MessageId::kProbeStepRefused;
  // The step's own text is looked up first and becomes the first argument, ahead of the system
  // text, journal and device.
  return FormatText(LangText(MessageId::kProbeUnfinished), LangText(step), systemText, journal, device);
}

}  // namespace zandrel::cli
