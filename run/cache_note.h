// The note that the front ends show in place of the note on buffered
// transfers when a run could not rule out that the verify read a copy in the
// system's memory instead of the medium (CTestJob::m_cacheNotRuledOut).
#pragma once

#include <string>

namespace zandrel {

// By g_language. `verifyAgain` names what the user starts to verify once the
// medium was plugged in afresh: the button or the command, quoted.
std::string CacheNotRuledOutNote(const std::string& verifyAgain);

}  // namespace zandrel
