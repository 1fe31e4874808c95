/*
 * Holds every user-visible message of the program as a compile-time table with one row per
 * MessageId and one column per Language, and returns a text by direct array indexing. TextIn reads
 * the table without searching. InIdOrder, checked by a static_assert, guarantees that row i
 * carries the id whose value is i and that there is exactly one row per id, which is what makes
 * that indexing valid. Many texts are printf-style formats, with conversions such as %s and %llu
 * and "\r\n" line breaks. The English defect report takes its version from the ZANDREL_VERSION
 * macro through string-literal concatenation. SetLanguage keeps a separate global setting that
 * this file only writes and never reads.
 */
#include "texts/texts.h"

#include <cstddef>
#include <iterator>

#include "texts/version.h"

namespace zandrel {

// Global with external linkage, so other translation units can declare and read it. As a
// namespace-scope int32_t it is zero-initialized before any dynamic initialization runs, so it
// reads 0 until SetLanguage is first called. It is a plain integer rather than a Language, so it
// can hold any int32_t value, including ones that match no Language. TextIn does not consult it; a
// caller has to pass the language to TextIn explicitly.
int32_t g_language = 0;

// Stores the value unchecked: negative or oversized values are kept as given, and nothing here
// rejects them. The assignment is an ordinary non-atomic write. Under the C++ memory model it is
// therefore only well-defined to call this while no other thread is reading or writing g_language,
// for example before worker threads start. Calling it twice simply overwrites the earlier value,
// with no other effect in this file.
void SetLanguage(int32_t language) { g_language = language; }

namespace {

// One table entry: a message id together with its text in every language. kRows is a constexpr
// array of these, so the whole table, including the pointers to the string literals, is built at
// compile time and needs no start-up code. Rows are brace-initialized as aggregates, which lets
// InIdOrder inspect them inside a constant expression. The literals the pointers refer to have
// static storage duration, so every pointer returned from a row stays valid for the life of the
// program and must not be freed.
struct Row {
  // Must equal this row's position in kRows. InIdOrder enforces this at compile time, and TextIn
  // depends on it to find a row without searching. The field is only read by that check; lookup
  // itself never reads it.
  MessageId id;
  // Column i is the text for the Language whose integer value is i; the comment above kRows gives
  // the column order used throughout the table. Listing more than kLanguageCount strings in a row
  // fails to compile. Listing fewer compiles, because aggregate initialization sets the missing
  // trailing pointers to nullptr. InIdOrder does not check for that, so TextIn would then hand a
  // null pointer to its caller.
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
    {MessageId::kTargetFolderOpenFailed,
     {"Fehler beim Öffnen des Zielordners '%s'.",
      "Ошибка открытия целевой папки '%s'.",
      "Error opening the target folder '%s'."}},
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
    // Shown by Windows beside the program when a shutdown waits for it: short.
    {MessageId::kShutdownBlockReason,
     {"Ein Test läuft noch.",
      "Тест ещё идёт.",
      "A test is still running."}},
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
    {MessageId::kSpeedCsvTakesRunName,
     {"Der Name '%s' gehört zu den Dateien des Tests im Zielordner (Testdateien *.zdl, "
      "Kontrolldatei zandrel-canary-*.tmp); bitte für --speed-csv einen anderen Namen angeben.",
      "Имя '%s' принадлежит файлам теста в целевой папке (тестовые файлы *.zdl, "
      "контрольный файл zandrel-canary-*.tmp); укажите для --speed-csv другое имя.",
      "The name '%s' belongs to the test's own files in the target folder (test files *.zdl, "
      "check file zandrel-canary-*.tmp); please give --speed-csv another name."}},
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
    {MessageId::kFolderBusy,
     {"In diesem Ordner läuft bereits ein Test. Bitte warten, bis er beendet ist.",
      "В этой папке уже идёт тест. Пожалуйста, дождитесь его окончания.",
      "A test is already running in this folder. Please wait until it has finished."}},
    {MessageId::kFolderBusyStatus,
     {"In diesem Ordner läuft gerade ein Test.",
      "В этой папке сейчас идёт тест.",
      "A test is running in this folder right now."}},
    {MessageId::kLeftoverCanary,
     {"Übrig von einem abgebrochenen Test: %s (der nächste Schreibtest löscht sie).",
      "Осталось от прерванного теста: %s (следующий тест записи удалит это).",
      "Left over from an interrupted test: %s (the next write test deletes it)."}},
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
    // zandrel-cli probe
    {MessageId::kProbeDevice,
     {"Gerät: %s, %s, Seriennummer %s, %llu MByte, Anschluss: %s",
      "Устройство: %s, %s, серийный номер %s, %llu МБайт, подключение: %s",
      "Device: %s, %s, serial number %s, %llu MByte, connected via %s"}},
    {MessageId::kProbeConfirm,
     {"Die Prüfung überschreibt kurzzeitig einige tausend Blöcke von %s und stellt sie danach "
      "wieder her. Zum Bestätigen bitte den Gerätenamen (%s) eingeben: ",
      "Проверка ненадолго перезаписывает несколько тысяч блоков %s и затем восстанавливает их. "
      "Для подтверждения введите имя устройства (%s): ",
      "The check briefly overwrites a few thousand blocks of %s and restores them afterwards. "
      "To confirm, please type the device name (%s): "}},
    {MessageId::kProbeNotConfirmed,
     {"Nicht bestätigt; auf das Gerät wurde nichts geschrieben.",
      "Не подтверждено; на устройство ничего не записано.",
      "Not confirmed; nothing was written to the device."}},
    {MessageId::kProbeNotFound,
     {"Das Gerät '%s' ist nicht zugänglich: %s",
      "Устройство '%s' недоступно: %s",
      "The device '%s' cannot be accessed: %s"}},
    {MessageId::kProbeNotBlockDevice,
     {"'%s' ist kein Blockgerät.",
      "'%s' не является блочным устройством.",
      "'%s' is not a block device."}},
    {MessageId::kProbeNotWholeDisk,
     {"'%s' ist eine Partition; bitte das ganze Gerät angeben (etwa /dev/sdb statt /dev/sdb1).",
      "'%s' является разделом; укажите всё устройство (например, /dev/sdb вместо /dev/sdb1).",
      "'%s' is a partition; please give the whole device (such as /dev/sdb instead of "
      "/dev/sdb1)."}},
    {MessageId::kProbeReadOnly,
     {"'%s' ist schreibgeschützt.",
      "'%s' защищено от записи.",
      "'%s' is write-protected."}},
    {MessageId::kProbeSystemDisk,
     {"'%s' trägt das laufende System (%s) und wird nicht geprüft.",
      "'%s' содержит работающую систему (%s) и не проверяется.",
      "'%s' holds the running system (%s) and is not checked."}},
    {MessageId::kProbeMounted,
     {"'%s' ist eingehängt (%s); bitte zuerst aushängen.",
      "'%s' смонтировано (%s); сначала отмонтируйте его.",
      "'%s' is mounted (%s); please unmount it first."}},
    {MessageId::kProbeSwap,
     {"'%s' dient als Auslagerungsspeicher (%s).",
      "'%s' используется как пространство подкачки (%s).",
      "'%s' is in use as swap space (%s)."}},
    {MessageId::kProbeHeld,
     {"'%s' gehört zu einem RAID-, LVM- oder Device-Mapper-Verbund (%s).",
      "'%s' входит в массив RAID, LVM или device mapper (%s).",
      "'%s' is part of a RAID, LVM or device-mapper set (%s)."}},
    {MessageId::kProbeOpenFailed,
     {"Fehler beim Öffnen von '%s': %s",
      "Ошибка открытия '%s': %s",
      "Error opening '%s': %s"}},
    {MessageId::kProbeBusy,
     {"'%s' wird von einem anderen Programm benutzt.",
      "'%s' используется другой программой.",
      "'%s' is in use by another program."}},
    {MessageId::kProbeForeignJournal,
     {"Das Rückgängig-Protokoll %s gehört nicht zu diesem Gerät oder ist beschädigt. Es bleibt "
      "erhalten, und auf das Gerät wurde nichts geschrieben.",
      "Журнал отмены %s не относится к этому устройству или повреждён. Он сохранён, и на "
      "устройство ничего не записано.",
      "The undo journal %s does not belong to this device or is damaged. It is kept, and "
      "nothing was written to the device."}},
    {MessageId::kProbePhaseUndo,
     {"Frühere Prüfung wird rückgängig gemacht …",
      "Отмена прежней проверки …",
      "Undoing an earlier check …"}},
    {MessageId::kProbePhaseSave,
     {"Blöcke werden gesichert …",
      "Сохранение блоков …",
      "Saving blocks …"}},
    {MessageId::kProbePhaseMark,
     {"Blöcke werden markiert …",
      "Запись меток …",
      "Marking blocks …"}},
    {MessageId::kProbePhaseFindEnd,
     {"Das Ende des Speichers wird gesucht …",
      "Поиск конца памяти …",
      "Looking for the end of the memory …"}},
    {MessageId::kProbePhaseRead,
     {"Blöcke werden gelesen …",
      "Чтение блоков …",
      "Reading blocks …"}},
    {MessageId::kProbePhaseNarrow,
     {"Die Grenze wird eingegrenzt …",
      "Уточнение границы …",
      "Narrowing down the boundary …"}},
    {MessageId::kProbePhaseRestore,
     {"Blöcke werden wiederhergestellt …",
      "Восстановление блоков …",
      "Restoring blocks …"}},
    {MessageId::kProbeGenuine,
     {"Das Gerät hält an jeder geprüften Stelle seine Daten: %llu MByte wie angegeben.",
      "Устройство сохраняет данные во всех проверенных местах: %llu МБайт, как заявлено.",
      "The device keeps its data at every place checked: %llu MByte, as stated."}},
    {MessageId::kProbeWrap,
     {"Fälschung: Das Gerät gibt %llu MByte an, speichert aber nur %llu MByte. Was an Byte "
      "%llu geschrieben wird, landet an Byte %llu.",
      "Подделка: устройство заявляет %llu МБайт, но хранит только %llu МБайт. Записанное по "
      "байту %llu оказывается по байту %llu.",
      "Counterfeit: the device claims %llu MByte but stores only %llu MByte. What is written "
      "at byte %llu ends up at byte %llu."}},
    {MessageId::kProbeLostAsZeros,
     {"Nullen",
      "нули",
      "zeros"}},
    {MessageId::kProbeLostAsOnes,
     {"0xFF",
      "0xFF",
      "0xFF"}},
    {MessageId::kProbeLostAsOldData,
     {"alte Daten",
      "старые данные",
      "old data"}},
    {MessageId::kProbeDropped,
     {"Fälschung: Das Gerät gibt %llu MByte an, speichert aber nur etwa %llu MByte. Ab Byte "
      "%llu gehen geschriebene Daten verloren; gelesen werden %s.",
      "Подделка: устройство заявляет %llu МБайт, но хранит только около %llu МБайт. Начиная с "
      "байта %llu записанные данные теряются; читаются %s.",
      "Counterfeit: the device claims %llu MByte but stores only about %llu MByte. From byte "
      "%llu on, written data are lost; reads return %s."}},
    {MessageId::kProbeCache,
     {"Fälschung: Das Gerät gibt %llu MByte an, speichert aber nur etwa %llu MByte. Ab Byte "
      "%llu hält es geschriebene Daten nur in einem Zwischenspeicher und verliert sie danach.",
      "Подделка: устройство заявляет %llu МБайт, но хранит только около %llu МБайт. Начиная с "
      "байта %llu оно держит записанные данные только в кэше и затем теряет их.",
      "Counterfeit: the device claims %llu MByte but stores only about %llu MByte. From byte "
      "%llu on, it keeps written data only in a cache and loses them afterwards."}},
    {MessageId::kProbeReadErrors,
     {"Defekt oder Fälschung: Das Gerät gibt %llu MByte an, liest aber nur etwa %llu MByte. Ab "
      "Byte %llu schlagen Zugriffe fehl (%s).",
      "Неисправность или подделка: устройство заявляет %llu МБайт, но читает только около %llu "
      "МБайт. Начиная с байта %llu обращения завершаются ошибкой (%s).",
      "Defective or counterfeit: the device claims %llu MByte but reads only about %llu MByte. "
      "From byte %llu on, accesses fail (%s)."}},
    {MessageId::kProbeFigures,
     {"Geschrieben: %llu Blöcke, gelesen: %llu Blöcke, Dauer: %.1f s",
      "Записано блоков: %llu, прочитано блоков: %llu, время: %.1f с",
      "Written: %llu blocks, read: %llu blocks, time: %.1f s"}},
    {MessageId::kProbeRestored,
     {"Alle überschriebenen Blöcke sind wiederhergestellt und geprüft.",
      "Все перезаписанные блоки восстановлены и проверены.",
      "All overwritten blocks have been restored and checked."}},
    {MessageId::kProbeRestoredEarlier,
     {"Eine unterbrochene frühere Prüfung wurde rückgängig gemacht; das Gerät ist wie zuvor.",
      "Прерванная прежняя проверка отменена; устройство в прежнем состоянии.",
      "An interrupted earlier check has been undone; the device is as it was before."}},
    {MessageId::kProbeStopped,
     {"Angehalten. Alle überschriebenen Blöcke sind wiederhergestellt.",
      "Остановлено. Все перезаписанные блоки восстановлены.",
      "Stopped. All overwritten blocks have been restored."}},
    {MessageId::kProbeNothingToUndo,
     {"Für dieses Gerät gibt es nichts rückgängig zu machen.",
      "Для этого устройства нечего отменять.",
      "There is nothing to undo for this device."}},
    {MessageId::kProbeGenuineAdvice,
     {"Als Nächstes: Der vollständige Test (zandrel-cli write) prüft jeden Sektor.",
      "Далее: полный тест (zandrel-cli write) проверит каждый сектор.",
      "Next: the full test (zandrel-cli write) checks every sector."}},
    {MessageId::kProbeCounterfeitAdvice,
     {"Als Nächstes: Auf diesem Gerät höchstens %llu MByte nutzen, etwa mit einer Partition, "
      "die darunter endet; das erledigt 'zandrel-cli probe --fix %s'.",
      "Далее: используйте на этом устройстве не более %llu МБайт, например с разделом, который "
      "заканчивается ниже этой границы; это сделает 'zandrel-cli probe --fix %s'.",
      "Next: use at most %llu MByte of this device, for example through a partition that ends "
      "below that; 'zandrel-cli probe --fix %s' does this for you."}},
    {MessageId::kProbeFixConfirm,
     {"Die Reparatur löscht alles auf %s und legt eine neue Partition von %llu MByte mit %s "
      "an, die unterhalb der echten Kapazität endet. Zum Bestätigen bitte den Gerätenamen (%s) "
      "eingeben: ",
      "Исправление удаляет всё на %s и создаёт новый раздел размером %llu МБайт с %s, который "
      "заканчивается ниже реальной ёмкости. Для подтверждения введите имя устройства (%s): ",
      "The repair erases everything on %s and creates a new partition of %llu MByte with %s "
      "that ends below the real capacity. To confirm, please type the device name (%s): "}},
    {MessageId::kProbeFixGenuine,
     {"Keine Reparatur: %s hält, was es verspricht; Partitionen und Dateien bleiben, wie sie "
      "sind.",
      "Исправление не нужно: %s хранит заявленный объём; разделы и файлы остаются как есть.",
      "No repair: %s holds what it promises; partitions and files stay as they are."}},
    {MessageId::kProbeFixNotProbed,
     {"Keine Reparatur: Die Prüfung von %s ist nicht abgeschlossen.",
      "Исправление не выполнено: проверка %s не завершена.",
      "No repair: the check of %s has not been completed."}},
    {MessageId::kProbeFixTooSmall,
     {"Keine Reparatur: Auf %s ist zu wenig echter Speicher für eine Partition.",
      "Исправление не выполнено: на %s слишком мало реальной памяти для раздела.",
      "No repair: %s has too little real memory for a partition."}},
    {MessageId::kProbeFixDone,
     {"Repariert: %s hat jetzt eine Partition von %llu MByte mit %s; mehr hält es nicht. Als "
      "Nächstes: der vollständige Test der Partition.",
      "Исправлено: на %s теперь раздел размером %llu МБайт с %s; больше оно не хранит. Далее: "
      "полный тест этого раздела.",
      "Repaired: %s now has a partition of %llu MByte with %s; it holds no more than that. "
      "Next: the full test of the partition."}},
    {MessageId::kProbeFixFailed,
     {"Die Reparatur ist fehlgeschlagen: %s",
      "Исправление не удалось: %s",
      "The repair failed: %s"}},
    {MessageId::kProbeStepJournal,
     {"das Rückgängig-Protokoll ließ sich nicht schreiben",
      "не удалось записать журнал отмены",
      "the undo journal could not be written"}},
    {MessageId::kProbeStepRestoredDiffers,
     {"ein wiederhergestellter Block liest sich anders",
      "восстановленный блок читается иначе",
      "a restored block reads back differently"}},
    {MessageId::kProbeStepRefused,
     {"das Gerät hat einen Zugriff verweigert",
      "устройство отказало в обращении",
      "the device refused an access"}},
    {MessageId::kProbeUnfinished,
     {"Die Prüfung konnte nicht abgeschlossen werden: %s (%s). Das Rückgängig-Protokoll %s "
      "bleibt erhalten; sobald das Gerät wieder erreichbar ist, stellt „zandrel-cli probe "
      "--undo %s“ es wieder her.",
      "Проверку не удалось завершить: %s (%s). Журнал отмены %s сохранён; когда устройство "
      "снова будет доступно, «zandrel-cli probe --undo %s» восстановит его.",
      "The check could not be completed: %s (%s). The undo journal %s is kept; as soon as the "
      "device can be reached again, “zandrel-cli probe --undo %s” restores it."}},
    {MessageId::kEndNoticePassed,
     {"Test beendet: kein Fehler aufgetreten.",
      "Тест завершён: ошибок не обнаружено.",
      "Test finished: no errors found."}},
    {MessageId::kEndNoticeDefective,
     {"Test beendet: Der Datenträger ist wahrscheinlich defekt.",
      "Тест завершён: диск, вероятно, неисправен.",
      "Test finished: the medium is probably defective."}},
    {MessageId::kEndNoticeFailed,
     {"Test mit einem Fehler beendet; Einzelheiten im Fenster.",
      "Тест завершён с ошибкой; подробности в окне программы.",
      "The test ended with an error; see the window for details."}},
    {MessageId::kEndNoticeStopped,
     {"Der Test wurde abgebrochen.",
      "Тест прерван.",
      "The test was stopped."}},
    {MessageId::kStoppedWithoutWrongSectors,
     {"Abgebrochen. Bis dahin kein fehlerhafter Sektor in %llu MByte gefunden.",
      "Прервано. До этого момента ошибочных секторов в %llu МБайт не найдено.",
      "Stopped. Up to then no bad sector found in %llu MByte."}},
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
    {MessageId::kEndNoticeUnconfirmed,
     {"Test beendet, aber nicht bestätigt; Einzelheiten im Fenster.",
      "Тест завершён, но результат не подтверждён; подробности в окне программы.",
      "Test finished but not confirmed; see the window for details."}},
    // the desktop program's probe dialog
    {MessageId::kProbeEntry,
     {"Gerät prüfen …",
      "Проверить устройство …",
      "Probe a device …"}},
    {MessageId::kProbeCaption,
     {"Zandrel | Gerät prüfen",
      "Zandrel | Проверка устройства",
      "Zandrel | Probe a device"}},
    {MessageId::kProbeListLabel,
     {"Die Schnellprüfung zeigt in etwa einer Minute, ob ein Gerät so viel speichert, wie es "
      "angibt. Sie prüft das ganze Gerät; seine Partitionen dürfen nicht eingehängt sein.",
      "Быстрая проверка примерно за минуту показывает, хранит ли устройство столько, сколько "
      "заявляет. Она проверяет всё устройство; его разделы не должны быть смонтированы.",
      "The quick probe shows in about a minute whether a device stores as much as it claims. "
      "It checks the whole device; its partitions must not be mounted."}},
    {MessageId::kProbeNoDevices,
     {"Kein Wechseldatenträger gefunden. Bitte den Stick oder die Karte einstecken und "
      "„Aktualisieren“ wählen.",
      "Съёмный носитель не найден. Вставьте флешку или карту и нажмите «Обновить».",
      "No removable device found. Please plug in the stick or card and choose “Refresh”."}},
    {MessageId::kProbeListFailed,
     {"Die Liste der Geräte ließ sich nicht lesen (lsblk: %s).",
      "Не удалось прочитать список устройств (lsblk: %s).",
      "The list of devices could not be read (lsblk: %s)."}},
    {MessageId::kProbeStartButton,
     {"Prüfen",
      "Проверить",
      "Probe"}},
    {MessageId::kClose,
     {"Schließen",
      "Закрыть",
      "Close"}},
    {MessageId::kProbeConfirmDesktop,
     {"%s\n\nDie Prüfung überschreibt kurzzeitig einige tausend Blöcke dieses Geräts und stellt "
      "sie danach wieder her. Das System fragt dazu nach dem Passwort eines Administrators.\n\n"
      "Dieses Gerät jetzt prüfen?",
      "%s\n\nПроверка ненадолго перезаписывает несколько тысяч блоков этого устройства и затем "
      "восстанавливает их. Для этого система запросит пароль администратора.\n\n"
      "Проверить это устройство сейчас?",
      "%s\n\nThe probe briefly overwrites a few thousand blocks of this device and restores them "
      "afterwards. The system asks for an administrator's password to allow it.\n\n"
      "Probe this device now?"}},
    {MessageId::kProbeStarting,
     {"Wird gestartet …",
      "Запуск …",
      "Starting …"}},
    {MessageId::kProbeStopping,
     {"Wird abgebrochen; die überschriebenen Blöcke werden wiederhergestellt …",
      "Прерывается; перезаписанные блоки восстанавливаются …",
      "Stopping; the overwritten blocks are being restored …"}},
    {MessageId::kProbeResultGenuine,
     {"Ergebnis: echt, %s wie angegeben.",
      "Результат: подлинное, %s, как заявлено.",
      "Result: genuine, %s as stated."}},
    {MessageId::kProbeResultCounterfeit,
     {"Ergebnis: gefälscht oder defekt. Nutzbar sind nur %s von angegebenen %s.",
      "Результат: подделка или неисправность. Пригодны только %s из заявленных %s.",
      "Result: counterfeit or defective. Only %s of the stated %s can be used."}},
    {MessageId::kProbeResultUnfinished,
     {"Die Prüfung konnte nicht beendet werden.",
      "Проверку не удалось завершить.",
      "The probe could not be finished."}},
    {MessageId::kProbeResultStopped,
     {"Die Prüfung wurde abgebrochen.",
      "Проверка прервана.",
      "The probe was stopped."}},
    {MessageId::kProbeResultRefused,
     {"Die Prüfung wurde abgelehnt; auf das Gerät wurde nichts geschrieben.",
      "Проверка отклонена; на устройство ничего не записано.",
      "The probe was refused; nothing was written to the device."}},
    {MessageId::kProbeResultNotAuthorized,
     {"Die Prüfung wurde nicht gestartet: Die Berechtigung dazu wurde nicht erteilt.",
      "Проверка не запущена: разрешение на неё не получено.",
      "The probe was not started: permission for it was not given."}},
    {MessageId::kProbeResultStartFailed,
     {"'%s' ließ sich nicht starten: %s",
      "Не удалось запустить '%s': %s",
      "'%s' could not be started: %s"}},
    {MessageId::kProbeResultKilled,
     {"Die Prüfung endete unerwartet. Was sie überschrieben hat, stellt die nächste Prüfung "
      "dieses Geräts zuerst wieder her (oder 'zandrel-cli probe --undo %s').",
      "Проверка неожиданно завершилась. Перезаписанное ею восстановит следующая проверка этого "
      "устройства (или 'zandrel-cli probe --undo %s').",
      "The probe ended unexpectedly. What it overwrote is restored first by the next probe of "
      "this device (or 'zandrel-cli probe --undo %s')."}},
    {MessageId::kProbeResultExit,
     {"zandrel-cli endete mit dem Status %d.",
      "zandrel-cli завершился с кодом %d.",
      "zandrel-cli ended with status %d."}},
    {MessageId::kSystemVolumeQuestion,
     {"Achtung: Der Zielordner liegt auf dem Systemlaufwerk. Wenn der Test es füllt, "
      "bleibt dem System kein Platz zum Schreiben, und es kann stehen bleiben. "
      "Trotzdem auf das Systemlaufwerk schreiben?",
      "Внимание: целевая папка находится на системном диске. Если тест заполнит его, "
      "системе не останется места для записи, и она может перестать работать. "
      "Всё равно записывать на системный диск?",
      "Warning: the target folder is on the system disk. If the test fills it, "
      "the system has no room left to write and may stop working. "
      "Write to the system disk anyway?"}},
    {MessageId::kSystemVolumeRefusal,
     {"Der Zielordner liegt auf dem Systemlaufwerk. Wenn der Test es füllt, bleibt "
      "dem System kein Platz zum Schreiben, und es kann stehen bleiben. Um trotzdem "
      "dorthin zu schreiben, --system-disk angeben.",
      "Целевая папка находится на системном диске. Если тест заполнит его, системе не "
      "останется места для записи, и она может перестать работать. Чтобы всё равно "
      "записывать туда, укажите --system-disk.",
      "The target folder is on the system disk. If the test fills it, the system has "
      "no room left to write and may stop working. To write there anyway, give "
      "--system-disk."}},
    {MessageId::kNotWritable,
     {"Keine Schreibrechte für diesen Ordner.",
      "Нет прав на запись в эту папку.",
      "No permission to write to this folder."}},
    {MessageId::kSleepBlockReason,
     {"Ein Datenträger wird getestet; der Ruhezustand würde den Test abbrechen.",
      "Идёт проверка носителя; спящий режим прервал бы её.",
      "A medium is being tested; sleep would break off the test."}},
    {MessageId::kReadAfterRemount,
     {"Gelesen wurde vom Datenträger: Da sich der Zwischenspeicher des Systems nicht "
      "leeren ließ, hat Zandrel den Datenträger vor dem Prüfen über die Laufwerksverwaltung "
      "des Systems aus- und wieder eingehängt.",
      "Данные читались с носителя: так как системный кэш очистить не удалось, Zandrel перед "
      "проверкой отмонтировал носитель и снова смонтировал его через службу дисков системы.",
      "The verify read from the medium: as the system's cache could not be emptied, Zandrel "
      "unmounted the medium and mounted it again through the system's disk service before "
      "the verify."}},
};

// Compile-time check that the table and the MessageId enum line up one-to-one. It walks kRows in
// order and requires each row's id to equal its index. That single test rules out rows that are
// swapped, duplicated or missing in the middle, and it also requires the enum to start at 0 with
// consecutive values. Example: with rows whose ids are 0, 1, 3, index 2 sees id 3 and the check
// returns false, so the static_assert below stops the build.
constexpr bool InIdOrder() {
  // std::size on the built-in array yields its element count as a constant expression. That lets
  // the loop run during constant evaluation, where any out-of-range access would itself be a
  // compile error.
  for (size_t i = 0; i < std::size(kRows); ++i) {
    // Converts the enum-class id to its underlying value so it can be compared with the index.
    // Example: adding a new MessageId between two existing ones shifts every later enumerator up
    // by one. Unless a row is added at the same position in kRows, the first row after the
    // insertion point has id i+1 at index i and fails here.
    if (static_cast<size_t>(kRows[i].id) != i) return false;
  }
  // The loop alone cannot catch rows missing at the end. Example: if the last id has no row, every
  // remaining row still has id equal to index and the loop passes, but std::size(kRows) is then
  // kCount-1 and this comparison fails. It also fails when there are more rows than kCount,
  // because a row at index kCount could only pass the loop by carrying the value of kCount itself.
  return std::size(kRows) == static_cast<size_t>(MessageId::kCount);
}
// Evaluated during compilation, so a table that is out of step with MessageId stops the build with
// this message instead of returning the wrong text at run time.
static_assert(InIdOrder(), "one row per MessageId, in its order");

}  // namespace

// Returns the text for id in language in constant time. Both arguments are used as plain array
// indices, with no range check. id must be below MessageId::kCount and language must be below
// kLanguageCount; any other value indexes outside kRows or outside the row's text array. The
// result may be a printf-style format, and the caller must supply arguments that match its
// conversions for whichever language is chosen.
const char* TextIn(MessageId id, Language language) {
  // The row is found by position alone and Row::id is never compared. This is correct only because
  // the static_assert above proves that position i holds the id with value i. The returned pointer
  // refers to a static string literal.
  return kRows[static_cast<size_t>(id)].text[static_cast<size_t>(language)];
}

}  // namespace zandrel
