// convert.cpp - vestrola-convert: loads BMP files and writes copies of
// them resampled to a given size, as the "Shrink/Expand" command does,
// without a window. Two forms:
//
//   vestrola-convert INPUT OUTPUT WIDTHxHEIGHT
//   vestrola-convert -s WIDTHxHEIGHT -o DIR [OPTION]... [FILE]...
//
// Exit status: 0 on success, the engine's result code (1 to 10) of the
// (first) failing file, 64 on a usage error. Nothing is printed on
// success but the batch's progress on a terminal.
#include "batch.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>
#ifdef _WIN32
#include "winsys.h"

#include <io.h>
#include <thread>
#endif

#ifndef VESTROLA_VERSION
#error "VESTROLA_VERSION must be defined by the build"
#endif

using convert::kProgram;

namespace {

using convert::kExitUsage;
// The bound for the value of -j, checked inclusively: 1024 is taken and 1025 is a usage error.
const int kMaxJobs = 1024;

const char kUsage[] =
    "usage: vestrola-convert INPUT OUTPUT WIDTHxHEIGHT\n"
    "       vestrola-convert -s WIDTHxHEIGHT -o DIR [OPTION]... [FILE]...\n";

void PrintHelp() {
  printf("%s"
         "Writes a copy of each BMP file (1, 4, 8 or 24 bits; plain, RLE8 or "
         "RLE4)\n"
         "resampled to WIDTH x HEIGHT pixels (1 to %d each) by nearest "
         "neighbour.\n"
         "The first form writes INPUT's copy as OUTPUT; the second writes "
         "each\n"
         "FILE's copy into DIR under its own name.\n"
         "\n"
         "  -s, --size=WIDTHxHEIGHT  the size of the copies\n"
         "  -o, --output-dir=DIR     the folder for the copies (made when "
         "missing)\n"
         "      --files-from=LIST    also convert the files named in LIST, "
         "one a line\n"
         "                           (- for standard input)\n"
         "  -0, --null               names in LIST end with a NUL, not a "
         "newline\n"
         "  -j, --jobs=N             convert N files at a time (default: the "
         "processors\n"
         "                           available)\n"
         "  -q, --quiet              print only failures\n"
         "  -v, --verbose            name each file as it is written\n"
         "  -h, --help               print this help and exit\n"
         "      --version            print the version and exit\n"
         "\n"
         "Exit status: 0 when every file was converted, the result code (1 "
         "to 10) of\n"
         "the first file that failed, 64 for a usage error. See "
         "vestrola-convert(1).\n",
         kUsage, DIB_MAX_DIMENSION);
}

// Goes to standard error with the usage lines and exits at once, so callers need no error path:
// the code after a failed check can rely on the check having held.
[[noreturn]] void UsageError(const std::string &message) {
  fprintf(stderr, "%s: %s\n%s", kProgram, message.c_str(), kUsage);
  exit(kExitUsage);
}

// Decimal digits only, lMin to lMax; *lpEnd is where the digits stop.
bool ParseNumber(const char *lpText, const char **lpEnd, LONG lMin, LONG lMax,
                 LONG *lpValue) {
  LONG value = 0;
  const char *p;
  for (p = lpText; *p >= '0' && *p <= '9'; p++) {
    value = value * 10 + (*p - '0');
    // Checked after each digit, not at the end, so a long run of digits is refused before the
    // value can overflow: with a limit of 1024, "99999" stops at 9999.
    if (value > lMax)
      return false;
  }
  // No digits at all leaves p at the start. On this and the other failure neither *lpEnd nor
  // *lpValue is touched; leading zeros are accepted, so "007" gives 7.
  if (p == lpText || value < lMin)
    return false;
  *lpEnd   = p;
  *lpValue = value;
  return true;
}

bool ParseSize(const char *lpText, LONG *lpWidth, LONG *lpHeight) {
  const char *p;
  // For "640x480" the first number stops at the 'x' and the second starts just after it. The width
  // is stored before the height is looked at, so after a failure *lpWidth may already hold a new
  // value.
  if (!ParseNumber(lpText, &p, 1, DIB_MAX_DIMENSION, lpWidth) ||
      (*p != 'x' && *p != 'X'))
    return false;
  // The text must end with the height's last digit: "640x480x" and "640x480 " are refused.
  return ParseNumber(p + 1, &p, 1, DIB_MAX_DIMENSION, lpHeight) && *p == '\0';
}

// Returns the code it was given, so a caller can report a failure and pass on the exit status in
// one statement. The code indexes g_szErrorText directly and must be one that table has.
int Fail(const char *lpszFile, WORD code) {
  fprintf(stderr, "%s: %s: %s\n", kProgram,
          convert::ShownName(lpszFile).c_str(), g_szErrorText[code]);
  return code;
}

int ProcessorsAvailable() {
#ifdef _WIN32
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? (int)n : 1;
#else
  // The affinity mask comes first because it reflects limits such as taskset's: a process held to
  // 2 of 16 processors gets 2. A system with more processors than cpu_set_t can hold makes the
  // call fail, and the count of online ones is used instead.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return CPU_COUNT(&set);
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
#endif
}

// The pointers here point into argv and are not copied, so argv must outlive this. Most defaults
// double as "not given", which main uses to choose the form and to find missing options.
struct Options {
  const char *size      = nullptr;
  const char *outputDir = nullptr;
  std::vector<const char *> lists;
  bool null                = false;
  // The parser refuses 0 as a value, so it is free to mean that -j was not given.
  int jobs                 = 0; // 0: the processors available
  // Whether -q or -v was given at all; which one is in level. Either makes it the batch form,
  // which level alone would also have to tell from its default.
  bool verbosity           = false;
  convert::Verbosity level = convert::kNormal;
  std::vector<const char *> operands;
  LONG width = 0, height = 0;
};

// What an option does with its value (NULL for a flag).
void Apply(Options *o, char letter, const std::string &name,
           const char *value) {
  // A repeated option overrides the earlier one, so "-q -v" is verbose, but list files add up. Bad
  // values end the program here, so nothing is returned.
  LONG n;
  const char *end;
  switch (letter) {
  case 's':
    if (!ParseSize(value, &o->width, &o->height))
      UsageError("bad size '" + std::string(value) + "'");
    o->size = value;
    break;
  case 'o':
    // The name is as the user typed it, "-o" or "--output-dir", so the message matches the command
    // line.
    if (*value == '\0')
      UsageError("empty folder name for " + name);
    o->outputDir = value;
    break;
  case 'f':
    o->lists.push_back(value);
    break;
  case 'j':
    if (!ParseNumber(value, &end, 1, kMaxJobs, &n) || *end != '\0')
      UsageError("bad number of jobs '" + std::string(value) + "' (1 to " +
                 std::to_string(kMaxJobs) + ")");
    o->jobs = (int)n;
    break;
  case '0':
    o->null = true;
    break;
  case 'q':
    o->level     = convert::kQuiet;
    o->verbosity = true;
    break;
  case 'v':
    o->level     = convert::kVerbose;
    o->verbosity = true;
    break;
  // Acts as soon as it is parsed: "-h --bogus" prints the help, while "--bogus -h" is a usage
  // error.
  case 'h':
    PrintHelp();
    exit(0);
  case 'V':
    printf("%s %s\n", kProgram, VESTROLA_VERSION);
    exit(0);
  }
}

struct LongOption {
  const char *name;
  char letter;
  bool takesValue;
};
// The letters are what Apply switches on. 'f' and 'V' have no short form: they are missing from
// the two strings below, so -f and -V are unknown options.
const LongOption kLongOptions[] = {
    {"size", 's', true},       {"output-dir", 'o', true},
    {"files-from", 'f', true}, {"jobs", 'j', true},
    {"null", '0', false},      {"quiet", 'q', false},
    {"verbose", 'v', false},   {"help", 'h', false},
    {"version", 'V', false},
};
const char kShortWithValue[] = "soj";
const char kShortFlags[]     = "0qvh";

// Options may stand anywhere; "--" ends them, and "-" alone is a name.
Options ParseArguments(int argc, char **argv) {
  Options o;
  bool optionsEnded = false;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    // An empty argument counts as an operand too: its first byte is not '-', and the second is
    // then never read.
    if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
      o.operands.push_back(arg);
      continue;
    }
    // Must come before the test for long options, which "--" would also pass, with an empty name.
    if (strcmp(arg, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (arg[1] == '-') {
      std::string name = arg, value;
      size_t eq        = name.find('=');
      bool hasValue    = eq != std::string::npos;
      if (hasValue) {
        value = name.substr(eq + 1);
        name  = name.substr(0, eq);
      }
      // Names must match in full; abbreviations are not accepted. Comparing from position 2 is
      // valid even for "--=x", whose name is just "--": it is compared as empty and matches
      // nothing.
      const LongOption *opt = nullptr;
      for (const LongOption &l : kLongOptions)
        if (name.compare(2, std::string::npos, l.name) == 0)
          opt = &l;
      if (!opt)
        UsageError("unknown option '" + name + "'");
      if (!opt->takesValue) {
        if (hasValue)
          UsageError("option '" + name + "' takes no value");
        Apply(&o, opt->letter, name, nullptr);
      } else if (hasValue) {
        // Passes the pointer into argv, not the local string: Options keeps it after this loop
        // turn has destroyed the string.
        Apply(&o, opt->letter, name, arg + eq + 1);
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it looks like: "--jobs -q" reads "-q" as the number
        // and is refused. The increment keeps it from being parsed again.
        Apply(&o, opt->letter, name, argv[++i]);
      } else {
        UsageError("option '" + name + "' needs a value");
      }
      continue;
    }
    // Short options: flags may be grouped (-qv); one taking a value takes
    // the rest of the argument (-j8) or the next one (-j 8).
    for (const char *p = arg + 1; *p; p++) {
      std::string name = std::string("-") + *p;
      if (strchr(kShortWithValue, *p)) {
        if (p[1] != '\0')
          Apply(&o, *p, name, p + 1);
        else if (i + 1 < argc)
          Apply(&o, *p, name, argv[++i]);
        else
          UsageError("option '" + name + "' needs a value");
        // The rest of the argument was the value, so the group ends here: "-qj8" is -q, then 8
        // jobs.
        break;
      }
      if (!strchr(kShortFlags, *p))
        UsageError("unknown option '" + name + "'" +
                   (strlen(arg) > 2 ? " in '" + std::string(arg) + "'" : ""));
      Apply(&o, *p, name, nullptr);
    }
  }
  return o;
}

// Appends the names in a list file ("-": standard input), one a line or
// NUL-terminated; empty names are skipped. 0, or the result code.
int ReadList(const char *lpszList, bool bNull,
             std::vector<std::string> *lpNames) {
  bool bStdin = strcmp(lpszList, "-") == 0;
#ifdef _WIN32
  if (bStdin)
    _setmode(STDIN_FILENO, O_BINARY); // the names as they are
  int fd = bStdin ? STDIN_FILENO
                  : win16::winsys::OpenFile(lpszList, true, false,
                                            win16::winsys::Create::No);
#else
  int fd = bStdin ? STDIN_FILENO : open(lpszList, O_RDONLY | O_CLOEXEC);
#endif
  if (fd < 0)
    return Fail(lpszList, DIB_ERR_OPEN);
  // The whole list is read before it is split, so a name that straddles two reads stays in one
  // piece.
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      // Standard input was not opened here, so it is left open.
      if (!bStdin)
        close(fd);
      return Fail(bStdin ? "standard input" : lpszList, DIB_ERR_READ);
    }
    if (got == 0)
      break;
    text.append(buffer, (size_t)got);
  }
  if (!bStdin)
    close(fd);
  char end    = bNull ? '\0' : '\n';
  size_t from = 0;
  // For "a\n\nb", from goes 0, 2, 3, 5: "a" is added, the empty name at 2 is skipped, and "b" runs
  // to the end of the text since no terminator follows it.
  while (from < text.size()) {
    size_t to = text.find(end, from);
    if (to == std::string::npos)
      to = text.size();
    if (to > from)
      lpNames->push_back(text.substr(from, to - from));
    from = to + 1;
  }
  return 0;
}

int RunOneFile(const Options &o) {
  LONG lWidth, lHeight;
  bool bOutputFailed;

  if (o.operands.size() != 3)
    UsageError("expected 3 arguments, got " +
               std::to_string(o.operands.size()));
  if (!ParseSize(o.operands[2], &lWidth, &lHeight))
    UsageError("bad size '" + std::string(o.operands[2]) + "'");
  // After the arguments are checked but before the conversion starts, so the handlers are in place
  // by the time a temporary file can exist.
  convert::RemoveTemporaryFileOnSignals();
  WORD code = convert::ConvertFile(o.operands[0], o.operands[1], lWidth,
                                   lHeight, &bOutputFailed);
  if (code != DIB_OK)
    return Fail(bOutputFailed ? o.operands[1] : o.operands[0], code);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
  // The C runtime's argv is in the ANSI code page: the system's own wide
  // command line, in UTF-8, names every file.
  win16::winsys::UseArguments(&argc, &argv);
  // The handles follow the option within the same argument. This is tested before the ordinary
  // parsing, and a worker never gets past it.
  const size_t kWorkerLength = strlen(convert::kWorkerOption);
  if (argc == 2 && strncmp(argv[1], convert::kWorkerOption, kWorkerLength) == 0)
    convert::RunWorkerProcess(argv[1] + kWorkerLength);
#endif
  Options o = ParseArguments(argc, argv);

  // Any batch option makes it the batch form.
  bool batch = o.size || o.outputDir || !o.lists.empty() || o.null || o.jobs ||
               o.verbosity;
  if (!batch)
    return RunOneFile(o);

  if (!o.size)
    UsageError("missing -s WIDTHxHEIGHT");
  if (!o.outputDir)
    UsageError("missing -o DIR");
  if (o.null && o.lists.empty())
    UsageError("-0 needs --files-from");
  // Tests whether a list was named, not what it holds: an empty list file gets through and leaves
  // the batch with no inputs.
  if (o.operands.empty() && o.lists.empty())
    UsageError("no files to convert");

  convert::BatchJob job;
  // Operands come before the names from lists, wherever they stood on the command line. The order
  // matters: the first failing input in it decides the exit status.
  for (const char *name : o.operands)
    job.inputs.push_back(name);
  // A list that cannot be read ends the program before any file is converted.
  for (const char *list : o.lists) {
    int code = ReadList(list, o.null, &job.inputs);
    if (code != 0)
      return code;
  }
  job.outputDir = o.outputDir;
  job.width     = o.width;
  job.height    = o.height;
  job.jobs      = o.jobs ? o.jobs : ProcessorsAvailable();
  job.verbosity = o.level;
  return convert::RunBatch(job);
}
