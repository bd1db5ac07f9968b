/* floor.c - floor IN OUT BYTES: reads IN whole into memory and writes
 * BYTES bytes to OUT, in one program start-up. What any converter must at
 * least spend on a conversion that reads IN and writes a file that big
 * and, when OUT exists, replaces it so that a power loss cannot lose it:
 * a new file flushed, renamed over OUT, and the folder flushed. */
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
  struct stat st;
  char *in, *out, tmp[4096], dir[4096];
  size_t size, n, done;
  int fd, replace;
  if (argc != 4) {
    fprintf(stderr, "usage: floor IN OUT BYTES\n");
    return 64;
  }
  fd = open(argv[1], O_RDONLY);
  if (fd < 0 || fstat(fd, &st) != 0)
    return 1;
  in = malloc((size_t)st.st_size + 1);
  if (!in)
    return 1;
  for (done = 0; done < (size_t)st.st_size; done += n) {
    ssize_t r = read(fd, in + done, (size_t)st.st_size - done);
    if (r <= 0)
      return 1;
    n = (size_t)r;
  }
  close(fd);
  size = strtoul(argv[3], NULL, 10);
  out  = malloc(size + 1);
  if (!out)
    return 1;
  /* Touch the output as a converter would fill it. */
  memset(out, in[st.st_size / 2], size);
  replace = access(argv[2], F_OK) == 0;
  snprintf(tmp, sizeof tmp, "%s.floor-tmp", argv[2]);
  fd = open(replace ? tmp : argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0)
    return 1;
  for (done = 0; done < size; done += n) {
    ssize_t w = write(fd, out + done, size - done);
    if (w <= 0)
      return 1;
    n = (size_t)w;
  }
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
