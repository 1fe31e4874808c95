// The texts of `zandrel-cli probe`, formatted from the text table by
// g_language. Sizes are in MByte (2^20 bytes); "%s" is a device
// path unless said otherwise.
#pragma once

#include <string>

namespace zandrel::cli {

// The device as sysfs describes it: path, vendor and model, serial, size in
// MByte, bus.
std::string ProbeDeviceText(const std::string& path, const std::string& vendorModel,
                            const std::string& serial, unsigned long long mb, const std::string& bus);
// Asks for the device's name (the second %s) to be typed.
std::string ProbeConfirmText(const std::string& path, const std::string& name);
const char* ProbeNotConfirmedText();

// Refusals before anything is written; the second %s is the detail (mount
// point, swap, holder) where there is one.
const char* ProbeNotFoundText();      // %s path, %s system text
const char* ProbeNotBlockDeviceText();
const char* ProbeNotWholeDiskText();
const char* ProbeReadOnlyText();
const char* ProbeSystemDiskText();    // %s path, %s mount point
const char* ProbeMountedText();       // %s path, %s mount point
const char* ProbeSwapText();          // %s path, %s swap
const char* ProbeHeldText();          // %s path, %s holder
const char* ProbeOpenFailedText();    // %s path, %s system text
const char* ProbeBusyText();
const char* ProbeForeignJournalText();  // %s the journal

// One line per phase on stderr.
const char* ProbePhaseText(int phase);

// The result: claimed and real MByte, addresses in bytes.
std::string ProbeGenuineText(unsigned long long claimedMB);
std::string ProbeWrapText(unsigned long long claimedMB, unsigned long long realMB,
                          unsigned long long from, unsigned long long onto);
std::string ProbeDroppedText(unsigned long long claimedMB, unsigned long long realMB,
                             unsigned long long firstBad, int lostAs);
std::string ProbeCacheText(unsigned long long claimedMB, unsigned long long realMB,
                           unsigned long long firstBad);
std::string ProbeReadErrorsText(unsigned long long claimedMB, unsigned long long realMB,
                                unsigned long long firstBad, const std::string& systemText);
std::string ProbeFiguresText(unsigned long long written, unsigned long long read, double seconds);
const char* ProbeRestoredText();
const char* ProbeRestoredEarlierText();
const char* ProbeStoppedText();
const char* ProbeNothingToUndoText();
// What to do next.
const char* ProbeGenuineAdvice();
// The path goes into the --fix command it offers.
std::string ProbeCounterfeitAdvice(unsigned long long realMB, const std::string& path);
// --fix: the new partition (MByte) and its file system ("FAT32", "exFAT").
std::string ProbeFixConfirmText(const std::string& path, const std::string& name, unsigned long long mb,
                                const std::string& fileSystem);
const char* ProbeFixGenuineText();   // %s path
const char* ProbeFixNotProbedText(); // %s path
const char* ProbeFixTooSmallText();  // %s path
std::string ProbeFixDoneText(const std::string& path, unsigned long long mb, const std::string& fileSystem);
// %s the tool that failed and what it said.
const char* ProbeFixFailedText();
// Could not finish: the failed step, the journal, the device.
std::string ProbeUnfinishedText(int failedStep, const std::string& systemText,
                                const std::string& journal, const std::string& device);

}  // namespace zandrel::cli
