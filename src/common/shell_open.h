#pragma once
// Handing a file or a URL to the desktop: the associated application opens
// it, or the default browser for a URL. Started without a shell (argument
// vector), detached, without waiting.
//
// Never starts a program itself: executable files, scripts and desktop
// launchers are refused; only http, https and file URLs are opened.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

/// Starts a program with an argument vector, detached; true when it started.
/// The seam tests replace.
using DetachedLauncher = std::function<bool(const std::vector<std::string>& argv)>;

/// The real launcher: fork/exec with no shell; output to /dev/null.
bool LaunchDetached(const std::vector<std::string>& argv);

struct ShellOpenResult {
  bool started = false;
  std::string refusal;  ///< why nothing was started (empty when started)
};

/// Whether a local file would run code when opened: executable bit, a "#!"
/// script, or an extension of a program, script or launcher.
bool IsRunnableFile(const std::filesystem::path& path);

/// `ShellOpen`: opens a local path or an http(s) URL with "xdg-open".
/// `hidden` (`ShellOpenHidden`) has no meaning on this desktop and opens the
/// same way.
ShellOpenResult ShellOpen(const std::string& target, const DetachedLauncher& launch = LaunchDetached);

}  // namespace velmora
