// A FUSE file system that shows the files of a folder (and takes new ones,
// writes, renames and removals) and, on command, lets one kind of request
// (getattr, open or read) hang until it is released, as a hung network mount
// does. Commands on stdin, one a line: "hang getattr", "hang open", "hang
// read", "hang read-after <bytes>" (a read from that offset on hangs; the
// bytes before it are served: a hang in the middle of a file), "release"
// (also at the end of stdin). Each command is answered "ok"; "ready" tells
// that the file system is mounted, "blocked <request>" that a request now
// hangs ("gave-up <request>" when no release came within a minute).
//   hung_file_system <folder> <mount point>
#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static char source[PATH_MAX];
static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t released = PTHREAD_COND_INITIALIZER;
static char hanging[64];   // the request that hangs, or empty
static long long hangFrom; // "read-after": the first offset whose read hangs
static unsigned long releases;

static void say(const char* text, const char* detail) {
    static pthread_mutex_t out = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&out);
    printf("%s%s%s\n", text, detail ? " " : "", detail ? detail : "");
    fflush(stdout);
    pthread_mutex_unlock(&out);
}

// Holds a request of the kind that hangs until the next release; a read at
// `offset` also when reads hang from an offset it reaches.
static void maybeHang(const char* request, const char* path, long long offset = -1) {
    if (strcmp(path, "/") == 0)
        return;
    pthread_mutex_lock(&mutex);
    const bool readAfter = offset >= 0 && strcmp(hanging, "read-after") == 0 && offset >= hangFrom;
    if (strcmp(hanging, request) == 0 || readAfter) {
        const unsigned long seen = releases;
        say("blocked", request);
        // A test that never releases its hang fails instead of hanging for good.
        struct timespec limit;
        clock_gettime(CLOCK_REALTIME, &limit);
        limit.tv_sec += 60;
        while (releases == seen)
            if (pthread_cond_timedwait(&released, &mutex, &limit) == ETIMEDOUT) {
                say("gave-up", request);
                break;
            }
    }
    pthread_mutex_unlock(&mutex);
}

static void realPath(char* out, const char* path) {
    snprintf(out, PATH_MAX, "%s%s", source, path);
}

static void* commands(void* unused) {
    (void)unused;
    char line[64];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        pthread_mutex_lock(&mutex);
        if (strncmp(line, "hang read-after ", 16) == 0) {
            snprintf(hanging, sizeof hanging, "read-after");
            hangFrom = atoll(line + 16);
        } else if (strncmp(line, "hang ", 5) == 0) {
            snprintf(hanging, sizeof hanging, "%s", line + 5);
        } else {
            hanging[0] = 0;
            ++releases;
            pthread_cond_broadcast(&released);
        }
        pthread_mutex_unlock(&mutex);
        say("ok", NULL);
    }
    pthread_mutex_lock(&mutex);
    hanging[0] = 0;
    ++releases;
    pthread_cond_broadcast(&released);
    pthread_mutex_unlock(&mutex);
    return NULL;
}

static void* fsInit(struct fuse_conn_info* conn, struct fuse_config* cfg) {
    (void)conn;
    // Every request reaches the file system: nothing is answered from caches.
    cfg->attr_timeout = 0;
    cfg->entry_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->direct_io = 1;
    pthread_t reader;
    pthread_create(&reader, NULL, commands, NULL);
    pthread_detach(reader);
    say("ready", NULL);
    return NULL;
}

static int fsGetattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    maybeHang("getattr", path);
    char real[PATH_MAX];
    realPath(real, path);
    return lstat(real, st) == 0 ? 0 : -errno;
}

static int fsReaddir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                     struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)path;
    (void)offset;
    (void)fi;
    (void)flags;
    fill(buf, ".", NULL, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buf, "..", NULL, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

static int fsOpen(const char* path, struct fuse_file_info* fi) {
    maybeHang("open", path);
    char real[PATH_MAX];
    realPath(real, path);
    const int fd = open(real, fi->flags & O_ACCMODE);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fsRead(const char* path, char* buf, size_t size, off_t offset,
                  struct fuse_file_info* fi) {
    maybeHang("read", path, (long long)offset);
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n >= 0 ? (int)n : -errno;
}

static int fsCreate(const char* path, mode_t mode, struct fuse_file_info* fi) {
    char real[PATH_MAX];
    realPath(real, path);
    const int fd = open(real, fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fsWrite(const char* path, const char* buf, size_t size, off_t offset,
                   struct fuse_file_info* fi) {
    (void)path;
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n >= 0 ? (int)n : -errno;
}

static int fsTruncate(const char* path, off_t size, struct fuse_file_info* fi) {
    if (fi)
        return ftruncate((int)fi->fh, size) == 0 ? 0 : -errno;
    char real[PATH_MAX];
    realPath(real, path);
    return truncate(real, size) == 0 ? 0 : -errno;
}

static int fsRename(const char* from, const char* to, unsigned int flags) {
    if (flags)
        return -EINVAL;
    char realFrom[PATH_MAX], realTo[PATH_MAX];
    realPath(realFrom, from);
    realPath(realTo, to);
    return rename(realFrom, realTo) == 0 ? 0 : -errno;
}

static int fsUnlink(const char* path) {
    char real[PATH_MAX];
    realPath(real, path);
    return unlink(real) == 0 ? 0 : -errno;
}

static int fsChmod(const char* path, mode_t mode, struct fuse_file_info* fi) {
    (void)fi;
    char real[PATH_MAX];
    realPath(real, path);
    return chmod(real, mode) == 0 ? 0 : -errno;
}

static int fsUtimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi) {
    (void)fi;
    char real[PATH_MAX];
    realPath(real, path);
    return utimensat(AT_FDCWD, real, tv, 0) == 0 ? 0 : -errno;
}

static int fsRelease(const char* path, struct fuse_file_info* fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3 || !realpath(argv[1], source)) {
        fprintf(stderr, "usage: %s <folder> <mount point>\n", argv[0]);
        return 2;
    }
    char foreground[] = "-f", option[] = "-o", threads[] = "max_threads=16";
    char* args[] = {argv[0], foreground, option, threads, argv[2], NULL};
    fuse_operations operations{};
    operations.getattr = fsGetattr;
    operations.open = fsOpen;
    operations.read = fsRead;
    operations.create = fsCreate;
    operations.write = fsWrite;
    operations.truncate = fsTruncate;
    operations.rename = fsRename;
    operations.unlink = fsUnlink;
    operations.chmod = fsChmod;
    operations.utimens = fsUtimens;
    operations.release = fsRelease;
    operations.readdir = fsReaddir;
    operations.init = fsInit;
    return fuse_main(5, args, &operations, NULL);
}
