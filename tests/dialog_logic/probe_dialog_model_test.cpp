// The desktop probe's logic: which devices lsblk's JSON offers, and a probe
// from the pick through the confirmation and the running command line to
// the result in words, for every way the command line can end.
#include "dialog_logic/probe_dialog_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_logic/probe_devices.h"
#include "engine_fixture.h"
#include "texts/texts.h"

namespace zandrel::testing {
namespace {

// Recorded from lsblk 2.38 with LsblkArguments() (serials shortened): a USB
// stick, an SD card in a USB reader, a card in the laptop's own slot, an
// empty slot of a reader, the system's NVMe disk, a loop device, and a
// partition as a call without -d would add it.
const char* const kLsblk = R"({
   "blockdevices": [
      {"path":"/dev/sda", "size":15376000000, "vendor":"SanDisk ", "model":"Ultra", "serial":"4C530001", "tran":"usb", "rm":true, "type":"disk", "hotplug":true},
      {"path":"/dev/sda1", "size":15374000000, "vendor":null, "model":null, "serial":null, "tran":null, "rm":true, "type":"part", "hotplug":true},
      {"path":"/dev/sdb", "size":31914983424, "vendor":"Generic-", "model":"SD/MMC", "serial":"2012090114", "tran":"usb", "rm":true, "type":"disk", "hotplug":true},
      {"path":"/dev/sdc", "size":0, "vendor":"Generic-", "model":"MS/MS-Pro", "serial":"2012090114", "tran":"usb", "rm":true, "type":"disk", "hotplug":true},
      {"path":"/dev/mmcblk0", "size":63864569856, "vendor":null, "model":null, "serial":"0x1a2b3c4d", "tran":null, "rm":false, "type":"disk", "hotplug":true},
      {"path":"/dev/loop0", "size":67108864, "vendor":null, "model":null, "serial":null, "tran":null, "rm":false, "type":"loop", "hotplug":false},
      {"path":"/dev/nvme0n1", "size":512110190592, "vendor":null, "model":"Samsung SSD 980 PRO 512GB", "serial":"S5GX", "tran":"nvme", "rm":false, "type":"disk", "hotplug":false}
   ]
})";

// The expected rows are sda, sdb and mmcblk0, in lsblk's order; sda1 (a part), sdc (size 0), loop0
// and the NVMe disk drop out. The vendor is trimmed ("SanDisk " becomes "SanDisk"), a null vendor
// or model becomes empty, and mmcblk0, whose tran is null, gets the bus "SD".
TEST(ProbeDevices, OnlyRemovableWholeDisksWithAMediumAreOffered) {
  std::vector<ProbeDevice> devices;
  ASSERT_TRUE(ParseProbeDevices(kLsblk, &devices));
  struct Row {
    const char* path;
    const char* vendor;
    const char* model;
    const char* bus;
    uint64_t bytes;
  };
  const std::vector<Row> expected = {
      {"/dev/sda", "SanDisk", "Ultra", "USB", 15376000000},
      {"/dev/sdb", "Generic-", "SD/MMC", "USB", 31914983424},
      {"/dev/mmcblk0", "", "", "SD", 63864569856},
  };
  // The size is checked first with ASSERT, so the indexing below never runs past the parsed list.
  ASSERT_EQ(devices.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(devices[i].path, expected[i].path);
    // Each field's failure streams the path, so the message names the row.
    EXPECT_EQ(devices[i].vendor, expected[i].vendor) << expected[i].path;
    EXPECT_EQ(devices[i].model, expected[i].model) << expected[i].path;
    EXPECT_EQ(devices[i].bus, expected[i].bus) << expected[i].path;
    EXPECT_EQ(devices[i].bytes, expected[i].bytes) << expected[i].path;
  }
}

// Older lsblk quotes numbers and booleans. A size of "8004304896" still parses to bytes, and sde,
// with rm and hotplug "0" and tran sata, stays out.
TEST(ProbeDevices, OlderLsblkWritesEveryColumnAsTextAndBrokenOutputIsNoList) {
  std::vector<ProbeDevice> devices;
  ASSERT_TRUE(ParseProbeDevices(R"({"blockdevices": [
      {"path":"/dev/sdd", "size":"8004304896", "vendor":"Kingston", "model":"DataTraveler 3.0", "serial":"E0D5", "tran":"usb", "rm":"1", "type":"disk", "hotplug":"1"},
      {"path":"/dev/sde", "size":"2000398934016", "vendor":"ATA", "model":"WDC WD20", "serial":"WD-1", "tran":"sata", "rm":"0", "type":"disk", "hotplug":"0"}]})",
                                &devices));
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].path, "/dev/sdd");
  EXPECT_EQ(devices[0].bytes, 8004304896u);

  // Each input that is not an object with a blockdevices array must fail. The entry pushed before
  // each call proves that a failure empties the list instead of leaving stale rows.
  for (const char* broken : {"", "lsblk: unknown column: HOTPLUG", "[]", R"({"devices": []})"}) {
    devices.push_back({});
    EXPECT_FALSE(ParseProbeDevices(broken, &devices)) << broken;
    EXPECT_TRUE(devices.empty()) << broken;
  }
}

// What `probe --json` prints, cut to the fields the dialog reads.
std::string Document(const char* kind, uint64_t claimed, uint64_t real, const char* report) {
  // The report value holds JSON escapes, so callers pass "\\n"; the results below show it decoded
  // to a newline, with a trailing one dropped.
  return std::string(R"({"version": "1.4", "command": "probe", "device": "/dev/sda", "claimed_bytes": )") +
         std::to_string(claimed) + R"(, "real_bytes": )" + std::to_string(real) + R"(, "kind": ")" + kind +
         R"(", "restored": true, "report": ")" + report + "\"}\n";
}

class ProbeDialogLogic : public ::testing::Test {
 protected:
  // The commands are the list program, the elevation program and the CLI path; with an elevation
  // program, the CLI path becomes its first argument.
  ProbeDialogModel model{ProbeCommands{"lsblk", "pkexec", "/usr/bin/zandrel-cli"}};
  // Language 0 gives the German texts that the expectations are written in; index 1 gives Russian.
  LanguageScope german{0};

  // The stick of kLsblk picked and confirmed: the call the view starts.
  ProgramCall StartOnStick() {
    model.OnDeviceList(true, kLsblk);
    model.OnSelected(0);
    // Start yields the confirmation question only when a device is picked; confirming with yes
    // yields the call. value_or keeps a failed expectation from throwing, so the test reports it
    // and goes on with an empty call.
    EXPECT_TRUE(model.OnStartClicked().has_value());
    const std::optional<ProgramCall> call = model.OnConfirmed(true);
    EXPECT_TRUE(call.has_value());
    return call.value_or(ProgramCall{});
  }
};

TEST_F(ProbeDialogLogic, TheListShowsEachDeviceAndStartWaitsForAPick) {
  // ListCall needs no device list yet: it names lsblk and its fixed arguments.
  EXPECT_EQ(model.ListCall().program, "lsblk");
  EXPECT_EQ(model.ListCall().arguments, LsblkArguments());
  const ProbeDialogState& s = model.OnDeviceList(true, kLsblk);
  // Each line is path – vendor model, size, bus. Sizes are divided by 2^30 and cut, not rounded,
  // to one decimal with a German comma: 63864569856 bytes are 59.478… GByte, shown as 59,4.
  // mmcblk0 has no vendor or model, so that part is left out.
  EXPECT_EQ(s.devices, (std::vector<std::string>{"/dev/sda – SanDisk Ultra, 14,3 GByte, USB",
                                                 "/dev/sdb – Generic- SD/MMC, 29,7 GByte, USB",
                                                 "/dev/mmcblk0 – 59,4 GByte, SD"}));
  // A list with several devices picks none, so Start stays disabled and clicking it yields no
  // question.
  EXPECT_EQ(s.selected, -1);
  EXPECT_FALSE(s.start.enabled);
  EXPECT_FALSE(model.OnStartClicked().has_value());
  EXPECT_TRUE(model.OnSelected(1).start.enabled);
  // An index past the three devices counts as no pick.
  EXPECT_FALSE(model.OnSelected(7).start.enabled);

  // An empty array still parses, so the list is empty and the status says no devices rather than
  // reporting an error.
  EXPECT_TRUE(model.OnDeviceList(true, R"({"blockdevices": []})").devices.empty());
  EXPECT_EQ(model.State().status, LangText(MessageId::kProbeNoDevices));
  // A failed lsblk puts its output, with the trailing newline removed, after the program name in
  // the status.
  EXPECT_EQ(model.OnDeviceList(false, "lsblk: not found\n").status,
            "Die Liste der Geräte ließ sich nicht lesen (lsblk: lsblk: not found).");
  // One device is picked at once.
  EXPECT_EQ(model.OnDeviceList(true, R"({"blockdevices": [
      {"path":"/dev/sdf", "size":1048576, "tran":"usb", "rm":true, "type":"disk", "hotplug":true}]})").selected,
            0);
  // With the only device picked automatically, Start is usable at once.
  EXPECT_TRUE(model.State().start.enabled);
}

TEST_F(ProbeDialogLogic, TheQuestionNamesTheDeviceAndYesStartsTheCommandLineElevated) {
  model.OnDeviceList(true, kLsblk);
  model.OnSelected(0);
  const std::optional<MessageBoxRequest> question = model.OnStartClicked();
  ASSERT_TRUE(question.has_value());
  EXPECT_TRUE(question->question);
  // rfind at position 0 checks that the question begins with the device's list line and a blank
  // line.
  EXPECT_EQ(question->text.rfind("/dev/sda – SanDisk Ultra, 14,3 GByte, USB\n\n", 0), 0u) << question->text;
  // Answering no gives no call and leaves the dialog idle.
  EXPECT_FALSE(model.OnConfirmed(false).has_value());
  EXPECT_FALSE(model.State().busy);

  {
    // The language at confirm time sets --lang: ru here, and de for the second model once this
    // scope has ended.
    LanguageScope russian{1};
    const std::optional<ProgramCall> call = model.OnConfirmed(true);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->program, "pkexec");
    // --yes is passed because the dialog has already asked; the device path comes last.
    EXPECT_EQ(call->arguments, (std::vector<std::string>{"/usr/bin/zandrel-cli", "--lang", "ru", "--json", "probe",
                                                         "--yes", "/dev/sda"}));
  }
  const ProbeDialogState& s = model.State();
  EXPECT_TRUE(s.busy);
  EXPECT_FALSE(s.start.enabled);
  // While busy, Start and Refresh are disabled, so the device cannot change under a running probe.
  EXPECT_FALSE(s.refresh.enabled);
  EXPECT_EQ(s.close.text, "Прервать");  // labelled when it started
  // No second probe while one runs.
  EXPECT_FALSE(model.OnStartClicked().has_value());

  // With an empty elevation program the CLI itself is the program, so --lang is the first
  // argument; pick 2 is mmcblk0 in the parsed order.
  ProbeDialogModel plain(ProbeCommands{"lsblk", "", "/opt/zandrel-cli"});
  plain.OnDeviceList(true, kLsblk);
  plain.OnSelected(2);
  const std::optional<ProgramCall> call = plain.OnConfirmed(true);
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->program, "/opt/zandrel-cli");
  EXPECT_EQ(call->arguments,
            (std::vector<std::string>{"--lang", "de", "--json", "probe", "--yes", "/dev/mmcblk0"}));
}

TEST_F(ProbeDialogLogic, PhaseLinesShowWhileItRunsAndCancelWaitsForTheRestore) {
  StartOnStick();
  // Until a phase line arrives, the status keeps the starting text.
  EXPECT_EQ(model.State().status, "Wird gestartet …");
  // The device description on stderr is no phase and leaves the status as it was; a phase line
  // replaces it, with its trailing newline removed.
  model.OnErrorLine("Gerät: /dev/sda, SanDisk Ultra, Seriennummer 4C530001, 14663 MByte, Anschluss: usb\n");
  EXPECT_EQ(model.State().status, "Wird gestartet …");
  EXPECT_EQ(model.OnErrorLine("Blöcke werden markiert …\n").status, "Blöcke werden markiert …");

  // OnCancel returns true while a probe runs and only asks it to stop. Close is disabled, so the
  // dialog cannot go away before the command line has restored the device.
  EXPECT_TRUE(model.OnCancel());
  EXPECT_EQ(model.State().status, LangText(MessageId::kProbeStopping));
  EXPECT_FALSE(model.State().close.enabled);
  // The phases of the restore do not hide that it is stopping.
  EXPECT_EQ(model.OnErrorLine("Blöcke werden wiederhergestellt …").status, LangText(MessageId::kProbeStopping));
  EXPECT_TRUE(model.State().busy);

  // Exit status 130 with kind stopped gives the cancelled text followed by the decoded report.
  model.OnOutput(Document("stopped", 15376000000, 0, "Angehalten. Alle überschriebenen Blöcke sind wiederhergestellt.\\n"));
  const ProbeDialogState& s = model.OnFinished(130, false);
  // Finishing clears busy and enables close again, now labelled to close rather than to cancel.
  EXPECT_FALSE(s.busy);
  EXPECT_TRUE(s.close.enabled);
  EXPECT_EQ(s.close.text, "Schließen");
  EXPECT_EQ(s.result, "Die Prüfung wurde abgebrochen.\n\nAngehalten. Alle überschriebenen Blöcke sind wiederhergestellt.");
  EXPECT_FALSE(model.OnCancel());  // nothing runs: the dialog closes
}

TEST_F(ProbeDialogLogic, EveryWayTheCommandLineEndsIsSaidInWords) {
  // 1099511627776 claimed and 68719476736 real bytes appear in the counterfeit result as 1 TByte
  // and 64 GByte.
  const std::string wrap = Document("wrap-around", 1099511627776, 68719476736, "Fälschung: …\\nAls Nächstes: …\\n");
  struct Case {
    const char* name;
    std::string stdoutText;
    std::vector<std::string> stderrLines;
    int exitStatus;
    bool crashed;
    const char* result;
  };
  const std::vector<Case> cases = {
      {"genuine", Document("genuine", 15376000000, 15376000000, "Das Gerät hält …\\n"), {}, 0, false,
       "Ergebnis: echt, 14,3 GByte wie angegeben.\n\nDas Gerät hält …"},
      {"counterfeit", wrap, {"Blöcke werden gelesen …", "Fälschung: …"}, 1, false,
       "Ergebnis: gefälscht oder defekt. Nutzbar sind nur 64 GByte von angegebenen 1 TByte.\n\n"
       "Fälschung: …\nAls Nächstes: …"},
      {"unfinished", Document("unfinished", 1, 0, "Nicht beendet: …\\n"), {}, 2, false,
       "Die Prüfung konnte nicht beendet werden.\n\nNicht beendet: …"},
      {"refused before probing", "", {"'/dev/sda' ist eingehängt (/media/stick); bitte zuerst aushängen."}, 3, false,
       "Die Prüfung wurde abgelehnt; auf das Gerät wurde nichts geschrieben.\n\n"
       "'/dev/sda' ist eingehängt (/media/stick); bitte zuerst aushängen."},
      {"password dialog dismissed", "", {"Error executing command as another user: Not authorized"}, 126, false,
       "Die Prüfung wurde nicht gestartet: Die Berechtigung dazu wurde nicht erteilt.\n\n"
       "Error executing command as another user: Not authorized"},
      {"killed", "", {"Blöcke werden markiert …"}, 0, true,
       "Die Prüfung endete unerwartet. Was sie überschrieben hat, stellt die nächste Prüfung dieses Geräts "
       "zuerst wieder her (oder 'zandrel-cli probe --undo /dev/sda')."},
      {"something else answered", "not json", {"usage: …"}, 4, false,
       "zandrel-cli endete mit dem Status 4.\n\nusage: …"},
  };
  // Every case reuses the one model. StartOnStick lists, picks and confirms again, which works
  // only because the previous case's finish left Start enabled, as checked at the end of the loop.
  for (const Case& c : cases) {
    StartOnStick();
    // With JSON on stdout, the words after the summary come from the report. Without JSON
    // (refused, not authorized, something else), the stderr lines follow the summary instead.
    for (const std::string& line : c.stderrLines) model.OnErrorLine(line);
    // stdout arrives in pieces.
    model.OnOutput(c.stdoutText.substr(0, c.stdoutText.size() / 2));
    model.OnOutput(c.stdoutText.substr(c.stdoutText.size() / 2));
    // crashed overrides the exit status: the killed case reports 0 yet gets the unexpected-end
    // text with the undo command.
    EXPECT_EQ(model.OnFinished(c.exitStatus, c.crashed).result, c.result) << c.name;
    EXPECT_TRUE(model.State().start.enabled) << c.name;
  }

  StartOnStick();
  // When the process cannot be started, the result names the program that was to be started, here
  // the elevation program, and the dialog is no longer busy.
  EXPECT_EQ(model.OnStartFailed("No such file or directory").result,
            "'pkexec' ließ sich nicht starten: No such file or directory");
  EXPECT_FALSE(model.State().busy);
}

}  // namespace
}  // namespace zandrel::testing
