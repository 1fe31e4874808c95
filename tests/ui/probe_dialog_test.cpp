// The probe dialog against stand-ins for lsblk, pkexec and zandrel-cli:
// the list, the question naming the device, the phase while the command
// line runs, its result in words, and Cancel reaching the command line
// through its terminal as Ctrl+C does, the dialog staying open until the
// command line has restored and ended.
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "texts/texts.h"
#include "ui/message_box.h"
#include "ui/probe_dialog.h"

namespace zandrel::test {
namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Three disks in lsblk's JSON form. SetUp waits for two list entries, and /dev/nvme0n1 is the one
// left out: it is the only disk with both "rm" and "hotplug" false. /dev/sda's 1099511627776 bytes
// are 2^40, which the list shows as "1 TByte".
const char* const kLsblk = R"({"blockdevices": [
  {"path":"/dev/sda", "size":1099511627776, "vendor":"Generic ", "model":"Flash Disk", "serial":"FBA1", "tran":"usb", "rm":true, "type":"disk", "hotplug":true},
  {"path":"/dev/nvme0n1", "size":512110190592, "vendor":null, "model":"Samsung SSD 980", "serial":"S5GX", "tran":"nvme", "rm":false, "type":"disk", "hotplug":false},
  {"path":"/dev/mmcblk0", "size":63864569856, "vendor":null, "model":null, "serial":"0x1a2b", "tran":null, "rm":false, "type":"disk", "hotplug":true}]})";

// zandrel-cli probe as it answers for a 1 TiB stick that wraps at 64 GiB:
// its stderr lines, then its JSON (cut to what matters here), exit 1. With
// the file "hold" beside it, it waits after marking instead, and a SIGINT
// makes it restore and end with 130. Without a controlling terminal it
// ends at once with 8.
const char* const kCli = R"(#!/bin/sh
here=$(dirname "$0")
# Cancel reaches it through its controlling terminal, which must be there.
: </dev/tty || exit 8
printf '%s\n' "$@" > "$here/arguments"
echo 'Gerät: /dev/sda, Generic Flash Disk, Seriennummer FBA1, 1048576 MByte, Anschluss: usb' >&2
echo 'Blöcke werden gesichert …' >&2
echo 'Blöcke werden markiert …' >&2
stopped() {
  echo 'Blöcke werden wiederhergestellt …' >&2
  cat <<'JSON'
{"command": "probe", "kind": "stopped", "claimed_bytes": 1099511627776,
 "report": "Angehalten. Alle überschriebenen Blöcke sind wiederhergestellt.\n"}
JSON
}
if [ -e "$here/hold" ]; then
  trap 'kill $pid; stopped; exit 130' INT
  sleep 60 >/dev/null 2>&1 &
  pid=$!
  wait $pid
  exit 9
fi
echo 'Das Ende des Speichers wird gesucht …' >&2
echo 'Blöcke werden wiederhergestellt …' >&2
cat <<'JSON'
{
  "version": "1.4",
  "command": "probe",
  "device": "/dev/sda",
  "claimed_bytes": 1099511627776,
  "real_bytes": 68719476736,
  "kind": "wrap-around",
  "wrap": {"from_byte": 69793218560, "onto_byte": 1073741824},
  "restored": true,
  "report": "Fälschung: Das Gerät gibt 1048576 MByte an, speichert aber nur 65536 MByte.\nAlle überschriebenen Blöcke sind wiederhergestellt und geprüft.\n"
}
JSON
exit 1
)";

// Each test gets a fresh temporary folder with three executable scripts and the German texts.
// Message boxes are answered without blocking, and the dialog is shown with its device list
// already loaded.
class ProbeDialogTest : public ::testing::Test {
 protected:
  // The scripts must exist before the dialog is made, because it is given their paths.
  // QTRY_COMPARE spins the event loop until the list built from the lsblk script's output holds
  // both devices.
  void SetUp() override {
    // A failed ASSERT in SetUp returns from SetUp only, and gtest then skips the test body.
    ASSERT_TRUE(m_dir.isValid());
    // Language 0 is the one whose texts the expectations below are written in ("Abbrechen",
    // "Schließen", the result headlines).
    SetLanguage(0);
    Script("lsblk", std::string("#!/bin/sh\ncat <<'EOF'\n") + kLsblk + "\nEOF\n");
    // exec replaces the shell with the command it is given. zandrel-cli therefore runs with the
    // dialog's arguments as they are, and with no change of user.
    Script("pkexec", "#!/bin/sh\nexec \"$@\"\n");
    Script("zandrel-cli", kCli);
    // Boxes are recorded instead of waiting for a click. The tests read them with TakeShown and
    // set the answer to questions with AnswerQuestionsWith.
    MessageBox::AnswerAutomatically(true);
    m_dialog = std::make_unique<CProbeDialog>(
        nullptr, ProbeCommands{Path("lsblk"), Path("pkexec"), Path("zandrel-cli")});
    m_dialog->show();
    QTRY_COMPARE(List()->count(), 2);
  }
  // The dialog is destroyed while boxes are still answered automatically, so nothing shown while
  // it closes can block. TakeShown then drops any records left over, so they never reach the next
  // test.
  void TearDown() override {
    m_dialog.reset();
    MessageBox::AnswerAutomatically(false);
    MessageBox::TakeShown();
  }

  // Names a file in the temporary folder. It is used for the scripts, for the "hold" marker and
  // for the "arguments" file that the zandrel-cli script writes.
  std::string Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }
  // Writes the text and adds the owner's execute bit. An empty text, as used for "hold", only
  // makes the marker file.
  void Script(const char* name, const std::string& text) {
    QFile file(QString::fromStdString(Path(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.c_str());
    file.setPermissions(file.permissions() | QFile::ExeOwner);
  }
  // Looks a control up by object name. A missing one records a failure naming it and yields
  // nullptr.
  template <typename Control>
  Control* Child(const char* name) const {
    auto* control = m_dialog->findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QListWidget* List() const { return Child<QListWidget>("devices"); }
  QString Status() const { return Child<QLabel>("status")->text(); }
  QString Result() const { return Child<QPlainTextEdit>("result")->toPlainText(); }
  QPushButton* Button(const char* name) const { return Child<QPushButton>(name); }

  QTemporaryDir m_dir;
  std::unique_ptr<CProbeDialog> m_dialog;
};

TEST_F(ProbeDialogTest, AConfirmedProbeShowsItsPhaseAndThenTheCounterfeitWithItsRealCapacity) {
  EXPECT_EQ(List()->item(0)->text(), U("/dev/sda – Generic Flash Disk, 1 TByte, USB"));
  EXPECT_EQ(List()->item(1)->text(), U("/dev/mmcblk0 – 59,4 GByte, SD"));
  EXPECT_FALSE(Button("start")->isEnabled());

  // No: nothing starts.
  List()->setCurrentRow(0);
  // No to the question: the "arguments" file stays absent, because the script writes it as its
  // first step after the terminal check.
  MessageBox::AnswerQuestionsWith(false);
  QTest::mouseClick(Button("start"), Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("arguments"))));
  EXPECT_TRUE(Result().isEmpty());

  MessageBox::AnswerQuestionsWith(true);
  QTest::mouseClick(Button("start"), Qt::LeftButton);
  // Two boxes: the refused question from the first click, then the confirmed one. The confirmed
  // question names the device in its list form, followed by a blank line.
  const std::vector<MessageBox::Shown> shown = MessageBox::TakeShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[1].text.startsWith(U("/dev/sda – Generic Flash Disk, 1 TByte, USB\n\n"))) << shown[1].text.toStdString();
  EXPECT_TRUE(Child<QProgressBar>("busy")->isVisible());
  EXPECT_FALSE(List()->isEnabled());
  EXPECT_EQ(Button("close")->text(), U("Abbrechen"));

  QTRY_VERIFY(!Result().isEmpty());
  // The headline comes from the JSON. real_bytes 68719476736 = 2^36 gives "64 GByte", and
  // claimed_bytes 2^40 gives "1 TByte". The script's report follows after a blank line, without
  // its final newline.
  EXPECT_EQ(Result(), U("Ergebnis: gefälscht oder defekt. Nutzbar sind nur 64 GByte von angegebenen 1 TByte.\n\n"
                        "Fälschung: Das Gerät gibt 1048576 MByte an, speichert aber nur 65536 MByte.\n"
                        "Alle überschriebenen Blöcke sind wiederhergestellt und geprüft."));
  EXPECT_FALSE(Child<QProgressBar>("busy")->isVisible());
  EXPECT_EQ(Button("close")->text(), U("Schließen"));
  EXPECT_TRUE(Button("start")->isEnabled());

  QFile arguments(QString::fromStdString(Path("arguments")));
  ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
  // The script prints one argument per line. The dialog passes the language code, JSON output, the
  // probe command, --yes (the dialog already asked) and the chosen path. pkexec's script adds
  // nothing.
  EXPECT_EQ(QString::fromUtf8(arguments.readAll()), U("--lang\nde\n--json\nprobe\n--yes\n/dev/sda\n"));
}

TEST_F(ProbeDialogTest, CancelStopsTheCommandLineAndWaitsForItsRestore) {
  // With "hold" present, the script waits after its marking line until a SIGINT arrives.
  Script("hold", "");
  List()->setCurrentRow(1);
  QTest::mouseClick(Button("start"), Qt::LeftButton);
  // The status follows the last stderr line, so this waits until the script has reached its wait.
  QTRY_COMPARE(Status(), U("Blöcke werden markiert …"));
  EXPECT_TRUE(Child<QProgressBar>("busy")->isVisible());

  // While running, the close button asks the command line to stop instead of closing. The dialog
  // shows that it is stopping and disables the button so that the stop is not sent twice.
  QTest::mouseClick(Button("close"), Qt::LeftButton);
  EXPECT_EQ(Status(), U(LangText(MessageId::kProbeStopping)));
  EXPECT_FALSE(Button("close")->isEnabled());
  EXPECT_TRUE(m_dialog->isVisible());

  // The script's INT trap ends the sleep, prints the "stopped" JSON and exits with 130. This
  // produces the cancelled headline plus the script's report.
  QTRY_VERIFY(!Result().isEmpty());
  EXPECT_EQ(Result(), U("Die Prüfung wurde abgebrochen.\n\n"
                        "Angehalten. Alle überschriebenen Blöcke sind wiederhergestellt."));
  EXPECT_TRUE(m_dialog->isVisible());
  // Only now, with the command line ended, does the close button close the dialog.
  QTest::mouseClick(Button("close"), Qt::LeftButton);
  EXPECT_FALSE(m_dialog->isVisible());
}

}  // namespace
}  // namespace zandrel::test
