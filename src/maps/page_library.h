#pragma once
// The map library a saved page carries inside itself: Leaflet, its marker
// clustering and the program's own map script (with their style sheets and
// the few pictures they use as data: addresses), read from the program
// folder's "Html" folder. A page with these inlined works on its own: moved,
// mailed or put on a web server, it needs no file of the program folder.
//
// The library enters a template at two placeholders:
//   "*--地図スタイル--*"     the style sheets, as one <style> element
//   "*--地図スクリプト--*"   the scripts, as <script> elements
// Inside them, "</" of the library's own texts is written "<\/", so nothing
// in them can end the element early.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::maps {

inline constexpr std::string_view kStylePlaceholder = "*--地図スタイル--*";
inline constexpr std::string_view kScriptPlaceholder = "*--地図スクリプト--*";

struct PageLibrary {
  std::string styles;   ///< "<style>…</style>"
  std::string scripts;  ///< "<script>…</script>" for each script
};

/// Reads the library from `htmlFolder` (its "leaflet" folder and
/// "VelmoraMap.js"). Nullopt when a file is missing; its name
/// ("Html/leaflet/leaflet.min.js") is then added to `missing`.
std::optional<PageLibrary> ReadPageLibrary(const std::filesystem::path& htmlFolder,
                                           std::vector<std::string>* missing = nullptr);

/// Standard base64 (RFC 4648, with padding).
std::string Base64(std::string_view bytes);

}  // namespace velmora::maps
