/* floor.c - floor IN OUT BYTES: reads IN whole into memory and writes
 * BYTES bytes to OUT, in one program start-up. What any converter must at
 * least spend on a conversion that reads IN and writes a file that big
 * and, when OUT exists, replaces it so that a power loss cannot lose it:
 * a new file flushed, renamed over OUT, and the folder flushed. */
#include "floorio.h"

#include <libgen.h>
#include <stdio.h>

int main(int argc, char **argv) {
  char *in, *out, tmp[4096], dir[4096];
  size_t in_size, size;
  int fd, replace;
  if (argc != 4) {
    fprintf(stderr, "usage: floor IN OUT BYTES\n");
    return 64;
  }
  in = read_whole(argv[1], &in_size);
  if (!in)
    return 1;
  size = strtoul(argv[3], NULL, 10);
  out  = make_output(in, in_size, size);
  if (!out)
    return 1;
  replace = access(argv[2], F_OK) == 0;
  snprintf(tmp, sizeof tmp, "%s.floor-tmp", argv[2]);
  fd = open(replace ? tmp : argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || write_all(fd, out, size) != 0)
    return 1;
  if (replace) {
    if (fsync(fd) != 0 || rename(tmp, argv[2]) != 0)
      return 1;
    snprintf(dir, sizeof dir, "%s", argv[2]);
    close(fd);
    fd = open(dirname(dir), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || fsync(fd) != 0)
      return 1;
  }
  close(fd);
  free(in);
  free(out);
  return 0;
}
