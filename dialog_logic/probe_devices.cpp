/*
 * Turns lsblk's JSON listing into the list of removable whole disks offered for probing.
 * LsblkArguments fixes the columns asked for, and ParseProbeDevices reads the matching keys of
 * each row. The helpers accept a value whether lsblk wrote it as a string, number or boolean, and
 * fall back to empty, false or 0 when a key is missing or has another type.
 */
#include "dialog_logic/probe_devices.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace zandrel {
namespace {

using Json = nlohmann::json;

// lsblk up to 2.36 writes every column as a string ("1", "0", "16008609792");
// later ones write numbers and booleans. Both are read.
std::string Text(const Json& row, const char* key) {
  const auto it = row.find(key);
  // A missing key, null or non-string value gives an empty string; trailing whitespace is cut,
  // since lsblk can pad fields.
  if (it == row.end() || !it->is_string()) return {};
  std::string s = it->get<std::string>();
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

bool Flag(const Json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end()) return false;
  // Only the string "1" counts as true; "0", other strings and null give false.
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<int64_t>() != 0;
  return it->is_string() && it->get<std::string>() == "1";
}

uint64_t Number(const Json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end()) return 0;
  // Only unsigned numbers are taken, and strings only when they are all digits; a negative,
  // fractional or mixed value gives 0, which drops the device.
  if (it->is_number_unsigned()) return it->get<uint64_t>();
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    if (!s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::stoull(s);
  }
  return 0;
}

// A card in the computer's own reader has no transport; its name says SD.
std::string Bus(const std::string& tran, const std::string& path) {
  // "mmc" and a card path without a transport both give "SD"; any other transport is upper-cased
  // ("usb" becomes "USB"), and an empty one stays empty.
  if (tran == "mmc" || (tran.empty() && path.rfind("/dev/mmcblk", 0) == 0)) return "SD";
  std::string bus = tran;
  for (char& c : bus) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return bus;
}

}  // namespace

std::vector<std::string> LsblkArguments() {
  return {"--json", "-d", "-b", "-o", "PATH,SIZE,VENDOR,MODEL,SERIAL,TRAN,RM,TYPE,HOTPLUG"};
}

bool ParseProbeDevices(const std::string& json, std::vector<ProbeDevice>* devices) {
  devices->clear();
  // Parsing without exceptions: a broken document comes back discarded, so bad input returns false
  // with `devices` already cleared.
  const Json doc = Json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  const auto list = doc.find("blockdevices");
  if (list == doc.end() || !list->is_array()) return false;
  for (const Json& row : *list) {
    if (!row.is_object() || Text(row, "type") != "disk") continue;
    // A disk that is neither removable nor hot-pluggable counts as fixed and is skipped.
    if (!Flag(row, "rm") && !Flag(row, "hotplug")) continue;
    ProbeDevice d;
    d.path = Text(row, "path");
    d.bytes = Number(row, "size");
    // A path-less row or a size of 0 (an empty card slot) is skipped.
    if (d.path.empty() || d.bytes == 0) continue;
    d.vendor = Text(row, "vendor");
    d.model = Text(row, "model");
    d.serial = Text(row, "serial");
    d.bus = Bus(Text(row, "tran"), d.path);
    devices->push_back(std::move(d));
  }
  return true;
}

}  // namespace zandrel
