#pragma once
// A CommandContext with scripted answers, for driving commands in tests: it
// records every message and progress call, answers questions from a queue,
// presses "中断" or closes the program at chosen polls (the frame polls once
// per row) and measures text widths with a chosen rule.

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "grid/command_context.h"

namespace velmora::testsupport {

using grid::CommandContext;
using grid::MessageAnswer;
using grid::MessageButtons;
using grid::MessageKind;
using grid::RunState;

class ScriptedContext : public CommandContext {
 public:
  struct Message {
    MessageKind kind;
    std::string text;
    MessageButtons buttons;
  };

  /// Answers given to message(), in order; when empty, Ok (or Yes for a
  /// Yes/Cancel or Yes/No question, Ignore for Abort/Ignore).
  std::deque<MessageAnswer> answers;
  /// The user presses "中断" during the n-th poll (1-based); the
  /// confirmation is then asked through message().
  std::set<int> pressStopAtPoll;
  /// The program closes from the n-th poll on (0: never).
  int closeFromPoll = 0;
  /// Width of a text in pixels; default 8 per byte.
  std::function<int(std::string_view)> width = [](std::string_view t) {
    return static_cast<int>(t.size()) * 8;
  };

  std::vector<Message> messages;
  int progressMaximum = -1;
  int progressSteps = 0;
  int progressStarts = 0;
  int progressFinishes = 0;
  int polls = 0;
  std::vector<bool> stopCommandShown;  ///< every showStopCommand call
  std::vector<std::string> traces;
  std::vector<std::string> statusLines;
  std::vector<std::string> loadStatusLines;
  std::vector<std::string> fileStatusLines;
  std::vector<std::string> notices;  ///< every processing notice shown
  int openNotices = 0;               ///< notices shown and not yet closed

  MessageAnswer message(MessageKind kind, std::string_view text, MessageButtons buttons) override {
    messages.push_back({kind, std::string(text), buttons});
    if (!answers.empty()) {
      const MessageAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    if (buttons == MessageButtons::AbortIgnore) return MessageAnswer::Ignore;
    return (buttons == MessageButtons::YesCancel || buttons == MessageButtons::YesNo ||
            buttons == MessageButtons::YesAbort)
               ? MessageAnswer::Yes
               : MessageAnswer::Ok;
  }
  void startProgress(int maximum) override {
    ++progressStarts;
    progressMaximum = maximum;
    progressSteps = 0;
  }
  void stepProgress() override { ++progressSteps; }
  void finishProgress() override { ++progressFinishes; }
  void showStopCommand(bool visible) override {
    stopCommandShown.push_back(visible);
    stopConfirmed_ = false;
  }
  RunState poll() override {
    ++polls;
    if (closeFromPoll > 0 && polls >= closeFromPoll) return RunState::Closing;
    if (!stopConfirmed_ && pressStopAtPoll.count(polls) > 0) stopConfirmed_ = confirmStop();
    return stopConfirmed_ ? RunState::Stop : RunState::Run;
  }
  int textWidth(std::string_view text) override { return width(text); }
  void trace(std::string_view line) override { traces.emplace_back(line); }
  void showStatus(std::string_view line) override { statusLines.emplace_back(line); }
  void showLoadStatus(std::string_view line) override { loadStatusLines.emplace_back(line); }
  void showFileStatus(std::string_view line) override { fileStatusLines.emplace_back(line); }
  void showNotice(std::string_view text) override {
    notices.emplace_back(text);
    ++openNotices;
  }
  void closeNotice() override { --openNotices; }

 private:
  bool stopConfirmed_ = false;
};

}  // namespace velmora::testsupport
