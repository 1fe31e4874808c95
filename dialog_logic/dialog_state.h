// The plain data a dialog view draws: one state per numbered control, and the
// message boxes the logic asks for. No toolkit here; texts are UTF-8.
#pragma once

#include <map>
#include <string>

namespace zandrel {

struct ControlState {
  std::string text;  // caption, label or field text
  bool enabled = true;
  bool checked = false;  // radio buttons and check boxes only

  bool operator==(const ControlState&) const = default;
};

// Keyed by the control numbers of dialog_logic/control_ids.h.
using ControlStates = std::map<int, ControlState>;

enum class MessageIcon { kError, kWarning };

// A modal message box. With an OK button only, its answer is not evaluated:
// what follows it is the same however it is closed. A question has Yes and
// No, No the default button, and closing it any other way answers No.
struct MessageBoxRequest {
  MessageIcon icon = MessageIcon::kError;
  std::string title;  // the product's name
  std::string text;   // lines broken with "\n"
  bool question = false;
};

}  // namespace zandrel
