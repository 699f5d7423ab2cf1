#pragma once
// A GPX track turned into comma-separated text for the table parser.
//
// The file is read with an XML parser: attributes in any order and with
// either quote, entities decoded (only the predefined and numeric ones; a
// document that declares entities is refused), the encoding named in the XML
// declaration honoured. Every track point of every track segment of every
// track becomes one line, in document order: latitude and longitude, then the
// values of the point's own elements ele, time, name, type and link, for each
// of these elements that occurs at any point of the file, in this order. The
// header line names them: "lat,lon" then ",ele", ",time(UTC)", ",name",
// ",type", ",link" as present. A point that lacks one of them has an empty
// cell in that column; other elements (extensions, hdop, …) are left out.
// A link gives its href, or its text when it has none.
//
// Values: blanks at the ends trimmed, inner line breaks and tabs as spaces,
// quoted when they hold a comma or a double quote. Lines end with CR LF.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "grid/text_file.h"

namespace velmora::grid {

/// The XML could not be read (malformed, an unknown encoding, declared
/// entities). The message names the line.
class GpxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GpxConversion {
  std::string csv;         ///< header line and one line per track point
  std::size_t points = 0;  ///< track points converted
  bool hasTrack = false;   ///< the file holds a track segment (possibly empty)
};

/// Converts the bytes of a GPX file. Throws GpxError.
GpxConversion ConvertGpx(std::string_view gpxBytes);

/// The CSV text alone. Throws GpxError.
std::string GpxToCsv(std::string_view gpxBytes);

/// Reads a GPX file, converts it and writes the CSV text as UTF-8 to
/// `csvPath` through FileReplacement (replace_file.h). Throws TextFileError
/// when a file cannot be read or written, GpxError when the XML cannot be
/// read.
void ConvertGpxFile(const std::string& gpxPath, const std::string& csvPath,
                    const ByteSourceOpener& open = OpenFileBytes);

}  // namespace velmora::grid
