// The probe's time on simulated sticks: every kind of counterfeit and a
// genuine one, claimed sizes from 16 GB to 1 TiB, a per-request latency and
// the read and write rates of a cheap stick. Time is the simulated
// device's clock (requests × latency + bytes / rate), so the figures are
// exact and the same on every machine. bench/probe_speed.sh runs it.
//
//   probe_sim [--latency MS]... [--read-rate MBPS] [--write-rate MBPS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "probe/probe.h"
#include "probe/sim_block_device.h"

using namespace zandrel::probe;

namespace {

constexpr uint64_t kGB = 1000ull * 1000 * 1000;
constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kTiB = 1ull << 40;

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::kGenuine: return "genuine";
    case Verdict::kWrapAround: return "wrap-around";
    case Verdict::kDroppedWrites: return "dropped";
    case Verdict::kCacheOnly: return "cache-only";
    case Verdict::kReadErrors: return "read-errors";
    default: return "other";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> latencies;
  double readRate = 20e6, writeRate = 10e6;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--latency")) latencies.push_back(std::atof(argv[i + 1]) / 1000);
    else if (!std::strcmp(argv[i], "--read-rate")) readRate = std::atof(argv[i + 1]) * 1e6;
    else if (!std::strcmp(argv[i], "--write-rate")) writeRate = std::atof(argv[i + 1]) * 1e6;
    else {
      std::fprintf(stderr, "probe_sim: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (latencies.empty()) latencies = {0.002, 0.005, 0.010, 0.020};

  struct Size {
    const char* name;
    uint64_t claimed, real;
  };
  // The fakes hold a sixteenth of what they claim; the second 1 TiB wrap
  // has an odd real size (a "64 GB" stick's 62.5 GB less a few blocks).
  const Size sizes[] = {{"16 GB", 16 * kGB, kGB}, {"256 GB", 256 * kGB, 16 * kGB}, {"1 TiB", kTiB, 64 * kGiB}};
  const SimKind::Behaviour kinds[] = {SimKind::kWrap, SimKind::kDrop, SimKind::kCache, SimKind::kGenuine};

  std::printf("%-8s %-7s %-10s %8s %11s %9s %14s %s\n", "latency", "kind", "claimed", "seconds", "MB written",
              "requests", "real found GB", "verdict");
  auto run = [&](double latency, SimKind::Behaviour b, const char* name, uint64_t claimed, uint64_t real) {
    SimKind kind;
    kind.behaviour = b;
    kind.claimedBlocks = claimed / 512;
    kind.realBlocks = real / 512;
    kind.latency = latency;
    kind.readRate = readRate;
    kind.writeRate = writeRate;
    kind.cacheBytes = 8u << 20;
    SimBlockDevice dev(kind);
    MemoryJournal journal;
    const ProbeResult r = RunProbe(dev, journal, {kind.claimedBlocks, 512, "Sim", "1"}, ProbeOptions{});
    static const char* const kNames[] = {"genuine", "wrap", "drop", "cache"};
    std::printf("%5.0f ms  %-7s %-10s %8.1f %11.1f %9llu %14.3f %s%s\n", latency * 1000, kNames[b], name,
                r.seconds, static_cast<double>(dev.bytesWritten()) / 1e6,
                static_cast<unsigned long long>(dev.requests()), static_cast<double>(r.realBytes) / 1e9,
                VerdictName(r.verdict), r.restored ? "" : " (NOT restored)");
  };
  for (double latency : latencies) {
    for (SimKind::Behaviour b : kinds)
      for (const Size& s : sizes) run(latency, b, s.name, s.claimed, s.real);
    run(latency, SimKind::kWrap, "1 TiB odd", kTiB, 62'500'000'000ull - 7 * 512);
  }
  return 0;
}
