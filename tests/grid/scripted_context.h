#pragma once
// A CommandContext with scripted answers, for driving commands in tests: it
// records every message and progress call, answers questions from a queue,
// presses "中断" at chosen rows and measures text widths with a chosen rule.

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "grid/command_context.h"

namespace velmora::grid::testing {

class ScriptedContext : public CommandContext {
 public:
  struct Message {
    MessageKind kind;
    std::string text;
    MessageButtons buttons;
  };

  /// Answers given to message(), in order; when empty, Ok (or Yes for a
  /// Yes/Cancel or Yes/No question).
  std::deque<MessageAnswer> answers;
  /// The user presses "中断" during the n-th stop check (1-based; one check
  /// per row of a stoppable command).
  std::set<int> pressStopAtCheck;
  /// The program asks the running command to stop (window closing) from the
  /// n-th check of stopRequested() on (0: never).
  int requestStopFromCheck = 0;
  /// Width of a text in pixels; default 8 per byte.
  std::function<int(std::string_view)> width = [](std::string_view t) {
    return static_cast<int>(t.size()) * 8;
  };

  std::vector<Message> messages;
  int progressMaximum = -1;
  int progressSteps = 0;
  int progressStarts = 0;
  int progressFinishes = 0;
  int stopChecks = 0;
  int closeChecks = 0;
  std::vector<bool> stopCommandShown;  ///< every showStopCommand call
  std::vector<std::string> traces;

  MessageAnswer message(MessageKind kind, std::string_view text, MessageButtons buttons) override {
    messages.push_back({kind, std::string(text), buttons});
    if (!answers.empty()) {
      const MessageAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    return (buttons == MessageButtons::YesCancel || buttons == MessageButtons::YesNo) ? MessageAnswer::Yes
                                                                                      : MessageAnswer::Ok;
  }
  void startProgress(int maximum) override {
    ++progressStarts;
    progressMaximum = maximum;
    progressSteps = 0;
  }
  void stepProgress() override { ++progressSteps; }
  void finishProgress() override { ++progressFinishes; }
  bool stopRequested() override {
    ++closeChecks;
    return requestStopFromCheck > 0 && closeChecks >= requestStopFromCheck;
  }
  void showStopCommand(bool visible) override { stopCommandShown.push_back(visible); }
  bool stopPressed() override { return pressStopAtCheck.count(++stopChecks) > 0; }
  int textWidth(std::string_view text) override { return width(text); }
  void trace(std::string_view line) override { traces.emplace_back(line); }
};

}  // namespace velmora::grid::testing
