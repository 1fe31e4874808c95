// The fault model of the fake medium, apart from FUSE: where each byte of the
// image really lives, which transfers fail, which sectors read back with a
// flipped bit, and how fast transfers may go. Thread-safe: FUSE calls in from
// several threads at once.
#pragma once

#include <pthread.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#define MEDIUM_OFF UINT64_MAX

enum medium_beyond {
  BEYOND_WRAP,  // offset mod real size: two addresses share one cell
  BEYOND_ZERO,  // writes dropped, reads return 0x00
  BEYOND_FF,    // writes dropped, reads return 0xFF
};

struct medium_config {
  uint64_t apparent;    // size the medium reports, bytes
  uint64_t real;        // bytes it really stores, 1..apparent
  enum medium_beyond beyond;
  uint64_t flip_every;  // 0: no flips; N: one bit in every Nth sector on read
  uint64_t fail_from;   // MEDIUM_OFF, or the first offset that fails with EIO
  double speed;         // bytes per second, 0 for no limit
};

struct medium {
  int backing_fd;
  uint64_t apparent;
  uint64_t real;
  enum medium_beyond beyond;
  // The run-time settings and counters below change under `lock`.
  pthread_mutex_t lock;
  uint64_t flip_every;
  uint64_t fail_from;
  uint64_t pull_after_read;   // absolute read count that pulls the medium
  uint64_t pull_after_write;  // absolute write count that pulls the medium
  uint64_t bytes_read;
  uint64_t bytes_written;
  uint64_t failed_transfers;
  double speed;
  double latency;       // seconds every transfer waits, as a cheap stick's random access
  bool discard_writes;  // acknowledge writes, store nothing (a worn card)
  double next_free;  // monotonic seconds when the throttled link is free again
};

// Fills `config` from the option texts (NULL: default). Sizes accept the
// suffixes K, M, G, T (powers of 1024) and 0x hex. False with a message in
// `error` on a bad value.
bool medium_config_parse(struct medium_config* config, const char* size, const char* real,
                         const char* beyond, const char* flip_every, const char* fail_from,
                         const char* speed, char* error, size_t error_len);

// Opens (creating when missing) the sparse backing file, at least `real`
// bytes long. NULL with a message in `error` on failure.
struct medium* medium_open(const char* backing, const struct medium_config* config, char* error,
                           size_t error_len);
void medium_close(struct medium* medium);

// Image transfers. They return the byte count, or a negative errno (-EIO
// while the medium fails). Reads and writes past the apparent size are cut.
ssize_t medium_read(struct medium* medium, char* buf, size_t len, uint64_t off);
ssize_t medium_write(struct medium* medium, const char* buf, size_t len, uint64_t off);
int medium_sync(struct medium* medium);

// Applies "key value" lines written to the control file; false when a line is
// not understood (nothing of that line is applied).
bool medium_control(struct medium* medium, const char* text, size_t len);
const char* medium_control_help(void);

// The settings and counters as "key value" lines; returns the length.
size_t medium_describe(struct medium* medium, char* text, size_t capacity);
