#include "host/headless/run_outputs.h"

std::string RunEndedBefore(uint32_t last_retrace, uint32_t retrace) {
  return "the run ended at retrace " + std::to_string(last_retrace) + ", before retrace " +
         std::to_string(retrace);
}

void RunOutputs::Keep(const RunOutput& output, std::string reason) {
  if (!reason.empty()) failures_.push_back({output.Path(), std::move(reason)});
}

void RunOutputs::AtRetrace(uint32_t retrace) {
  for (const std::unique_ptr<RunOutput>& output : outputs_) {
    Keep(*output, output->AtRetrace(retrace));
  }
}

void RunOutputs::AddStandardOutput(std::string_view bytes) {
  for (const std::unique_ptr<RunOutput>& output : outputs_) output->AddStandardOutput(bytes);
}

void RunOutputs::Finish(uint32_t last_retrace) {
  for (const std::unique_ptr<RunOutput>& output : outputs_) {
    Keep(*output, output->Finish(last_retrace));
  }
}
