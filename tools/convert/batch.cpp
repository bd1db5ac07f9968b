// batch.cpp - the batch form of vestrola-convert.
//
// The engine and the KERNEL stand-in keep one picture and one set of
// handles per process, so the work is shared by worker processes rather
// than threads: each takes the next file from a counter in shared memory
// and converts it exactly as the one-file form does, and puts the result
// code there. A worker says nothing itself; what the engine prints for a
// file (the warning for a short one) is caught and sent with the file's
// result code to the parent, and the parent alone writes messages, so
// that they never cut into the progress line. Only files with something
// to say are sent: a parent woken for every file would take the
// processor from the workers once per file.
//
// An end request (Ctrl+C) stops the workers; the parent removes their
// unfinished outputs' temporary files (named by the writer after the
// worker's process ID) once every worker has ended, and finished outputs
// stay. A worker that dies fails the file it had; a new one takes the
// files that are left. What differs by system is in workers.h.
#include "batch.h"
#include "workers.h"

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>

namespace convert {

const char kProgram[] = "vestrola-convert";

namespace {

// The result of a file whose worker ended before reporting it.
const int kExitWorkerLost = 70;

double Now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool WriteAll(int fd, const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0)
      return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

// The parent's side: results as they come, messages, progress.
class Reporter {
public:
  Reporter(const BatchJob &job, const std::vector<std::string> &outputs,
           const Shared &shared)
      : job_(job), outputs_(outputs), shared_(shared), start_(Now()) {
    progress_ =
        ProgressShown() && job.inputs.size() > 1 && job.verbosity != kQuiet;
  }

  bool Progress() const { return progress_; }
  // A file the worker sent: its messages.
  void Result(size_t i, int code, const char *text, size_t length) {
    if (i >= job_.inputs.size())
      return;
    if (job_.verbosity != kQuiet) {
      // The engine's own lines (the warning for a short file), named.
      size_t begin = 0;
      while (begin < length) {
        const char *nl =
            (const char *)memchr(text + begin, '\n', length - begin);
        size_t end = nl ? (size_t)(nl - text) : length;
        if (end > begin)
          Say(stderr, std::string(kProgram) + ": " + ShownName(job_.inputs[i]) +
                          ": " + std::string(text + begin, end - begin));
        begin = end + 1;
      }
    }
    if (code != DIB_OK) {
      const char *why = code > 0 && code < DIB_ERR_COUNT ? g_szErrorText[code]
                                                         : "Conversion failed";
      // Counted first: the progress line drawn under the message says so.
      failed_++;
      Say(stderr, std::string(kProgram) + ": " + ShownName(job_.inputs[i]) +
                      ": " + why);
    } else if (job_.verbosity == kVerbose) {
      Say(stdout, ShownName(job_.inputs[i]) + " -> " + ShownName(outputs_[i]));
    }
  }

  // A file no worker could report: its worker ended by a signal.
  void Lost(size_t i, const std::string &why) {
    if (shared_.codes[i].load() != -1)
      return;
    shared_.codes[i].store(kExitWorkerLost);
    failed_++;
    lost_++;
    Say(stderr,
        std::string(kProgram) + ": " + ShownName(job_.inputs[i]) + ": " + why);
  }

  // Redraws the progress line at most ten times a second, or now.
  void Draw(bool force) {
    if (!progress_)
      return;
    double now = Now();
    if (!force && now - drawn_ < 0.1)
      return;
    drawn_           = now;
    std::string line = "\r" +
                       ProgressLine((size_t)shared_.done->load() + lost_,
                                    job_.inputs.size(), failed_, now - start_) +
                       "\033[K";
    WriteAll(STDERR_FILENO, line.data(), line.size());
    shown_ = true;
  }

  void Clear() {
    if (shown_)
      WriteAll(STDERR_FILENO, "\r\033[K", 4);
    shown_ = false;
  }

  // The exit status and the summary line.
  int Finish() {
    Clear();
    const size_t total = job_.inputs.size();
    int status         = 0;
    size_t failed      = 0;
    for (size_t i = 0; i < total; i++) {
      int64_t code = shared_.codes[i].load();
      if (code != DIB_OK && failed++ == 0)
        status = (int)code;
    }
    if (failed > 0)
      fprintf(stderr, "%s: %zu of %zu file%s failed\n", kProgram, failed, total,
              total == 1 ? "" : "s");
    return status;
  }

private:
  void Say(FILE *stream, const std::string &line) {
    Clear();
    fprintf(stream, "%s\n", line.c_str());
    fflush(stream);
    Draw(true);
  }

  const BatchJob &job_;
  const std::vector<std::string> &outputs_;
  const Shared &shared_;
  size_t failed_ = 0; // as reported so far, for the progress line
  size_t lost_   = 0;
  double start_;
  double drawn_  = 0;
  bool progress_ = false;
  bool shown_    = false;
};

std::string Thousands(unsigned long long value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); i++) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += ',';
    out += digits[i];
  }
  return out;
}

} // namespace

std::string OutputPath(const std::string &outputDir, const std::string &input) {
#ifdef _WIN32
  // Either slash ends a folder's name, and a drive's colon does too; the
  // folder is joined to the name by the slash it is written with.
  const char *const kSeparators = "/\\:";
  const char kJoin = outputDir.find('\\') != std::string::npos ? '\\' : '/';
#else
  const char *const kSeparators = "/";
  const char kJoin              = '/';
#endif
  std::string name = input;
  while (name.size() > 1 && strchr("/\\", name.back()) &&
         strchr(kSeparators, name.back()))
    name.pop_back();
  size_t slash     = name.find_last_of(kSeparators);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string dir  = outputDir;
  if (dir.empty() || !strchr(kSeparators, dir.back()))
    dir += kJoin;
  return dir + base;
}

WORD ConvertFile(const char *lpszInput, const char *lpszOutput, LONG lWidth,
                 LONG lHeight, bool *lpbOutputFailed) {
  WORD code;

  *lpbOutputFailed = false;
  // The reader's warning, if any, comes through the console message box
  // on standard error; the conversion goes on after it.
  code = ReadDIBFile(0, lpszInput, &g_Image);
  if (code != DIB_OK)
    return code;
  g_bImageLoaded = 1;

  code = WriteScaledDIBFile(lpszOutput, &g_Image, lWidth, lHeight);
  FreeDIB();
  *lpbOutputFailed = code != DIB_OK;
  return code;
}

namespace {

// The length of the UTF-8 character at s[i] that may be shown as it is,
// or 0 for a byte to escape: a control (C0, DEL or C1) or no valid UTF-8.
size_t PlainLength(const std::string &s, size_t i) {
  unsigned char c = (unsigned char)s[i];
  if (c < 0x20 || c == 0x7F)
    return 0;
  if (c < 0x80)
    return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF; // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n  = 3;
    lo = c == 0xE0 ? 0xA0 : 0x80; // no overlong forms
    hi = c == 0xED ? 0x9F : 0xBF; // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n  = 4;
    lo = c == 0xF0 ? 0x90 : 0x80;
    hi = c == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (i + n > s.size())
    return 0;
  for (size_t k = 1; k < n; k++) {
    unsigned char b = (unsigned char)s[i + k];
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
      return 0;
  }
  if (c == 0xC2 && (unsigned char)s[i + 1] < 0xA0)
    return 0; // U+0080 to U+009F: C1 controls
  return n;
}

} // namespace

std::string ShownName(const std::string &name) {
  bool plain = true;
  for (size_t i = 0, n; i < name.size() && plain; i += n)
    plain = (n = PlainLength(name, i)) > 0;
  if (plain)
    return name;
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    size_t n = PlainLength(name, i);
    if (n > 0) {
      out += '\'';
      for (; i < name.size() && (n = PlainLength(name, i)) > 0; i += n) {
        if (name[i] == '\'')
          out += "'\\''";
        else
          out.append(name, i, n);
      }
      out += '\'';
      continue;
    }
    out += "$'";
    for (; i < name.size() && PlainLength(name, i) == 0; i++) {
      static const char kNamed[]  = "\a\b\t\n\v\f\r";
      static const char kLetter[] = "abtnvfr";
      const char *named           = name[i] ? strchr(kNamed, name[i]) : nullptr;
      char esc[8];
      if (named)
        snprintf(esc, sizeof esc, "\\%c", kLetter[named - kNamed]);
      else
        snprintf(esc, sizeof esc, "\\%03o", (unsigned char)name[i]);
      out += esc;
    }
    out += '\'';
  }
  return out;
}

std::string ProgressLine(size_t done, size_t total, size_t failed,
                         double seconds) {
  double rate = seconds > 0 ? done / seconds : 0;
  char rateText[32], left[32], line[160];
  if (rate >= 10 || rate == 0)
    snprintf(rateText, sizeof rateText, "%s",
             Thousands((unsigned long long)llround(rate)).c_str());
  else
    snprintf(rateText, sizeof rateText, "%.1f", rate);
  if (done >= total) {
    snprintf(left, sizeof left, "0:00");
  } else if (rate <= 0) {
    snprintf(left, sizeof left, "-:--");
  } else {
    double s = round((total - done) / rate);
    if (s > 359999)
      s = 359999;
    long t = (long)s;
    if (t >= 3600)
      snprintf(left, sizeof left, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60,
               t % 60);
    else
      snprintf(left, sizeof left, "%ld:%02ld", t / 60, t % 60);
  }
  snprintf(line, sizeof line, "%zu/%zu files, %zu failed, %s files/s, %s left",
           done, total, failed, rateText, left);
  return line;
}

void TakeRecords(std::vector<char> *pending, std::vector<Result> *results) {
  size_t used = 0;
  while (pending->size() - used >= sizeof(Record)) {
    Record rec;
    memcpy(&rec, pending->data() + used, sizeof rec);
    if (pending->size() - used < sizeof rec + rec.textLength)
      break;
    const char *text = pending->data() + used + sizeof rec;
    results->push_back(
        {rec.index, rec.code, std::string(text, text + rec.textLength)});
    used += sizeof rec + rec.textLength;
  }
  pending->erase(pending->begin(), pending->begin() + used);
}

void RunWorker(const BatchJob &job, const std::vector<std::string> &outputs,
               const Shared &shared, int slot, int resultFd) {
  const int64_t total = (int64_t)job.inputs.size();
  char buffer[kRecordMax];
  for (;;) {
    int64_t i = shared.next->fetch_add(1);
    if (i >= total)
      break;
    shared.current[slot].store(i);
    bool bOutputFailed;
    WORD code    = ConvertFile(job.inputs[i].c_str(), outputs[i].c_str(),
                               job.width, job.height, &bOutputFailed);
    Record r     = {(uint32_t)i, (int32_t)code, 0};
    r.textLength = (uint32_t)TakeCaptured(buffer + sizeof r, kMaxText);
    shared.codes[i].store(code);
    if (code != DIB_OK || r.textLength > 0 || job.verbosity == kVerbose) {
      memcpy(buffer, &r, sizeof r);
      if (!WriteAll(resultFd, buffer, sizeof r + r.textLength))
        _exit(1);
    }
    shared.done->fetch_add(1);
    shared.current[slot].store(-1);
  }
  _exit(0);
}

namespace {

// Everything a batch holds while it runs; the pool gives back what it
// holds of the system on every return.
struct Batch {
  explicit Batch(const BatchJob &j) : job(j), pool(j, outputs) {}

  const BatchJob &job;
  std::vector<std::string> outputs;
  Pool pool;
  std::vector<bool> running; // by slot
  size_t live     = 0;
  size_t restarts = 0;
};

// The outputs' names, refused when two inputs would be written to one
// file; then the output folder. -1 to go on, else the exit status.
int Plan(Batch *b) {
  const BatchJob &job = b->job;
  const size_t total  = job.inputs.size();
  b->outputs.reserve(total);

  // Two inputs with one output are refused before anything is written:
  // the second would silently replace the first one's copy. Names are
  // compared by what they lead to, so that a link in the folder cannot
  // make two names one file.
  std::unordered_map<std::string, size_t> first;
  std::unordered_map<std::string, std::string> folders;
  bool clash = false;
  for (size_t i = 0; i < total; i++) {
    b->outputs.push_back(OutputPath(job.outputDir, job.inputs[i]));
    auto it = first.emplace(OutputKey(b->outputs[i], &folders), i);
    if (!it.second) {
      fprintf(stderr, "%s: %s and %s would both be written as %s\n", kProgram,
              ShownName(job.inputs[it.first->second]).c_str(),
              ShownName(job.inputs[i]).c_str(),
              ShownName(b->outputs[i]).c_str());
      clash = true;
    }
  }
  if (clash)
    return kExitUsage;

  if (_lmkdir(job.outputDir.c_str(), 0777) != 0) {
    fprintf(stderr, "%s: %s: cannot make the output folder: %s\n", kProgram,
            ShownName(job.outputDir).c_str(), strerror(errno));
    return DIB_ERR_CREATE;
  }
  return total == 0 ? 0 : -1;
}

bool StartWorker(Batch *b, int slot) {
  if (!b->pool.Start(slot))
    return false;
  b->running[slot] = true;
  b->live++;
  return true;
}

// The shared memory, the results channel, the end requests' handling,
// and the workers. -1 to go on, else the exit status.
int Start(Batch *b) {
  const size_t total = b->job.inputs.size();
  WarmNames(b->outputs);

  int workers = b->job.jobs < 1 ? 1 : b->job.jobs;
  if ((size_t)workers > total)
    workers = (int)total;
  std::string error;
  if (!b->pool.Open(workers, &error)) {
    fprintf(stderr, "%s: cannot start the batch: %s\n", kProgram,
            error.c_str());
    return DIB_ERR_MEMORY;
  }
  b->running.assign(workers, false);
  for (int w = 0; w < workers; w++) {
    if (!StartWorker(b, w)) {
      if (b->live == 0) {
        fprintf(stderr, "%s: cannot start a worker: %s\n", kProgram,
                strerror(errno));
        return DIB_ERR_MEMORY;
      }
      break; // fewer workers: they share the files all the same
    }
  }
  return -1;
}

// A worker that has ended: its temporary files removed when it did not
// end well, and the file it had failed. Whether it ended well: one that
// still had a file did not, whatever its status says (a worker killed
// under Wine may leave 0).
bool WorkerEnded(Batch *b, Reporter *r, int slot, unsigned long id,
                 const WorkerEnd &how, bool interrupted) {
  int64_t current  = b->pool.Memory().current[slot].load();
  bool well        = how.well && current < 0;
  b->running[slot] = false;
  b->live--;
  if (interrupted || !well)
    RemoveTemporaryFiles(b->job.outputDir,
                         current >= 0 ? b->outputs[current] : std::string(),
                         id);
  if (!interrupted && !well && current >= 0)
    r->Lost((size_t)current, how.why);
  return well;
}

// Reaps the workers that have ended; one that ended badly is replaced
// while files are left, so that one bad file never stops the others.
// Every replacement follows a lost file or an early end, so they are
// bounded by the files.
void ReapEnded(Batch *b, Reporter *r) {
  const int64_t total = (int64_t)b->job.inputs.size();
  for (size_t w = 0; w < b->running.size(); w++) {
    WorkerEnd how;
    unsigned long id = b->pool.Id((int)w);
    if (!b->running[w] || !b->pool.Ended((int)w, false, &how))
      continue;
    bool well = WorkerEnded(b, r, (int)w, id, how, false);
    if (!well && b->pool.Memory().next->load() < total &&
        b->restarts < (size_t)total) {
      b->restarts++;
      StartWorker(b, (int)w);
    }
  }
}

void Report(Reporter *r, const std::vector<Result> &results) {
  for (const Result &res : results)
    r->Result(res.index, res.code, res.text.data(), res.text.size());
}

// Results and ends of workers as they come, until every worker has ended
// or an end request came: its signal number, or 0.
int Collect(Batch *b, Reporter *r) {
  r->Draw(true);
  std::vector<Result> results;
  while (b->live > 0) {
    results.clear();
    Wakeup w = b->pool.Wait(r->Progress() ? 100 : -1, &results);
    if (w.interrupted)
      return w.interrupted;
    Report(r, results);
    if (w.broken)
      break;
    if (w.ended)
      ReapEnded(b, r);
    r->Draw(false);
  }
  // Every worker has ended: what they sent last is read to the end.
  results.clear();
  int interrupted = b->pool.Drain(&results);
  Report(r, results);
  return interrupted;
}

// After an end request: the workers that still run are stopped and
// waited for, and their temporary files removed.
void StopWorkers(Batch *b, Reporter *r) {
  b->pool.KillAll();
  for (size_t w = 0; w < b->running.size(); w++) {
    WorkerEnd how;
    unsigned long id = b->pool.Id((int)w);
    if (b->running[w] && b->pool.Ended((int)w, true, &how))
      WorkerEnded(b, r, (int)w, id, how, true);
  }
}

} // namespace

int RunBatch(const BatchJob &job) {
  Batch b(job);
  int status = Plan(&b);
  if (status < 0)
    status = Start(&b);
  if (status >= 0)
    return status;

  Reporter reporter(job, b.outputs, b.pool.Memory());
  int interrupted = Collect(&b, &reporter);
  if (interrupted) {
    StopWorkers(&b, &reporter);
    reporter.Clear();
    b.pool.EndBy(interrupted);
  }

  // Files no worker took: every worker ended early.
  const size_t total = job.inputs.size();
  for (size_t i = 0; i < total; i++)
    if (b.pool.Memory().codes[i].load() == -1)
      reporter.Lost(i, "not converted: the workers ended early");
  return reporter.Finish();
}

} // namespace convert
