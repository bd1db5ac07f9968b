/* copyrate.c - copyrate IN OUT_BYTES DIR: this machine's copy rates for
 * one conversion's input and output, and the least time a conversion
 * could take by them: IN read whole from the page cache into memory
 * already touched, and OUT_BYTES written from such memory into a new file
 * in DIR (left in the page cache, as a conversion leaves it). Each is the
 * best of several goes. Prints the read and write rates in GB/s and the
 * limit in ms: IN's size at the one plus OUT_BYTES at the other. */
#include "floorio.h"

#include <stdio.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv) {
  enum { kGoes = 7 };
  char path[4096];
  double best_read = 1e9, best_write = 1e9;
  size_t in_size, out_size;
  char *in, *out;
  int i;
  if (argc != 4) {
    fprintf(stderr, "usage: copyrate IN OUT_BYTES DIR\n");
    return 64;
  }
  in = read_whole(argv[1], &in_size); /* warms the cache and the block */
  if (!in)
    return 1;
  out_size = strtoul(argv[2], NULL, 10);
  out      = make_output(in, in_size, out_size);
  if (!out)
    return 1;
  snprintf(path, sizeof path, "%s/copyrate.out", argv[3]);
  for (i = 0; i < kGoes; i++) {
    size_t done = 0;
    double t    = now();
    int fd      = open(argv[1], O_RDONLY);
    while (fd >= 0 && done < in_size) {
      ssize_t r = pread(fd, in + done, in_size - done, (off_t)done);
      if (r <= 0)
        return 1;
      done += (size_t)r;
    }
    if (fd < 0)
      return 1;
    close(fd);
    t = now() - t;
    if (t < best_read)
      best_read = t;

    unlink(path);
    t  = now();
    fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || write_all(fd, out, out_size) != 0)
      return 1;
    close(fd);
    t = now() - t;
    if (t < best_write)
      best_write = t;
  }
  unlink(path);
  printf("%.3f %.3f %.3f\n", in_size / best_read / 1e9,
         out_size / best_write / 1e9, (best_read + best_write) * 1000);
  free(in);
  free(out);
  return 0;
}
