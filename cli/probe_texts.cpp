#include "cli/probe_texts.h"

#include "texts/texts.h"
#include "engine/text_format.h"

namespace zandrel::cli {

std::string ProbeDeviceText(const std::string& path, const std::string& vendorModel,
                            const std::string& serial, unsigned long long mb, const std::string& bus) {
  return FormatText(LangText("Gerät: %s, %s, Seriennummer %s, %llu MByte, Anschluss: %s",
                             "Устройство: %s, %s, серийный номер %s, %llu МБайт, подключение: %s"),
                    path, vendorModel, serial, mb, bus);
}

std::string ProbeConfirmText(const std::string& path, const std::string& name) {
  return FormatText(
      LangText("Die Prüfung überschreibt kurzzeitig einige tausend Blöcke von %s und stellt sie "
               "danach wieder her. Zum Bestätigen bitte den Gerätenamen (%s) eingeben: ",
               "Проверка ненадолго перезаписывает несколько тысяч блоков %s и затем "
               "восстанавливает их. Для подтверждения введите имя устройства (%s): "),
      path, name);
}

const char* ProbeNotConfirmedText() {
  return LangText("Nicht bestätigt; auf das Gerät wurde nichts geschrieben.",
                  "Не подтверждено; на устройство ничего не записано.");
}

const char* ProbeNotFoundText() {
  return LangText("Das Gerät '%s' ist nicht zugänglich: %s", "Устройство '%s' недоступно: %s");
}

const char* ProbeNotBlockDeviceText() {
  return LangText("'%s' ist kein Blockgerät.", "'%s' не является блочным устройством.");
}

const char* ProbeNotWholeDiskText() {
  return LangText("'%s' ist eine Partition; bitte das ganze Gerät angeben (etwa /dev/sdb statt "
                  "/dev/sdb1).",
                  "'%s' является разделом; укажите всё устройство (например, /dev/sdb вместо "
                  "/dev/sdb1).");
}

const char* ProbeReadOnlyText() {
  return LangText("'%s' ist schreibgeschützt.", "'%s' защищено от записи.");
}

const char* ProbeSystemDiskText() {
  return LangText("'%s' trägt das laufende System (%s) und wird nicht geprüft.",
                  "'%s' содержит работающую систему (%s) и не проверяется.");
}

const char* ProbeMountedText() {
  return LangText("'%s' ist eingehängt (%s); bitte zuerst aushängen.",
                  "'%s' смонтировано (%s); сначала отмонтируйте его.");
}

const char* ProbeSwapText() {
  return LangText("'%s' dient als Auslagerungsspeicher (%s).",
                  "'%s' используется как пространство подкачки (%s).");
}

const char* ProbeHeldText() {
  return LangText("'%s' gehört zu einem RAID-, LVM- oder Device-Mapper-Verbund (%s).",
                  "'%s' входит в массив RAID, LVM или device mapper (%s).");
}

const char* ProbeOpenFailedText() {
  return LangText("Fehler beim Öffnen von '%s': %s", "Ошибка открытия '%s': %s");
}

const char* ProbeBusyText() {
  return LangText("'%s' wird von einem anderen Programm benutzt.",
                  "'%s' используется другой программой.");
}

const char* ProbeForeignJournalText() {
  return LangText("Das Rückgängig-Protokoll %s gehört nicht zu diesem Gerät oder ist beschädigt. "
                  "Es bleibt erhalten, und auf das Gerät wurde nichts geschrieben.",
                  "Журнал отмены %s не относится к этому устройству или повреждён. Он "
                  "сохранён, и на устройство ничего не записано.");
}

const char* ProbePhaseText(int phase) {
  switch (phase) {
    case 0: return LangText("Frühere Prüfung wird rückgängig gemacht …", "Отмена прежней проверки …");
    case 1: return LangText("Blöcke werden gesichert …", "Сохранение блоков …");
    case 2: return LangText("Blöcke werden markiert …", "Запись меток …");
    case 3: return LangText("Das Ende des Speichers wird gesucht …", "Поиск конца памяти …");
    case 4: return LangText("Blöcke werden gelesen …", "Чтение блоков …");
    case 5: return LangText("Die Grenze wird eingegrenzt …", "Уточнение границы …");
    default: return LangText("Blöcke werden wiederhergestellt …", "Восстановление блоков …");
  }
}

std::string ProbeGenuineText(unsigned long long claimedMB) {
  return FormatText(LangText("Das Gerät hält an jeder geprüften Stelle seine Daten: %llu MByte "
                             "wie angegeben.",
                             "Устройство сохраняет данные во всех проверенных местах: %llu МБайт, "
                             "как заявлено."),
                    claimedMB);
}

std::string ProbeWrapText(unsigned long long claimedMB, unsigned long long realMB,
                          unsigned long long from, unsigned long long onto) {
  return FormatText(LangText("Fälschung: Das Gerät gibt %llu MByte an, speichert aber nur %llu "
                             "MByte. Was an Byte %llu geschrieben wird, landet an Byte %llu.",
                             "Подделка: устройство заявляет %llu МБайт, но хранит только %llu "
                             "МБайт. Записанное по байту %llu оказывается по байту %llu."),
                    claimedMB, realMB, from, onto);
}

std::string ProbeDroppedText(unsigned long long claimedMB, unsigned long long realMB,
                             unsigned long long firstBad, int lostAs) {
  const char* what = lostAs == 2 ? LangText("Nullen", "нули")
                     : lostAs == 3 ? LangText("0xFF", "0xFF")
                                   : LangText("alte Daten", "старые данные");
  return FormatText(LangText("Fälschung: Das Gerät gibt %llu MByte an, speichert aber nur etwa "
                             "%llu MByte. Ab Byte %llu gehen geschriebene Daten verloren; gelesen "
                             "werden %s.",
                             "Подделка: устройство заявляет %llu МБайт, но хранит только около "
                             "%llu МБайт. Начиная с байта %llu записанные данные теряются; "
                             "читаются %s."),
                    claimedMB, realMB, firstBad, what);
}

std::string ProbeCacheText(unsigned long long claimedMB, unsigned long long realMB,
                           unsigned long long firstBad) {
  return FormatText(LangText("Fälschung: Das Gerät gibt %llu MByte an, speichert aber nur etwa "
                             "%llu MByte. Ab Byte %llu hält es geschriebene Daten nur in einem "
                             "Zwischenspeicher und verliert sie danach.",
                             "Подделка: устройство заявляет %llu МБайт, но хранит только около "
                             "%llu МБайт. Начиная с байта %llu оно держит записанные данные "
                             "только в кэше и затем теряет их."),
                    claimedMB, realMB, firstBad);
}

std::string ProbeReadErrorsText(unsigned long long claimedMB, unsigned long long realMB,
                                unsigned long long firstBad, const std::string& systemText) {
  return FormatText(LangText("Defekt oder Fälschung: Das Gerät gibt %llu MByte an, liest aber "
                             "nur etwa %llu MByte. Ab Byte %llu schlagen Zugriffe fehl (%s).",
                             "Неисправность или подделка: устройство заявляет %llu МБайт, но "
                             "читает только около %llu МБайт. Начиная с байта %llu обращения "
                             "завершаются ошибкой (%s)."),
                    claimedMB, realMB, firstBad, systemText);
}

std::string ProbeFiguresText(unsigned long long written, unsigned long long read, double seconds) {
  return FormatText(LangText("Geschrieben: %llu Blöcke, gelesen: %llu Blöcke, Dauer: %.1f s",
                             "Записано блоков: %llu, прочитано блоков: %llu, время: %.1f с"),
                    written, read, seconds);
}

const char* ProbeRestoredText() {
  return LangText("Alle überschriebenen Blöcke sind wiederhergestellt und geprüft.",
                  "Все перезаписанные блоки восстановлены и проверены.");
}

const char* ProbeRestoredEarlierText() {
  return LangText("Eine unterbrochene frühere Prüfung wurde rückgängig gemacht; das Gerät ist wie "
                  "zuvor.",
                  "Прерванная прежняя проверка отменена; устройство в прежнем состоянии.");
}

const char* ProbeStoppedText() {
  return LangText("Angehalten. Alle überschriebenen Blöcke sind wiederhergestellt.",
                  "Остановлено. Все перезаписанные блоки восстановлены.");
}

const char* ProbeNothingToUndoText() {
  return LangText("Für dieses Gerät gibt es nichts rückgängig zu machen.",
                  "Для этого устройства нечего отменять.");
}

const char* ProbeGenuineAdvice() {
  return LangText("Als Nächstes: Der vollständige Test (zandrel-cli write) prüft jeden Sektor.",
                  "Далее: полный тест (zandrel-cli write) проверит каждый сектор.");
}

std::string ProbeCounterfeitAdvice(unsigned long long realMB, const std::string& path) {
  return FormatText(LangText("Als Nächstes: Auf diesem Gerät höchstens %llu MByte nutzen, etwa mit "
                             "einer Partition, die darunter endet; das erledigt 'zandrel-cli probe --fix %s'.",
                             "Далее: используйте на этом устройстве не более %llu МБайт, например "
                             "с разделом, который заканчивается ниже этой границы; это сделает "
                             "'zandrel-cli probe --fix %s'."),
                    realMB, path);
}

std::string ProbeFixConfirmText(const std::string& path, const std::string& name, unsigned long long mb,
                                const std::string& fileSystem) {
  return FormatText(
      LangText("Die Reparatur löscht alles auf %s und legt eine neue Partition von %llu MByte mit "
               "%s an, die unterhalb der echten Kapazität endet. Zum Bestätigen bitte den "
               "Gerätenamen (%s) eingeben: ",
               "Исправление удаляет всё на %s и создаёт новый раздел размером %llu МБайт с %s, "
               "который заканчивается ниже реальной ёмкости. Для подтверждения введите имя "
               "устройства (%s): "),
      path, mb, fileSystem, name);
}

const char* ProbeFixGenuineText() {
  return LangText("Keine Reparatur: %s hält, was es verspricht; Partitionen und Dateien bleiben, wie sie sind.",
                  "Исправление не нужно: %s хранит заявленный объём; разделы и файлы остаются как есть.");
}

const char* ProbeFixNotProbedText() {
  return LangText("Keine Reparatur: Die Prüfung von %s ist nicht abgeschlossen.",
                  "Исправление не выполнено: проверка %s не завершена.");
}

const char* ProbeFixTooSmallText() {
  return LangText("Keine Reparatur: Auf %s ist zu wenig echter Speicher für eine Partition.",
                  "Исправление не выполнено: на %s слишком мало реальной памяти для раздела.");
}

std::string ProbeFixDoneText(const std::string& path, unsigned long long mb, const std::string& fileSystem) {
  return FormatText(LangText("Repariert: %s hat jetzt eine Partition von %llu MByte mit %s; mehr hält es "
                             "nicht. Als Nächstes: der vollständige Test der Partition.",
                             "Исправлено: на %s теперь раздел размером %llu МБайт с %s; больше оно не "
                             "хранит. Далее: полный тест этого раздела."),
                    path, mb, fileSystem);
}

const char* ProbeFixFailedText() {
  return LangText("Die Reparatur ist fehlgeschlagen: %s", "Исправление не удалось: %s");
}

std::string ProbeUnfinishedText(int failedStep, const std::string& systemText,
                                const std::string& journal, const std::string& device) {
  const char* step = failedStep == 1 || failedStep == 2
                         ? LangText("das Rückgängig-Protokoll ließ sich nicht schreiben",
                                    "не удалось записать журнал отмены")
                     : failedStep == 5 ? LangText("ein wiederhergestellter Block liest sich anders",
                                                  "восстановленный блок читается иначе")
                                       : LangText("das Gerät hat einen Zugriff verweigert",
                                                  "устройство отказало в обращении");
  return FormatText(LangText("Die Prüfung konnte nicht abgeschlossen werden: %s (%s). Das "
                             "Rückgängig-Protokoll %s bleibt erhalten; sobald das Gerät wieder "
                             "erreichbar ist, stellt „zandrel-cli probe --undo %s“ es wieder her.",
                             "Проверку не удалось завершить: %s (%s). Журнал отмены %s "
                             "сохранён; когда устройство снова будет доступно, «zandrel-cli probe "
                             "--undo %s» восстановит его."),
                    step, systemText, journal, device);
}

}  // namespace zandrel::cli
