// The state of one run: the run mode, what the parameters or the menu chose,
// and the two files. The driver owns it; the options read it and use its
// files.
#ifndef ZEV_SESSION_RUN_H_
#define ZEV_SESSION_RUN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "text/text_reader.h"
#include "text/text_writer.h"

namespace zev {

enum class RunMode {
  kNone,         // 2, or 4 and more parameters: nothing is taken from them
  kInteractive,  // no parameters: the menu and its prompts
  kHelp,         // one parameter
  kCommandLine,  // option letter, input file, output file
};

// Exit codes of the ends that the program handles itself.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitReportedFailure = 1;

struct Run {
  RunMode mode = RunMode::kNone;
  std::vector<std::string> params;  // the command-line parameters, argv[1] on
  char option = 0;                  // the upper-case option letter, 0 until taken
  // Command line: the whole second and third parameters. Menu: the names as
  // typed (at most 12 characters); an empty output name means standard output.
  std::string input_name;
  std::string output_name;
  TextReader input;
  TextWriter output;
  // The input is the file of standard input (named "-", /dev/stdin or
  // otherwise): the keyboard cannot be standard input then.
  bool input_is_standard_input = false;
  // The lines of the input that the run cut, and the characters it kept of
  // them, for the note at the end of a run that succeeded. An option that
  // reads lines its own way sets them; for the others the reader counts.
  uint64_t lines_cut = 0;
  int cut_length = 255;

  bool Interactive() const { return mode == RunMode::kInteractive; }
  bool CommandLine() const { return mode == RunMode::kCommandLine; }
};

}  // namespace zev

#endif  // ZEV_SESSION_RUN_H_
