/*
 * Simulates a faulty storage medium on top of a backing file. Option texts are parsed into a
 * config, and medium_open builds the medium from it. medium_read and medium_write map each image
 * offset to a backing-file cell, wrap or drop bytes past the real size, fail transfers that reach
 * fail_from, flip bits on reads and throttle to a rate and latency. Transfers, control lines and
 * the describe text all share the run-time settings and counters, which are guarded by one mutex.
 * apparent, real, beyond and backing_fd are set once at open and read without the lock.
 */
#define _GNU_SOURCE
#include "medium.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Sector size in bytes: sizes must be multiples of it, and bit flips choose sectors by it.
enum { SECTOR = 512 };

// Base 0 lets strtoull take 0x hex and leading-0 octal, and a K/M/G/T suffix shifts by a power of
// 1024, so "4M" gives 4 << 20 = 4194304.
static bool parse_bytes(const char* text, uint64_t* value) {
  char* end = NULL;
  errno = 0;
  unsigned long long v = strtoull(text, &end, 0);
  // errno catches values too large for unsigned long long, and end == text catches text with no
  // digits at all.
  if (errno || end == text) return false;
  unsigned shift = 0;
  switch (*end) {
    case 'K': case 'k': shift = 10; ++end; break;
    case 'M': case 'm': shift = 20; ++end; break;
    case 'G': case 'g': shift = 30; ++end; break;
    case 'T': case 't': shift = 40; ++end; break;
    default: break;
  }
  // Checked before shifting so no high bits are lost: UINT64_MAX >> 40 is 16777215, so "16777215T"
  // passes and "16777216T" is refused.
  if (*end != '\0' || (shift && v > (UINT64_MAX >> shift))) return false;
  *value = (uint64_t)v << shift;
  return true;
}

// The word off maps to MEDIUM_OFF, the marker that disables an offset setting.
static bool parse_off_or_bytes(const char* text, uint64_t* value) {
  if (strcmp(text, "off") == 0) {
    *value = MEDIUM_OFF;
    return true;
  }
  return parse_bytes(text, value);
}

// MByte here is 2^20 bytes, so 2.5 becomes 2621440 bytes per second; 0 passes through and means no
// limit in throttle.
static bool parse_speed(const char* text, double* bytes_per_second) {
  char* end = NULL;
  double mbps = strtod(text, &end);
  if (end == text || *end != '\0' || mbps < 0) return false;
  *bytes_per_second = mbps * 1048576.0;
  return true;
}

// 250 becomes 0.25 seconds; negative values are refused.
static bool parse_millis(const char* text, double* seconds) {
  char* end = NULL;
  double ms = strtod(text, &end);
  if (end == text || *end != '\0' || ms < 0) return false;
  *seconds = ms / 1000.0;
  return true;
}

bool medium_config_parse(struct medium_config* config, const char* size, const char* real,
                         const char* beyond, const char* flip_every, const char* fail_from,
                         const char* speed, char* error, size_t error_len) {
  // Zeroing gives no flips, no speed limit and BEYOND_WRAP as defaults; fail_from needs its marker
  // set explicitly.
  memset(config, 0, sizeof *config);
  config->fail_from = MEDIUM_OFF;
  // Size is the only required option; 1000 fails as not a multiple of 512, while 1K passes.
  if (!size || !parse_bytes(size, &config->apparent) || config->apparent == 0 ||
      config->apparent % SECTOR) {
    snprintf(error, error_len, "--size must be a positive multiple of 512 bytes");
    return false;
  }
  // By default real equals the full size, so nothing wraps or is dropped.
  config->real = config->apparent;
  // Zero is refused because locate divides offsets by real.
  if (real && (!parse_bytes(real, &config->real) || config->real == 0 ||
               config->real % SECTOR || config->real > config->apparent)) {
    snprintf(error, error_len, "--real must be a multiple of 512 bytes from 512 to --size");
    return false;
  }
  if (!beyond || strcmp(beyond, "wrap") == 0) {
    config->beyond = BEYOND_WRAP;
  } else if (strcmp(beyond, "zero") == 0) {
    config->beyond = BEYOND_ZERO;
  } else if (strcmp(beyond, "ff") == 0) {
    config->beyond = BEYOND_FF;
  } else {
    snprintf(error, error_len, "--beyond must be wrap, zero or ff");
    return false;
  }
  // A value of 0 is allowed and means no flips.
  if (flip_every && !parse_bytes(flip_every, &config->flip_every)) {
    snprintf(error, error_len, "--flip-every must be a sector count");
    return false;
  }
  if (fail_from && !parse_off_or_bytes(fail_from, &config->fail_from)) {
    snprintf(error, error_len, "--fail-from must be an offset or off");
    return false;
  }
  if (speed && !parse_speed(speed, &config->speed)) {
    snprintf(error, error_len, "--speed must be MByte per second, 0 for no limit");
    return false;
  }
  return true;
}

struct medium* medium_open(const char* backing, const struct medium_config* config, char* error,
                           size_t error_len) {
  // Owner-only permissions; the file is created when missing.
  int fd = open(backing, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  struct stat st;
  // ftruncate runs only when the file is shorter than real, and a longer file keeps its length;
  // the message reports errno from whichever call failed.
  if (fd < 0 || fstat(fd, &st) != 0 ||
      ((uint64_t)st.st_size < config->real && ftruncate(fd, (off_t)config->real) != 0)) {
    snprintf(error, error_len, "backing file %s: %s", backing, strerror(errno));
    if (fd >= 0) close(fd);
    return NULL;
  }
  struct medium* m = calloc(1, sizeof *m);
  if (!m) {
    snprintf(error, error_len, "out of memory");
    close(fd);
    return NULL;
  }
  m->backing_fd = fd;
  m->apparent = config->apparent;
  m->real = config->real;
  m->beyond = config->beyond;
  pthread_mutex_init(&m->lock, NULL);
  m->flip_every = config->flip_every;
  m->fail_from = config->fail_from;
  // Pull triggers start off; latency, counters and next_free start at zero from calloc.
  m->pull_after_read = MEDIUM_OFF;
  m->pull_after_write = MEDIUM_OFF;
  m->speed = config->speed;
  return m;
}

// The lock is destroyed and the struct freed, so every transfer must have returned first.
void medium_close(struct medium* m) {
  close(m->backing_fd);
  pthread_mutex_destroy(&m->lock);
  free(m);
}

// The monotonic clock keeps the throttle schedule unaffected by wall-clock changes.
static double now_seconds(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

// Takes the slot of one transfer on the throttled link and sleeps until the
// transfer would have finished at the configured rate.
static void throttle(struct medium* m, size_t len) {
  pthread_mutex_lock(&m->lock);
  double speed = m->speed;
  double latency = m->latency;
  double done = 0;
  // Transfers queue on one link: each starts at now or at the end of the previous one, whichever
  // is later. At 1048576 bytes per second, a 512 KiB transfer on an idle link ends 0.5 s from now,
  // and a second one started at once ends 1 s from now.
  if (speed > 0 || latency > 0) {
    double start = now_seconds();
    if (m->next_free > start) start = m->next_free;
    done = start + latency + (speed > 0 ? (double)len / speed : 0);
    // next_free is reserved under the lock before anyone sleeps, so concurrent callers queue
    // behind each other instead of overlapping.
    m->next_free = done;
  }
  pthread_mutex_unlock(&m->lock);
  if (speed <= 0 && latency <= 0) return;
  double wait = done - now_seconds();
  if (wait <= 0) return;
  // Splits the wait into whole seconds and nanoseconds: 1.25 becomes {1, 250000000}.
  struct timespec ts = {(time_t)wait, (long)((wait - (double)(time_t)wait) * 1e9)};
  // After a signal, nanosleep leaves the remaining time in ts, so the loop sleeps only what is
  // left.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// True when the transfer [off, off + len) must fail; counts the failure.
static bool transfer_fails(struct medium* m, uint64_t off, size_t len) {
  pthread_mutex_lock(&m->lock);
  // The end of the transfer is compared: fail_from 4096 rejects [0, 8192) but passes [0, 4096),
  // and fail_from 0 fails every transfer.
  bool fails = m->fail_from != MEDIUM_OFF && off + len > m->fail_from;
  if (fails) ++m->failed_transfers;
  pthread_mutex_unlock(&m->lock);
  return fails;
}

// Counts a finished transfer; a pull trigger that it reaches makes every
// later transfer fail, as if the stick had been pulled out.
static void count_transfer(struct medium* m, size_t len, bool is_write) {
  pthread_mutex_lock(&m->lock);
  uint64_t* counter = is_write ? &m->bytes_written : &m->bytes_read;
  uint64_t* trigger = is_write ? &m->pull_after_write : &m->pull_after_read;
  *counter += len;
  // The transfer that reaches the trigger still succeeds; clearing the trigger makes it fire once.
  if (*trigger != MEDIUM_OFF && *counter >= *trigger) {
    m->fail_from = 0;
    *trigger = MEDIUM_OFF;
  }
  pthread_mutex_unlock(&m->lock);
}

// Loops over short reads and EINTR, so the result is either len or a negative errno.
static ssize_t full_pread(int fd, char* buf, size_t len, uint64_t off) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = pread(fd, buf + done, len - done, (off_t)(off + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -errno;
    if (n == 0) {  // a backing file shorter than the real size reads as zeros
      memset(buf + done, 0, len - done);
      break;
    }
    done += (size_t)n;
  }
  return (ssize_t)len;
}

// Loops over partial writes and EINTR; returns len or a negative errno.
static ssize_t full_pwrite(int fd, const char* buf, size_t len, uint64_t off) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = pwrite(fd, buf + done, len - done, (off_t)(off + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -errno;
    done += (size_t)n;
  }
  return (ssize_t)len;
}

// The stored cell of image offset `off` and how many bytes from there lie in
// one piece: *stored is false beyond the real size when writes are dropped.
static size_t locate(const struct medium* m, uint64_t off, size_t len, uint64_t* cell,
                     bool* stored) {
  uint64_t at = off;
  *stored = true;
  if (off >= m->real) {
    if (m->beyond != BEYOND_WRAP) {
      *stored = false;
      *cell = 0;
      // Without wrap the whole remainder is one piece, since every later offset also lies past
      // real.
      return len;
    }
    at = off % m->real;
  }
  *cell = at;
  // The piece stops at the end of the real area. With real 4096, off 4000 and len 200, the piece
  // is 96 bytes; the next call starts at 4096, which wraps to cell 0 for the last 104.
  uint64_t piece = m->real - at;
  return piece < len ? (size_t)piece : len;
}

// Chooses sectors flip_every - 1, 2 * flip_every - 1 and so on; the byte is (s * 131) % 512 within
// the sector and the bit is s % 8. With flip_every 4, sector 3 gets byte 393 flipped at bit 3.
// Flips alter only the returned buffer, and a sector always reads back with the same flip.
static void flip_bits(uint64_t flip_every, char* buf, size_t len, uint64_t off) {
  uint64_t first = off / SECTOR;
  uint64_t last = (off + len - 1) / SECTOR;
  for (uint64_t s = first; s <= last; ++s) {
    if (s % flip_every != flip_every - 1) continue;
    // One bit per chosen sector, at a place that moves from sector to sector.
    uint64_t at = s * SECTOR + (s * 131) % SECTOR;
    // A transfer covering only part of a chosen sector flips nothing when that byte lies outside
    // it.
    if (at < off || at >= off + len) continue;
    buf[at - off] = (char)(buf[at - off] ^ (1u << (s % 8)));
  }
}

ssize_t medium_read(struct medium* m, char* buf, size_t len, uint64_t off) {
  // Reads starting at or past the apparent size return 0, as at end of file; reads crossing it are
  // cut short.
  if (off >= m->apparent) return 0;
  if (len > m->apparent - off) len = (size_t)(m->apparent - off);
  if (len == 0) return 0;
  // The failure check comes before throttling, so failed reads neither wait nor count bytes.
  if (transfer_fails(m, off, len)) return -EIO;
  throttle(m, len);
  size_t done = 0;
  while (done < len) {
    uint64_t cell;
    bool stored;
    size_t piece = locate(m, off + done, len - done, &cell, &stored);
    if (stored) {
      ssize_t r = full_pread(m->backing_fd, buf + done, piece, cell);
      // A backing-file error ends the read with -errno, and no bytes are counted.
      if (r < 0) return r;
    } else {
      memset(buf + done, m->beyond == BEYOND_FF ? 0xFF : 0x00, piece);
    }
    done += piece;
  }
  pthread_mutex_lock(&m->lock);
  // Copied under the lock, so a concurrent control line cannot change it midway.
  uint64_t flip_every = m->flip_every;
  pthread_mutex_unlock(&m->lock);
  if (flip_every) flip_bits(flip_every, buf, len, off);
  // Counting comes last, and reaching a pull trigger fails only later transfers.
  count_transfer(m, len, false);
  return (ssize_t)len;
}

ssize_t medium_write(struct medium* m, const char* buf, size_t len, uint64_t off) {
  // Unlike a read, a write starting at or past the apparent size fails with -ENOSPC; one crossing
  // it is cut and reports the shorter count.
  if (off >= m->apparent) return -ENOSPC;
  if (len > m->apparent - off) len = (size_t)(m->apparent - off);
  if (len == 0) return 0;
  if (transfer_fails(m, off, len)) return -EIO;
  throttle(m, len);
  pthread_mutex_lock(&m->lock);
  // Sampled once, so a whole transfer is either stored or dropped even if a control line changes
  // the setting meanwhile.
  bool discard = m->discard_writes;
  pthread_mutex_unlock(&m->lock);
  size_t done = 0;
  while (done < len) {
    uint64_t cell;
    bool stored;
    size_t piece = locate(m, off + done, len - done, &cell, &stored);
    // Skipped pieces, beyond real without wrap or while discarding, are still reported as written
    // and counted.
    if (stored && !discard) {
      ssize_t r = full_pwrite(m->backing_fd, buf + done, piece, cell);
      if (r < 0) return r;
    }
    done += piece;
  }
  count_transfer(m, len, true);
  return (ssize_t)len;
}

int medium_sync(struct medium* m) {
  pthread_mutex_lock(&m->lock);
  // Only the pulled state, fail_from exactly 0, refuses to sync; any other fail_from blocks only
  // transfers that reach it.
  bool pulled = m->fail_from == 0;
  pthread_mutex_unlock(&m->lock);
  if (pulled) return -EIO;
  return fdatasync(m->backing_fd) == 0 ? 0 : -errno;
}

const char* medium_control_help(void) {
  return "  flip-every N         flip one bit in every Nth sector read (0: off)\n"
         "  fail-from BYTES|off  I/O error for transfers reaching this offset\n"
         "  pull                 every transfer fails from now on (fail-from 0)\n"
         "  reinsert             transfers work again (fail-from off, triggers off)\n"
         "  pull-after-read N    pull once N more bytes have been read\n"
         "  pull-after-write N   pull once N more bytes have been written\n"
         "  speed MBPS           MByte per second, 0 for no limit\n"
         "  latency MS           milliseconds every transfer waits on top, 0 for none\n"
         "  discard-writes 1|0   acknowledge every write and store nothing (1), or store again\n";
}

// The whole line is applied under the lock, so a bad key or value changes nothing. pull and
// reinsert must have no value. The pull-after triggers become absolute counts: pull-after-read
// 4096 after 10000 bytes read stores 14096.
static bool apply_line(struct medium* m, const char* key, const char* value) {
  uint64_t n = 0;
  double speed = 0;
  bool ok = true;
  pthread_mutex_lock(&m->lock);
  if (strcmp(key, "pull") == 0 && !*value) {
    m->fail_from = 0;
  } else if (strcmp(key, "reinsert") == 0 && !*value) {
    m->fail_from = MEDIUM_OFF;
    m->pull_after_read = MEDIUM_OFF;
    m->pull_after_write = MEDIUM_OFF;
  } else if (strcmp(key, "flip-every") == 0 && parse_bytes(value, &n)) {
    m->flip_every = n;
  } else if (strcmp(key, "fail-from") == 0 && parse_off_or_bytes(value, &n)) {
    m->fail_from = n;
  } else if (strcmp(key, "pull-after-read") == 0 && parse_bytes(value, &n)) {
    m->pull_after_read = m->bytes_read + n;
  } else if (strcmp(key, "pull-after-write") == 0 && parse_bytes(value, &n)) {
    m->pull_after_write = m->bytes_written + n;
  } else if (strcmp(key, "discard-writes") == 0 && (strcmp(value, "1") == 0 || strcmp(value, "0") == 0)) {
    m->discard_writes = value[0] == '1';
  } else if (strcmp(key, "speed") == 0 && parse_speed(value, &speed)) {
    m->speed = speed;
    // Resetting next_free drops the queue built at the old rate, so the new speed applies from the
    // next transfer.
    m->next_free = 0;
  } else if (strcmp(key, "latency") == 0 && parse_millis(value, &speed)) {
    m->latency = speed;
    m->next_free = 0;
  } else {
    ok = false;
  }
  pthread_mutex_unlock(&m->lock);
  return ok;
}

// Lines are applied in order. At the first bad line, or one of 256 characters or more, it returns
// false, and earlier lines stay applied.
bool medium_control(struct medium* m, const char* text, size_t len) {
  char line[256];
  size_t start = 0;
  while (start < len) {
    size_t end = start;
    while (end < len && text[end] != '\n') ++end;
    size_t n = end - start;
    if (n >= sizeof line) return false;
    memcpy(line, text + start, n);
    line[n] = '\0';
    // end + 1 steps over the newline; a last line without one ends the loop because start then
    // passes len.
    start = end + 1;
    char key[64] = "";
    char value[128] = "";
    // Words after the value are ignored.
    if (sscanf(line, " %63s %127s", key, value) < 1) continue;  // blank line
    if (!apply_line(m, key, value)) return false;
  }
  return true;
}

static void describe_offset(char* out, size_t cap, uint64_t value) {
  if (value == MEDIUM_OFF) {
    snprintf(out, cap, "off");
  } else {
    snprintf(out, cap, "%llu", (unsigned long long)value);
  }
}

// Everything is read in one lock hold, so the values agree with each other. Pull triggers show the
// bytes left, not the target: a target of 14096 with 10000 read shows 4096. Speed and latency are
// shown back in MByte per second and milliseconds.
size_t medium_describe(struct medium* m, char* text, size_t capacity) {
  char fail[32], after_read[32], after_write[32];
  pthread_mutex_lock(&m->lock);
  describe_offset(fail, sizeof fail, m->fail_from);
  describe_offset(after_read, sizeof after_read,
                  m->pull_after_read == MEDIUM_OFF ? MEDIUM_OFF : m->pull_after_read - m->bytes_read);
  describe_offset(after_write, sizeof after_write,
                  m->pull_after_write == MEDIUM_OFF ? MEDIUM_OFF
                                                    : m->pull_after_write - m->bytes_written);
  static const char* const kBeyond[] = {"wrap", "zero", "ff"};
  int n = snprintf(text, capacity,
                   "size %llu\nreal %llu\nbeyond %s\nflip-every %llu\nfail-from %s\n"
                   "pull-after-read %s\npull-after-write %s\nspeed %.3f\nlatency %.3f\ndiscard-writes %d\n"
                   "bytes-read %llu\nbytes-written %llu\nfailed-transfers %llu\n",
                   (unsigned long long)m->apparent, (unsigned long long)m->real,
                   kBeyond[m->beyond], (unsigned long long)m->flip_every, fail, after_read,
                   after_write, m->speed / 1048576.0, m->latency * 1000.0, m->discard_writes ? 1 : 0,
                   (unsigned long long)m->bytes_read,
                   (unsigned long long)m->bytes_written, (unsigned long long)m->failed_transfers);
  pthread_mutex_unlock(&m->lock);
  if (n < 0) return 0;
  // snprintf returns the untruncated length, so a cut text reports capacity - 1, the bytes
  // actually in it.
  return (size_t)n < capacity ? (size_t)n : capacity - 1;
}
