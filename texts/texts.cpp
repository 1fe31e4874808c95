#include "texts/texts.h"

#include <cstddef>
#include <iterator>

#include "texts/version.h"

namespace zandrel {

int32_t g_language = 0;

void SetLanguage(int32_t language) { g_language = language; }

namespace {

struct Row {
  MessageId id;
  const char* text[kLanguageCount];  // by Language
};

// German, the second language, English. The second language's texts keep the
// quirks users know ("%llld", "Details:" running on into the next line,
// "version 1.3"); English has the clean form.
constexpr Row kRows[] = {
    {MessageId::kFileOpenFailed,
     {"Fehler beim Öffnen der Datei '%s'.",
      "Ошибка открытия файла '%s'.",
      "Error opening the file '%s'."}},
    {MessageId::kFileReadFailed,
     {"Fehler beim Lesen der Datei '%s', Offset 0x%llx.",
      "Ошибка чтения файла '%s', offset 0x%llx.",
      "Error reading the file '%s', offset 0x%llx."}},
    {MessageId::kFileSizeNotWholeUnits,
     {"Fehler: Größe der Datei '%s' ist kein Vielfaches von %llu Byte.\r\n"
      "Möglicherweise liegen Fehler im Dateisystem vor.\r\n",
      "Ошибка: Размер файла '%s' не совпадает с %llu байтом.\r\n"
      "Похоже, что файловая система повреждена.\r\n",
      "Error: the size of the file '%s' is not a multiple of %llu bytes.\r\n"
      "The file system may have errors.\r\n"}},
    {MessageId::kTestDataMissing,
     {"Hier ist was faul: %llu MByte Testdaten erwartet,\r\n"
      "aber nur %llu gefunden!\r\n"
      "Möglicherweise liegen Fehler im Dateisystem vor oder\r\n"
      "ein anderer Prozess hat zwischenzeitlich Dateien gelöscht.\r\n",
      "Шеф, здесь что-то не так.. %llu MByte тестовых данных\r\n"
      "ожидалось, но только %llu найдено!\r\n"
      "Вероятно, файловая система повреждена или другой\r\n"
      "процесс удалил некоторые тестовые файлы.\r\n",
      "Something is wrong here: %llu MByte of test data expected,\r\n"
      "but only %llu found!\r\n"
      "The file system may have errors, or\r\n"
      "another process has deleted files in the meantime.\r\n"}},
    {MessageId::kOnlyPartTested,
     {"Achtung: Nur %llu von %llu MByte getestet.\r\n",
      "Внимание: Только %llu из %llu МБайт проверено.\r\n",
      "Warning: only %llu of %llu MByte tested.\r\n"}},
    {MessageId::kMediumDoesNotKeepData,
     {"Der Datenträger behält nicht, was auf ihn geschrieben wird: Zufallsdaten, die dieser "
      "Test geschrieben hat, ließen sich nicht unverändert zurücklesen. Der Datenträger ist "
      "defekt (womöglich unbemerkt schreibgeschützt); auch scheinbar fehlerfreie Testdaten "
      "können von einem früheren Test stammen.\r\n",
      "Диск не сохраняет то, что на него записывается: случайные данные, записанные этим "
      "тестом, не удалось прочитать обратно без изменений. Диск неисправен (возможно, "
      "незаметно стал доступен только для чтения); даже на вид безошибочные тестовые данные "
      "могут остаться от предыдущего теста.\r\n",
      "The medium does not keep what is written to it: random data written by this "
      "test could not be read back unchanged. The medium is defective (perhaps "
      "silently write-protected); even test data that look intact may be left over "
      "from an earlier test.\r\n"}},
    {MessageId::kFileWriteFailed,
     {"Fehler beim Schreiben der Datei '%s', Offset 0x%llx.",
      "Ошибка записи файла '%s', смещение 0x%llx.",
      "Error writing the file '%s', offset 0x%llx."}},
    {MessageId::kTargetVolumeGone,
     {"Das Ziel '%s' liegt nicht mehr auf dem Datenträger, auf dem der Test begann "
      "(wurde der Datenträger entfernt?).\r\n",
      "Цель '%s' больше не находится на диске, на котором начался тест "
      "(диск был извлечён?).\r\n",
      "The target '%s' is no longer on the medium on which the test began "
      "(was the medium removed?).\r\n"}},
    {MessageId::kUnexpectedError,
     {"Unerwarteter Fehler: %s\r\n",
      "Непредвиденная ошибка: %s\r\n",
      "Unexpected error: %s\r\n"}},
    {MessageId::kFileCreateFailed,
     {"Fehler beim Anlegen der Datei '%s'.",
      "Ошибка создания файла '%s'.",
      "Error creating the file '%s'."}},
    {MessageId::kFileWriteFailedWriteOn,
     {"Fehler beim Schreiben der Datei '%s', Offset 0x%llx.\r\n"
      "Bis hierher geschriebene Testdaten können trotzdem geprüft werden.",
      "Ошибка записи файла '%s', смещение 0x%llx.\r\n"
      "По-прежнему можно проверить тестовые данные, записанные до этого момента.",
      "Error writing the file '%s', offset 0x%llx.\r\n"
      "The test data written up to here can still be verified."}},
    {MessageId::kFileFlushFailed,
     {"Fehler beim Finalisieren der Datei '%s'.",
      "Ошибка финализации файла '%s'.",
      "Error finalizing the file '%s'."}},
    {MessageId::kFileCloseFailed,
     {"Fehler beim Schließen der Datei '%s'.",
      "Ошибка закрытия файла '%s'.",
      "Error closing the file '%s'."}},
    {MessageId::kMediumFullEarly,
     {"Datenträger schneller als erwartet voll!\r\n"
      "Zu Beginn waren %lld MByte frei, aber es konnten nur\r\n"
      "%lld MByte geschrieben werden.\r\n",
      "Диск был заполнен раньше, чем ожидалось!\r\n"
      "Было доступно %llld МБайт, но только\r\n"
      "%lld МБайт удалось записать.\r\n",
      "Medium full sooner than expected!\r\n"
      "At the start %lld MByte were free, but only\r\n"
      "%lld MByte could be written.\r\n"}},
    {MessageId::kAccessError,
     {"Fehler beim Zugriff auf das Ziel.",
      "Ошибка доступа",
      "Error accessing the target."}},
    {MessageId::kNotEnoughSpace,
     {"Nicht genügend Speicherplatz für die angeforderte Datenmenge!",
      "Недостаточно свободного пространства!",
      "Not enough free space for the requested amount of data!"}},
    {MessageId::kFreeSpaceCaption,
     {"gesamter freier Platz (%llu MByte)",
      "Весь доступный объём (%llu MByte)",
      "all free space (%llu MByte)"}},
    {MessageId::kSectorPluralSuffix,
     {"en",
      "s",
      "s"}},
    {MessageId::kDefectReport,
     {"%s%sDer Datenträger ist wahrscheinlich defekt.\r\n"
      "%s OK (%llu Sektor%s)\r\n"
      "%s DATEN VERLOREN (%llu Sektor%s)\r\n"
      "Details:\r\n"
      "%s überschrieben (%llu Sektor%s)\r\n"
      "%s leicht verfälscht (< 8 Bit/Sektor, %llu Sektor%s)\r\n"
      "%s mit Datenmüll (%llu Sektor%s)\r\n"
      "%s mehrfach genutzt (%llu Sektor%s)\r\n"
      "Erster Fehler bei Offset: 0x%016llx\r\n"
      "Soll: 0x%016llx\r\n"
      "Ist: 0x%016llx\r\n"
      "Zandrel Version 1.3\r\n",
      "%s%sThe media is likely to be defective.\r\n"
      "%s OK (%llu sector%s)\r\n"
      "%s DATA LOST (%llu sector%s)\r\n"
      "Details:%s overwritten (%llu sector%s)\r\n"
      "%s slightly changed (< 8 bit/sector, %llu sector%s)\r\n"
      "%s corrupted (%llu sector%s)\r\n"
      "%s aliased memory (%llu sector%s)\r\n"
      "First error at offset: 0x%016llx\r\n"
      "Expected: 0x%016llx\r\n"
      "Found: 0x%016llx\r\n"
      "Zandrel version 1.3\r\n",
      "%s%sThe medium is probably defective.\r\n"
      "%s OK (%llu sector%s)\r\n"
      "%s DATA LOST (%llu sector%s)\r\n"
      "Details:\r\n"
      "%s overwritten (%llu sector%s)\r\n"
      "%s slightly changed (< 8 bit/sector, %llu sector%s)\r\n"
      "%s corrupted (%llu sector%s)\r\n"
      "%s aliased memory (%llu sector%s)\r\n"
      "First error at offset: 0x%016llx\r\n"
      "Expected: 0x%016llx\r\n"
      "Found: 0x%016llx\r\n"
      "Zandrel version " ZANDREL_VERSION "\r\n"}},
    {MessageId::kEarlySignOverwritten,
     {"von anderen Testdaten überschrieben",
      "перезаписана другими тестовыми данными",
      "overwritten by other test data"}},
    {MessageId::kEarlySignBlank,
     {"leer (nur 0x00 oder 0xFF)",
      "пуста (только 0x00 или 0xFF)",
      "blank (only 0x00 or 0xFF)"}},
    {MessageId::kEarlySignCorrupted,
     {"verfälscht",
      "искажена",
      "corrupted"}},
    {MessageId::kEarlyWarningFound,
     {"Frühwarnung: Eine beim Schreiben zurückgelesene Stichprobe ist %s, Offset 0x%llx, "
      "nach %llu MByte geschriebenen Testdaten.\r\n",
      "Раннее предупреждение: прочитанная при записи выборка %s, смещение 0x%llx, "
      "после записи %llu МБайт тестовых данных.\r\n",
      "Early warning: a sample read back while writing is %s, offset 0x%llx, "
      "after %llu MByte of test data written.\r\n"}},
    {MessageId::kEarlyWarningMeaning,
     {"Der Datenträger speichert weniger, als er angibt: Zwei Stellen der Testdaten "
      "teilen sich einen Speicherplatz. Er fasst höchstens etwa %llu MByte; wie viel "
      "wirklich, zeigt das Prüfen.\r\n",
      "Диск хранит меньше, чем заявлено: два места тестовых данных делят одну ячейку "
      "памяти. Он вмещает не более примерно %llu МБайт; сколько на самом деле, покажет "
      "проверка.\r\n",
      "The medium stores less than it claims: two places of the test data share one "
      "storage place. It holds at most about %llu MByte; the verify will show how much "
      "it really holds.\r\n"}},
    {MessageId::kEarlyWarningCliAdvice,
     {"Strg+C und danach \"zandrel-cli verify\" zeigt das vollständige Ergebnis für die bisher "
      "geschriebenen Daten; --stop-at-first-sign tut das von selbst.",
      "Ctrl+C, а затем \"zandrel-cli verify\" покажет полный результат для уже записанных "
      "данных; --stop-at-first-sign делает это сам.",
      "Ctrl+C followed by \"zandrel-cli verify\" shows the full result for the data "
      "written so far; --stop-at-first-sign does so by itself."}},
    {MessageId::kEarlyWarningDialogAdvice,
     {"\"Abbrechen\" und danach \"Prüfen\" zeigt das vollständige Ergebnis für die bisher "
      "geschriebenen Daten.\r\n",
      "\"Прервать\", а затем \"Проверка\" покажет полный результат для уже записанных "
      "данных.\r\n",
      "\"Cancel\" followed by \"Verify\" shows the full result for the data "
      "written so far.\r\n"}},
    {MessageId::kNoErrorFound,
     {"%sFertig, kein Fehler aufgetreten.\r\n"
      "Sie können die Testdateien *.zdl jetzt löschen oder nach Belieben\r\n"
      "nochmals überprüfen.\r\n",
      "%sТест завершён без ошибок.\r\n"
      "Теперь вы можете удалить тестовые файлы *.zdl или проверить их снова.\r\n",
      "%sDone, no errors found.\r\n"
      "You can now delete the test files *.zdl or verify them\r\n"
      "again as often as you like.\r\n"}},
    {MessageId::kNoErrorFoundShort,
     {"%sFertig, kein Fehler aufgetreten.\r\n",
      "%sТест завершён без ошибок.\r\n",
      "%sDone, no errors found.\r\n"}},
    {MessageId::kWriteRate,
     {"Schreibrate: %s\r\n",
      "Скорость записи: %s\r\n",
      "Write rate: %s\r\n"}},
    {MessageId::kReadRate,
     {"Leserate: %s\r\n",
      "Скорость чтения: %s\r\n",
      "Read rate: %s\r\n"}},
    {MessageId::kSpeedChartTitle,
     {"Geschwindigkeit über den Datenträger",
      "Скорость по всему диску",
      "Speed across the medium"}},
    {MessageId::kSpeedChartPosition,
     {"Position",
      "Позиция",
      "Position"}},
    {MessageId::kSpeedChartRate,
     {"Datenrate",
      "Скорость передачи",
      "Data rate"}},
    {MessageId::kWrite,
     {"Schreiben",
      "Запись",
      "Write"}},
    {MessageId::kVerify,
     {"Prüfen",
      "Проверка",
      "Verify"}},
    {MessageId::kSpeedChartNoData,
     {"Noch keine Messwerte.",
      "Пока нет измерений.",
      "No measurements yet."}},
    {MessageId::kTimeLeft,
     {"%s (noch %s)",
      "%s (%s осталось)",
      "%s (%s left)"}},
    {MessageId::kSizeFormat,
     {"%llu,%llu %cByte",
      "%llu.%llu %cByte",
      "%llu.%llu %cByte"}},
    {MessageId::kChooseFolder,
     {"Bitte wählen Sie einen Ordner",
      "Пожалуйста, выберите папку",
      "Please choose a folder"}},
    {MessageId::kChooseTarget,
     {"Ziel wählen",
      "Выбрать цель",
      "Choose target"}},
    {MessageId::kRefresh,
     {"Aktualisieren",
      "Обновить",
      "Refresh"}},
    {MessageId::kWriteAndVerify,
     {"Schreiben + Prüfen",
      "Запись + проверка",
      "Write + Verify"}},
    {MessageId::kTarget,
     {"Ziel",
      "Цель",
      "Target"}},
    {MessageId::kAmount,
     {"Datenmenge",
      "Объём данных",
      "Amount of data"}},
    {MessageId::kOnly,
     {"nur",
      "Только",
      "only"}},
    {MessageId::kVerifyEndless,
     {"Prüfen als Dauertest",
      "Бесконечная проверка",
      "Verify endlessly"}},
    {MessageId::kDialogDirectIoNote,
     {"Hinweis: Das Ziel wird ohne Direct I/O gelesen.\r\n",
      "Примечание: цель читается без Direct I/O.\r\n",
      "Note: the target is read without direct I/O.\r\n"}},
    {MessageId::kDialogVerifyAgain,
     {"„Prüfen“",
      "«Проверка»",
      "“Verify”"}},
    {MessageId::kSpeedChartMenu,
     {"Geschwindigkeit über den Datenträger anzeigen",
      "Показать скорость по всему диску",
      "Show the speed across the medium"}},
    {MessageId::kProgressCaption,
     {"Zandrel | Fortschritt",
      "Zandrel | Прогресс",
      "Zandrel | Progress"}},
    {MessageId::kStopping,
     {"Wird abgebrochen …",
      "Прерывается …",
      "Stopping …"}},
    {MessageId::kCancel,
     {"Abbrechen",
      "Прервать",
      "Cancel"}},
    {MessageId::kCopyToClipboard,
     {"In Zwischenablage kopieren",
      "Копировать в буфер обмена",
      "Copy to clipboard"}},
    {MessageId::kVerifyPass,
     {"Prüfen (Durchgang %llu)",
      "Проверка (проход %llu)",
      "Verify (pass %llu)"}},
    {MessageId::kCliDirectIoNote,
     {"Hinweis: Das Dateisystem des Ziels erlaubt keinen direkten Zugriff. Zandrel schreibt "
      "und liest deshalb über den Zwischenspeicher des Systems und verwirft ihn nach jedem "
      "Zugriff.",
      "Примечание: файловая система цели не допускает прямого доступа. Поэтому Zandrel "
      "пишет и читает через системный кэш и сбрасывает его после каждого обращения.",
      "Note: the target's file system does not allow direct access. Zandrel therefore "
      "writes and reads through the system's cache and discards it after every "
      "access."}},
    {MessageId::kSpeedCsvExists,
     {"Die Datei '%s' existiert bereits und bleibt unverändert; bitte für --speed-csv "
      "einen neuen Namen angeben.",
      "Файл '%s' уже существует и не будет изменён; укажите для --speed-csv новое "
      "имя.",
      "The file '%s' already exists and is left unchanged; please give --speed-csv "
      "a new name."}},
    {MessageId::kSpeedCsvCreateFailed,
     {"Fehler beim Anlegen der Datei '%s': %s",
      "Ошибка создания файла '%s': %s",
      "Error creating the file '%s': %s"}},
    {MessageId::kSpeedCsvWriteFailed,
     {"Fehler beim Schreiben der Datei '%s': %s",
      "Ошибка записи файла '%s': %s",
      "Error writing the file '%s': %s"}},
    {MessageId::kCliVerifyAgain,
     {"„zandrel-cli verify“",
      "«zandrel-cli verify»",
      "“zandrel-cli verify”"}},
    {MessageId::kBadAmount,
     {"--mb erwartet eine Datenmenge in MByte aus den Ziffern 0 bis 9, nicht '%s'.",
      "--mb ожидает объём данных в МБайт из цифр от 0 до 9, а не '%s'.",
      "--mb expects an amount of data in MByte made of the digits 0 to 9, not '%s'."}},
    {MessageId::kOutputLost,
     {"Die Ausgabe auf stdout konnte nicht geschrieben werden (%s); "
      "das Ergebnis ist verloren.",
      "Не удалось записать вывод в stdout (%s); результат потерян.",
      "The output to stdout could not be written (%s); "
      "the result is lost."}},
    {MessageId::kStoppedWithWrongSectors,
     {"Abgebrochen. Bis dahin %llu fehlerhafte Sektoren in %llu MByte gefunden.",
      "Прервано. До этого момента найдено ошибочных секторов: %llu в %llu МБайт.",
      "Stopped. Up to then %llu bad sectors found in %llu MByte."}},
    {MessageId::kThreadStartFailed,
     {"Der Test konnte nicht gestartet werden: %s\r\n",
      "Не удалось запустить тест: %s\r\n",
      "The test could not be started: %s\r\n"}},
    {MessageId::kNoneChosen,
     {"(keines gewählt)",
      "(ничего не выбрано)",
      "(none chosen)"}},
    {MessageId::kPlainFreeSpaceCaption,
     {"gesamter freier Platz",
      "Весь доступный объём",
      "all free space"}},
    {MessageId::kNoTestData,
     {"Keine Testdaten vorhanden.",
      "Нет записанных данных для тестирования.",
      "No test data present."}},
    {MessageId::kTestDataPresent,
     {"%llu MByte Testdaten vorhanden.",
      "Записанные тестовые данные: %llu МБайт.",
      "%llu MByte of test data present."}},
    {MessageId::kDeleteFiles,
     {"Dateien *.zdl bitte löschen.",
      "Пожалуйста, удалите файлы *.zdl.",
      "Please delete the files *.zdl."}},
    {MessageId::kHeldByAnotherRun,
     {"Die Testdateien werden gerade von einem anderen laufenden Test benutzt.",
      "Тестовые файлы сейчас используются другим запущенным тестом.",
      "The test files are in use by another running test right now."}},
    {MessageId::kCacheNotRuledOut,
     {"Hinweis: Zandrel konnte nicht sicherstellen, dass beim Prüfen vom Datenträger "
      "gelesen wurde und nicht aus dem Zwischenspeicher des Systems (keine Berechtigung "
      "für das Gerät oder unbekannter Dateisystemtreiber). Ein Ergebnis ohne Fehler ist "
      "deshalb nicht verlässlich. Bitte den Datenträger aushängen oder abziehen und "
      "wieder anstecken, dann %s starten.",
      "Примечание: Zandrel не смог гарантировать, что при проверке данные читались с "
      "диска, а не из системного кэша (нет прав на устройство или неизвестный драйвер "
      "файловой системы). Поэтому результат без ошибок ненадёжен. Отмонтируйте диск или "
      "извлеките и снова подключите его, затем запустите %s.",
      "Note: Zandrel could not make sure that the verify read from the medium "
      "and not from the system's cache (no permission for the device or an "
      "unknown file system driver). A result without errors is therefore not "
      "reliable. Please unmount or unplug the medium and plug it in again, then "
      "start %s."}},
    {MessageId::kExistingFiles,
     {"Schreiben nicht möglich, weil Dateien existieren.",
      "Невозможно записать из-за существующих файлов.",
      "Cannot write because files exist."}},
    {MessageId::kWrongLengths,
     {"Prüfen nicht möglich, weil Testdatei(en) falsche Länge(n) hat/haben.",
      "Проверка невозможна, так как один или несколько тестовых файлов имеют некорректный размер",
      "Cannot verify because test file(s) have the wrong length(s)."}},
    {MessageId::kAmountZero,
     {"Datenmenge darf nicht 0 sein!",
      "Объём данных не должен равняться нулю! Алло, гений!",
      "The amount of data must not be 0!"}},
    {MessageId::kCapacityWarning,
     {"Achtung: Es werden nur %llu MByte getestet, der Datenträger hat aber eine "
      "Gesamtkapazität von %llu MByte. Dadurch werden unter Umständen nicht alle "
      "Fehler gefunden. Für zuverlässige Ergebnisse testen Sie bitte nur frisch "
      "formatierte Datenträger. (Auf NTFS-Laufwerken ist ein kleiner Teil der "
      "Kapazität reserviert und diese Meldung daher normal.)",
      "Внимание: тестируется только %llu МБайт, когда полный объём %llu МБайт. "
      "Следовательно, тест может не найти всех ошибок. Для более точных "
      "результатов, пожалуйста, отформатируйте диск. (На NTFS-томах небольшой "
      "объём пространства зерезервирован, поэтому это сообщение - нормально.)",
      "Warning: only %llu MByte will be tested, but the medium has a "
      "total capacity of %llu MByte. Some errors may therefore go "
      "unnoticed. For reliable results, please test only freshly "
      "formatted media. (On NTFS drives a small part of the "
      "capacity is reserved, so this message is normal there.)"}},
    {MessageId::kAboutCaption,
     {"Info über Zandrel",
      "Info über Zandrel",
      "About Zandrel"}},
    {MessageId::kCreditText,
     {"© 2026 Zandrel-Projekt",
      "© 2026 Zandrel-Projekt",
      "© 2026 the Zandrel project"}},
    {MessageId::kUnconfirmedResult,
     {"%sNicht bestätigt: Beim Prüfen wurde kein Fehler gefunden, aber Zandrel konnte "
      "nicht sicherstellen, dass vom Datenträger gelesen wurde und nicht aus dem "
      "Zwischenspeicher des Systems. Über den Datenträger sagt dieses Ergebnis deshalb "
      "nichts aus.\r\n"
      "Bitte den Datenträger aushängen oder abziehen und wieder anstecken, dann %s "
      "starten.\r\n",
      "%sНе подтверждено: при проверке ошибок не найдено, но Zandrel не смог "
      "гарантировать, что данные читались с диска, а не из системного кэша. Поэтому "
      "этот результат ничего не говорит о диске.\r\n"
      "Отмонтируйте диск или извлеките и снова подключите его, затем запустите %s.\r\n",
      "%sNot confirmed: the verify found no errors, but Zandrel could not make sure "
      "that it read from the medium and not from the system's cache. This result "
      "therefore says nothing about the medium.\r\n"
      "Please unmount or unplug the medium and plug it in again, then start %s.\r\n"}},
    {MessageId::kCountsNotConfirmed,
     {"Achtung: Zandrel konnte nicht sicherstellen, dass beim Prüfen vom Datenträger "
      "gelesen wurde und nicht aus dem Zwischenspeicher des Systems. Die Zahlen oben "
      "sind deshalb nicht die des Datenträgers: Er kann weit mehr Daten verloren haben. "
      "Bitte den Datenträger aushängen oder abziehen und wieder anstecken, dann %s "
      "starten.\r\n",
      "Внимание: Zandrel не смог гарантировать, что при проверке данные читались с "
      "диска, а не из системного кэша. Поэтому числа выше — не числа самого диска: он "
      "мог потерять гораздо больше данных. Отмонтируйте диск или извлеките и снова "
      "подключите его, затем запустите %s.\r\n",
      "Caution: Zandrel could not make sure that the verify read from the medium and "
      "not from the system's cache. The counts above are therefore not the medium's "
      "own: it may have lost far more data. Please unmount or unplug the medium and "
      "plug it in again, then start %s.\r\n"}},
    {MessageId::kEndedAtFirstSign,
     {"Der Test wurde beim ersten Anzeichen eines Fehlers beendet. Beim Prüfen der bis "
      "dahin geschriebenen Daten wurde kein falscher Sektor gefunden: Der Datenträger "
      "hat dieselben Daten einmal falsch und einmal richtig geliefert, er liest also "
      "nicht verlässlich und ist als defekt anzusehen.\r\n",
      "Тест остановлен при первом признаке ошибки. При проверке записанных до этого "
      "данных неверных секторов не найдено: диск выдал одни и те же данные один раз "
      "неверно, а другой раз верно, то есть читает ненадёжно и должен считаться "
      "неисправным.\r\n",
      "The test ended at the first sign of an error. The verify of the data written "
      "up to then found no wrong sector: the medium returned the same data once wrong "
      "and once right, so it does not read reliably and must be taken as defective.\r\n"}},
    {MessageId::kEarlyWarningLost,
     {"Die Daten an dieser Stelle sind verloren: Der Datenträger ist beschädigt oder "
      "speichert weniger, als er angibt. Was davon zutrifft, zeigt das Prüfen.\r\n",
      "Данные в этом месте потеряны: диск повреждён или хранит меньше, чем заявлено. "
      "Что именно, покажет проверка.\r\n",
      "The data at this place are lost: the medium is damaged or stores less than it "
      "claims. The verify will show which.\r\n"}},
    {MessageId::kEarlyWarningDamaged,
     {"Die Daten an dieser Stelle sind verfälscht: Der Datenträger ist beschädigt.\r\n",
      "Данные в этом месте искажены: диск повреждён.\r\n",
      "The data at this place are corrupted: the medium is damaged.\r\n"}},
};

constexpr bool InIdOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (static_cast<size_t>(kRows[i].id) != i) return false;
  }
  return std::size(kRows) == static_cast<size_t>(MessageId::kCount);
}
static_assert(InIdOrder(), "one row per MessageId, in its order");

}  // namespace

const char* TextIn(MessageId id, Language language) {
  return kRows[static_cast<size_t>(id)].text[static_cast<size_t>(language)];
}

}  // namespace zandrel
