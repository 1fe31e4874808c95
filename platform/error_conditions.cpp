/*
 * Sorts an errno value into the ErrorCondition the engine decides on, and keeps the number in code
 * except for a refused lock.
 */
#include "platform/error_conditions.h"

#include <cerrno>

namespace zandrel {

SystemError ErrorFromErrno(int errnum) {
  SystemError err;
  err.code = static_cast<uint32_t>(errnum);
  switch (errnum) {
    case ENOSPC:
#ifdef EDQUOT  // not in every C library (MinGW's has none)
    case EDQUOT:
#endif
      err.condition = ErrorCondition::kDiskFull;
      break;
    case ENOENT:
    case ENOTDIR:
      err.condition = ErrorCondition::kFileNotFound;
      break;
    case EEXIST:
      err.condition = ErrorCondition::kFileExists;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      err.condition = ErrorCondition::kAccessDenied;
      break;
    case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
      err.condition = ErrorCondition::kSharingViolation;
      err.code = EBUSY;
      break;
    case EBUSY:
      err.condition = ErrorCondition::kSharingViolation;
      break;
    case EIO:
      err.condition = ErrorCondition::kIoError;
      break;
    // Any number not listed keeps its code and reads as kOther.
    default:
      err.condition = ErrorCondition::kOther;
      break;
  }
  return err;
}

}  // namespace zandrel
