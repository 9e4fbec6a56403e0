// The outputs of an adintro-capture run, each a file asked for on the command line (a GIF,
// a video, a cast, a PNG, the text screen), driven through one interface: the tool offers
// every output each retrace and the intro's standard output, and at the end of the run asks
// each whether its file was written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RunOutput {
 public:
  explicit RunOutput(std::string path) : path_(std::move(path)) {}
  RunOutput(const RunOutput&) = delete;
  RunOutput& operator=(const RunOutput&) = delete;
  virtual ~RunOutput() = default;

  // The file's name as given on the command line.
  const std::string& Path() const { return path_; }

  // Retrace `retrace` has begun; pc::Display() shows it. False, with the reason in `error`,
  // when the file can't be written.
  virtual bool AtRetrace(uint32_t retrace, std::string& error) = 0;
  // The intro wrote `bytes` to its standard output.
  virtual void AddStandardOutput(std::string_view /*bytes*/) {}
  // The run ended at retrace `last_retrace`: the file is finished and put in place. False,
  // with why no file was written in `error`.
  virtual bool Finish(uint32_t last_retrace, std::string& error) = 0;

 private:
  std::string path_;
};

// Why an output of retrace `retrace` was not written when the run ended at `last_retrace`
// before it.
std::string RunEndedBefore(uint32_t last_retrace, uint32_t retrace);

class RunOutputs {
 public:
  // An output that was not written, and why.
  struct Failure {
    std::string path, reason;
  };

  void Add(std::unique_ptr<RunOutput> output) { outputs_.push_back(std::move(output)); }

  // Each passes on to every output in the order they were added, which is the order in which
  // the failures of one moment are listed.
  void AtRetrace(uint32_t retrace);
  void AddStandardOutput(std::string_view bytes);
  void Finish(uint32_t last_retrace);

  // The outputs not written so far, in the order they failed.
  const std::vector<Failure>& Failures() const { return failures_; }

 private:
  std::vector<std::unique_ptr<RunOutput>> outputs_;
  std::vector<Failure> failures_;
};
