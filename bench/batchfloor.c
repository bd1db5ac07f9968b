/* batchfloor.c - batchfloor N BYTES DIR FILE... : with N worker
 * processes, each taking the next file, reads every FILE whole into
 * memory, writes BYTES bytes to a new file in DIR and renames it to the
 * FILE's own name there. What any batch converter must at least spend on
 * a folder of conversions that read FILE and write a file that big. */
#include "floorio.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static int convert(const char *path, size_t size, const char *dir) {
  char *in, *out, temp[4096], target[4096];
  const char *base = strrchr(path, '/');
  size_t in_size;
  int fd;
  in = read_whole(path, &in_size);
  if (!in)
    return 1;
  out = make_output(in, in_size, size);
  if (!out)
    return 1;
  base = base ? base + 1 : path;
  snprintf(temp, sizeof temp, "%s/.~%ld.tmp", dir, (long)getpid());
  snprintf(target, sizeof target, "%s/%s", dir, base);
  fd = open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0 || write_all(fd, out, size) != 0)
    return 1;
  if (close(fd) != 0 || rename(temp, target) != 0)
    return 1;
  free(in);
  free(out);
  return 0;
}

int main(int argc, char **argv) {
  int workers, w, status, failed = 0;
  size_t size;
  long *next;
  if (argc < 4) {
    fprintf(stderr, "usage: batchfloor N BYTES DIR FILE...\n");
    return 64;
  }
  workers = atoi(argv[1]);
  size    = strtoul(argv[2], NULL, 10);
  next    = mmap(NULL, sizeof *next, PROT_READ | PROT_WRITE,
                 MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (workers < 1 || next == MAP_FAILED)
    return 64;
  *next = 4;
  for (w = 0; w < workers; w++) {
    if (fork() == 0) {
      long i;
      while ((i = __atomic_fetch_add(next, 1, __ATOMIC_RELAXED)) < argc)
        if (convert(argv[i], size, argv[3]) != 0)
          _exit(1);
      _exit(0);
    }
  }
  while (wait(&status) > 0)
    failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return failed;
}
