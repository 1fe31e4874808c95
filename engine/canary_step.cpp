/*
 * Runs the canary's steps for a CTestJob. A Canary's failures become the job's failure exit,
 * naming the canary's path with a read or write text, and its cache results become notes on the
 * job.
 */
#include "engine/canary_step.h"

#include "texts/texts.h"

namespace zandrel {

const char* CanaryLostText() {
  return LangText(MessageId::kMediumDoesNotKeepData);
}

bool WriteRunCanary(CTestJob& job, Canary& canary) {
  SystemError err;
  if (canary.Write(&err)) return true;
  if (!canary.Created()) return false;
  // Write, flush and close fail alike: nothing of the canary is on the medium.
  job.FailJobWithSystemError(err, canary.Path(), LangText(MessageId::kFileWriteFailed), canary.Path(),
                             0ULL);
}

bool KeepRoomForCanary(CTestJob& job) {
  uint64_t freeBytes = 0;
  SystemError err;
  // When the free space cannot be measured, an all-space run is refused as empty, and any other
  // run goes on.
  if (!job.TargetFolder().VolumeSpace(&freeBytes, nullptr, &err)) {
    if (job.UseAllSpace()) job.RefuseEmptyRun();
    return true;  // the write phase meets the failure itself
  }
  // Shifting by 20 rounds down to whole MB.
  const uint64_t freeMB = freeBytes >> 20;
  const uint64_t amountMB = job.RequestedMB();
  if (freeMB >= amountMB) return true;
  // A typed amount goes on only when the start checks measured the free space and the amount
  // fitted it; for example, 1000 MB asked, 990 free now and 1200 at the start shrinks the run to
  // 990.
  if (!job.UseAllSpace() && (job.FreeMBAtStart() == MBYTES_UNKNOWN || amountMB > job.FreeMBAtStart())) {
    return false;
  }
  if (freeMB == 0) job.RefuseEmptyRun();
  job.SetTestAmount(freeMB);
  // With verify on, the bar counts each MB twice, once written and once read.
  job.SetProgressTotalMB(job.Parameters().verify ? 2 * freeMB : freeMB);
  return true;
}

bool RenewRunCanary(CTestJob& job, Canary& canary) {
  Canary::Verdict verdict = Canary::Verdict::kKept;
  bool ruledOut = true;
  bool wrote = false;
  SystemError err;
  if (!canary.Renew(&verdict, &ruledOut, &wrote, &err)) {
    job.FailJobWithSystemError(err, canary.Path(),
                               LangText(wrote ? MessageId::kFileWriteFailed : MessageId::kFileReadFailed),
                               canary.Path(), 0ULL);
  }
  if (!ruledOut) job.NoteCacheNotRuledOutWhileWriting();
  return verdict == Canary::Verdict::kKept;
}

bool RunCanaryKept(CTestJob& job, Canary& canary) {
  Canary::Verdict verdict = Canary::Verdict::kKept;
  bool ruledOut = true;
  SystemError err;
  if (!canary.ReadBack(&verdict, &ruledOut, &err)) {
    job.FailJobWithSystemError(err, canary.Path(), LangText(MessageId::kFileReadFailed), canary.Path(),
                               0ULL);
  }
  if (!ruledOut) job.NoteCacheNotRuledOut();
  return verdict == Canary::Verdict::kKept;
}

}  // namespace zandrel
