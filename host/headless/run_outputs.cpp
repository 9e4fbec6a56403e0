#include "host/headless/run_outputs.h"

std::string RunEndedBefore(uint32_t last_retrace, uint32_t retrace) {
  return "the run ended at retrace " + std::to_string(last_retrace) + ", before retrace " +
         std::to_string(retrace);
}

void RunOutputs::AtRetrace(uint32_t retrace) {
  for (const std::unique_ptr<RunOutput>& output : outputs_) {
    if (std::string error; !output->AtRetrace(retrace, error)) {
      failures_.push_back({output->Path(), std::move(error)});
    }
  }
}

void RunOutputs::AddStandardOutput(std::string_view bytes) {
  for (const std::unique_ptr<RunOutput>& output : outputs_) output->AddStandardOutput(bytes);
}

void RunOutputs::Finish(uint32_t last_retrace) {
  for (const std::unique_ptr<RunOutput>& output : outputs_) {
    if (std::string error; !output->Finish(last_retrace, error)) {
      failures_.push_back({output->Path(), std::move(error)});
    }
  }
}
