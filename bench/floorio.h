/* floorio.h - the reading and writing that the floor programs share: the
 * least any converter does with its input and output. */
#ifndef FLOORIO_H
#define FLOORIO_H

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Reads the file whole into a new block; its size in *size. NULL on
 * failure. */
static char *read_whole(const char *path, size_t *size) {
  struct stat st;
  size_t n, done;
  char *in;
  int fd = open(path, O_RDONLY);
  if (fd < 0 || fstat(fd, &st) != 0)
    return NULL;
  in = malloc((size_t)st.st_size + 1);
  if (!in)
    return NULL;
  for (done = 0; done < (size_t)st.st_size; done += n) {
    ssize_t r = read(fd, in + done, (size_t)st.st_size - done);
    if (r <= 0)
      return NULL;
    n = (size_t)r;
  }
  close(fd);
  *size = (size_t)st.st_size;
  return in;
}

/* An output of that many bytes, touched as a converter would fill it. */
static char *make_output(const char *in, size_t in_size, size_t size) {
  char *out = malloc(size + 1);
  if (out)
    memset(out, in[in_size / 2], size);
  return out;
}

/* Writes all of it; 0, or -1 on failure. */
static int write_all(int fd, const char *out, size_t size) {
  size_t n, done;
  for (done = 0; done < size; done += n) {
    ssize_t w = write(fd, out + done, size - done);
    if (w <= 0)
      return -1;
    n = (size_t)w;
  }
  return 0;
}

#endif
