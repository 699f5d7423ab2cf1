/*
 * Reads the Leaflet files, the clustering plugin and VelmoraMap.js from the Html folder and turns
 * them into the two texts a page inlines. The style sheets are joined, their picture references
 * are replaced by base64 data addresses, and the result goes through InlineText; each script is
 * wrapped in its own element after the same treatment.
 */
#include "maps/page_library.h"

#include <fstream>
#include <sstream>

#include "maps/map_pages.h"

namespace velmora::maps {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// A library text made safe to stand inside its element: "</" cannot end it
// ("<\/" means the same in a script's strings and patterns, and a style
// sheet holds none), and a source-map comment (a file the page does not
// carry) is dropped.
std::string InlineText(std::string text) {
  ReplaceAll(text, "</", "<\\/");
  for (std::size_t map; (map = text.find("//# sourceMappingURL=")) != std::string::npos;)
    text.erase(map, text.find('\n', map) - map);
  for (std::size_t map; (map = text.find("/*# sourceMappingURL=")) != std::string::npos;) {
    const std::size_t end = text.find("*/", map);
    text.erase(map, end == std::string::npos ? std::string::npos : end + 2 - map);
  }
  return text;
}

}  // namespace

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four digits for each started group of three bytes, so 4 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes are left over: "M" gives "TQ==" and "Ma" gives "TWE="; each missing six-bit
  // group becomes "=", so the length stays a multiple of four.
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0u);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<PageLibrary> ReadPageLibrary(const fs::path& htmlFolder, std::vector<std::string>* missing) {
  const fs::path leaflet = htmlFolder / std::string(kLeafletFolderName);
  bool complete = true;
  // A failed read marks the library incomplete and yields an empty text, so every file is still
  // tried and each missing one is listed before the nullopt at the end.
  const auto read = [&](const fs::path& file) {
    std::optional<std::string> bytes = ReadBytes(file);
    if (!bytes) {
      complete = false;
      if (missing)
        missing->push_back(std::string(kHtmlFolderName) + "/" +
                           file.lexically_relative(htmlFolder).generic_string());
    }
    return bytes.value_or(std::string());
  };
  std::string css = read(leaflet / "leaflet.css") + "\n" + read(leaflet / "MarkerCluster.css") + "\n" +
                    read(leaflet / "MarkerCluster.Default.css");
  // The pictures the style sheet names, and those of Leaflet's own marker
  // (the fallback when a marker's picture cannot be fetched), as data.
  std::string images = "window.velmoraImages = {";
  for (const char* name :
       {"layers.png", "layers-2x.png", "marker-icon.png", "marker-icon-2x.png", "marker-shadow.png"}) {
    const std::string data = "data:image/png;base64," + Base64(read(leaflet / "images" / name));
    ReplaceAll(css, "url(images/" + std::string(name) + ")", "url(" + data + ")");
    images += "\"" + std::string(name) + "\": \"" + data + "\", ";
  }
  images += "};\n";
  std::string scripts;
  // This element skips InlineText because it holds only fixed names and base64 digits, which
  // cannot form "</".
  scripts += "<script>\n" + images + "</script>\n";
  // Leaflet comes first, because the clustering plugin extends it when it runs.
  for (const fs::path& file :
       {leaflet / "leaflet.min.js", leaflet / "leaflet.markercluster.min.js", htmlFolder / "VelmoraMap.js"})
    scripts += "<script>\n" + InlineText(read(file)) + "\n</script>\n";
  if (!complete) return std::nullopt;
  return PageLibrary{"<style>\n" + InlineText(std::move(css)) + "\n</style>", std::move(scripts)};
}

}  // namespace velmora::maps
