// win16rc - compiles a resource script (dialog templates, icons, cursors
// and small bitmaps drawn as text) into C++ tables of the structures in
// platform/internal/resources.h, which register themselves at start-up.
//
// Usage: win16rc [--system] SCRIPT.rc OUTPUT.cpp
// --system registers the tables as the window system's own resources
// (the stock cursors), which only instance 0 finds.
// Errors go to standard error as "file:line: message"; the exit status is
// then 1 and no output file is left behind.

#include "rc.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>

using namespace win16rc;

int main(int argc, char **argv) {
  bool system = argc == 4 && strcmp(argv[1], "--system") == 0;
  if (argc != 3 && !system) {
    fprintf(stderr, "usage: win16rc [--system] SCRIPT.rc OUTPUT.cpp\n");
    return 2;
  }
  std::string script = argv[argc - 2], output = argv[argc - 1];
  try {
    std::string text;
    if (!ReadFile(script, text)) {
      fprintf(stderr, "%s:0: cannot read the script\n", script.c_str());
      remove(output.c_str());
      return 1;
    }
    std::vector<Dialog> dialogs;
    std::vector<Image> images;
    ParseScript(Tokenize(text, script), dialogs, images);
    std::string code = Generate(script, dialogs, images, system);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << code;
    out.close();
    if (!out) {
      fprintf(stderr, "%s:0: cannot write %s\n", script.c_str(),
              output.c_str());
      remove(output.c_str());
      return 1;
    }
  } catch (const CompileError &e) {
    fprintf(stderr, "%s:%d: %s\n", e.file.c_str(), e.line, e.message.c_str());
    remove(output.c_str());
    return 1;
  } catch (const std::exception &e) {
    fprintf(stderr, "%s:0: %s\n", script.c_str(), e.what());
    remove(output.c_str());
    return 1;
  }
  return 0;
}
