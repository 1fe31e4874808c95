// zandrel-fakemedium: a FUSE file system holding one file, "image", that
// behaves like a flash medium which lies about itself. A loop device over the
// image turns it into a block device that a real file system can live on.
//
//   image    the medium: --size bytes long, of which only --real bytes are
//            stored (in the sparse --backing file). Beyond the real size the
//            medium either wraps around (offset mod real size: the classic
//            counterfeit) or drops writes and reads zeros or 0xFF.
//   control  write "key value" lines to change the faults at run time, read
//            it for the settings and the byte counters (see medium_control).
//
// Every file is opened with direct_io, so no read is ever answered from the
// kernel's page cache of the image: each one reaches this program.
#define FUSE_USE_VERSION 31

#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "medium.h"

enum { FH_IMAGE = 1, FH_CONTROL = 2 };

static const char kImagePath[] = "/image";
static const char kControlPath[] = "/control";

static struct medium* the_medium(void) {
  return (struct medium*)fuse_get_context()->private_data;
}

static void* fm_init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
  (void)conn;
  cfg->direct_io = 1;
  cfg->kernel_cache = 0;
  cfg->attr_timeout = 0;
  cfg->entry_timeout = 0;
  return the_medium();
}

static int fm_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
  (void)fi;
  memset(st, 0, sizeof *st);
  st->st_uid = getuid();
  st->st_gid = getgid();
  if (strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
  } else if (strcmp(path, kImagePath) == 0) {
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_size = (off_t)the_medium()->apparent;
    st->st_blocks = st->st_size / 512;
  } else if (strcmp(path, kControlPath) == 0) {
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
  } else {
    return -ENOENT;
  }
  return 0;
}

static int fm_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
  (void)offset;
  (void)fi;
  (void)flags;
  if (strcmp(path, "/") != 0) return -ENOENT;
  fill(buf, ".", NULL, 0, 0);
  fill(buf, "..", NULL, 0, 0);
  fill(buf, kImagePath + 1, NULL, 0, 0);
  fill(buf, kControlPath + 1, NULL, 0, 0);
  return 0;
}

static int fm_open(const char* path, struct fuse_file_info* fi) {
  if (strcmp(path, kImagePath) == 0) {
    fi->fh = FH_IMAGE;
  } else if (strcmp(path, kControlPath) == 0) {
    fi->fh = FH_CONTROL;
  } else {
    return -ENOENT;
  }
  fi->direct_io = 1;
  fi->keep_cache = 0;
  return 0;
}

static int fm_read(const char* path, char* buf, size_t len, off_t off, struct fuse_file_info* fi) {
  (void)path;
  if (off < 0) return -EINVAL;
  if (fi->fh == FH_CONTROL) {
    char text[1024];
    size_t n = medium_describe(the_medium(), text, sizeof text);
    if ((size_t)off >= n) return 0;
    if (len > n - (size_t)off) len = n - (size_t)off;
    memcpy(buf, text + off, len);
    return (int)len;
  }
  return (int)medium_read(the_medium(), buf, len, (uint64_t)off);
}

static int fm_write(const char* path, const char* buf, size_t len, off_t off,
                    struct fuse_file_info* fi) {
  (void)path;
  if (off < 0) return -EINVAL;
  if (fi->fh == FH_CONTROL) return medium_control(the_medium(), buf, len) ? (int)len : -EINVAL;
  return (int)medium_write(the_medium(), buf, len, (uint64_t)off);
}

// The image has a fixed size; "echo ... > control" truncates, which is fine.
static int fm_truncate(const char* path, off_t size, struct fuse_file_info* fi) {
  (void)fi;
  if (strcmp(path, kControlPath) == 0) return 0;
  if (strcmp(path, kImagePath) == 0) return (uint64_t)size == the_medium()->apparent ? 0 : -EPERM;
  return -ENOENT;
}

static int fm_fsync(const char* path, int datasync, struct fuse_file_info* fi) {
  (void)path;
  (void)datasync;
  if (fi->fh != FH_IMAGE) return 0;
  return medium_sync(the_medium());
}

static const struct fuse_operations kOperations = {
    .getattr = fm_getattr,
    .truncate = fm_truncate,
    .open = fm_open,
    .read = fm_read,
    .write = fm_write,
    .fsync = fm_fsync,
    .readdir = fm_readdir,
    .init = fm_init,
};

struct options {
  const char* backing;
  const char* size;
  const char* real;
  const char* beyond;
  const char* flip_every;
  const char* fail_from;
  const char* speed;
  int help;
};

#define OPTION(name, field) {name "=%s", offsetof(struct options, field), 0}
static const struct fuse_opt kOptionSpec[] = {
    OPTION("--backing", backing),  OPTION("--size", size),
    OPTION("--real", real),        OPTION("--beyond", beyond),
    OPTION("--flip-every", flip_every), OPTION("--fail-from", fail_from),
    OPTION("--speed", speed),      {"-h", offsetof(struct options, help), 1},
    {"--help", offsetof(struct options, help), 1}, FUSE_OPT_END};

static void usage(const char* program) {
  printf(
      "usage: %s MOUNTPOINT --backing=FILE --size=BYTES [options] [FUSE options]\n"
      "\n"
      "Exposes MOUNTPOINT/image, a fake medium of --size bytes that really stores\n"
      "--real bytes in the sparse file FILE (created when missing).\n"
      "Sizes take the suffixes K, M, G, T (powers of 1024).\n"
      "\n"
      "  --real=BYTES         bytes really stored (default: --size)\n"
      "  --beyond=MODE        beyond the real size: wrap (offset mod real size),\n"
      "                       zero or ff (writes dropped, reads 0x00 or 0xFF)\n"
      "  --flip-every=N       flip one bit in every Nth 512-byte sector on read\n"
      "  --fail-from=BYTES    I/O error for any transfer reaching this offset\n"
      "  --speed=MBPS         limit transfers to this many MByte per second\n"
      "\n"
      "Write lines to MOUNTPOINT/control to change faults at run time:\n"
      "%s"
      "\n"
      "FUSE options follow, e.g. -f to stay in the foreground.\n",
      program, medium_control_help());
}

int main(int argc, char* argv[]) {
  struct fuse_args args = FUSE_ARGS_INIT(argc, argv);
  struct options opt = {0};
  if (fuse_opt_parse(&args, &opt, kOptionSpec, NULL) == -1) return 2;
  if (opt.help) {
    usage(argv[0]);
    fuse_opt_add_arg(&args, "--help");
    args.argv[0][0] = '\0';
    fuse_main(args.argc, args.argv, &kOperations, NULL);
    fuse_opt_free_args(&args);
    return 0;
  }

  struct medium_config config;
  char error[256];
  if (!medium_config_parse(&config, opt.size, opt.real, opt.beyond, opt.flip_every, opt.fail_from,
                           opt.speed, error, sizeof error)) {
    fprintf(stderr, "zandrel-fakemedium: %s\n", error);
    return 2;
  }
  if (!opt.backing) {
    fprintf(stderr, "zandrel-fakemedium: --backing=FILE is required\n");
    return 2;
  }

  struct medium* medium = medium_open(opt.backing, &config, error, sizeof error);
  if (!medium) {
    fprintf(stderr, "zandrel-fakemedium: %s\n", error);
    return 1;
  }
  int status = fuse_main(args.argc, args.argv, &kOperations, medium);
  medium_close(medium);
  fuse_opt_free_args(&args);
  return status;
}
