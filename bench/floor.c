// SPDX-License-Identifier: GPL-3.0-or-later
/* The least that any tool writing a file safely must do, as a yardstick for
 * vortil: read every input once, write the finished bytes to a new temporary
 * beside the target, sync it to disk, rename it over the target.
 *
 *   floor TARGET SIZE INPUT...
 *
 * The finished bytes are SIZE bytes (the size of vortil's output for the
 * same inputs), taken from the inputs in order as they are read through one
 * 64 KiB buffer. Exit status 0 on success, 2 on a failed operation. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void die(const char *what, const char *path) {
    fprintf(stderr, "floor: %s: %s: %s\n", what, path, strerror(errno));
    exit(2);
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: floor TARGET SIZE INPUT...\n");
        return 1;
    }
    const char *target = argv[1];
    size_t size = (size_t)strtoull(argv[2], NULL, 10);
    char *out = calloc(size ? size : 1, 1);
    static char in[1 << 16];
    size_t filled = 0;
    if (!out) die("memory", target);
    for (int i = 3; i < argc; ++i) {
        int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) die("open", argv[i]);
        for (;;) {
            ssize_t n = read(fd, in, sizeof in);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) die("read", argv[i]);
            if (n == 0) break;
            size_t take = (size_t)n < size - filled ? (size_t)n : size - filled;
            memcpy(out + filled, in, take);
            filled += take;
        }
        close(fd);
    }
    size_t len = strlen(target);
    char *temp = malloc(len + 8);
    if (!temp) die("memory", target);
    memcpy(temp, target, len);
    memcpy(temp + len, ".XXXXXX", 8);
    int fd = mkstemp(temp);
    if (fd < 0) die("create", temp);
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) die("write", temp);
        done += (size_t)n;
    }
    if (fsync(fd) != 0) die("fsync", temp);
    if (close(fd) != 0) die("close", temp);
    if (rename(temp, target) != 0) die("rename", temp);
    return 0;
}
