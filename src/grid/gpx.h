#pragma once
// A GPX track turned into comma-separated text for the table parser.
//
// Only the first track segment is read. Each track point becomes one line:
// latitude and longitude (from the start tag, where the latitude attribute
// must come first and both values must be in double quotes), then the values
// of the elements ele, time, name, type and link in this order, for each of
// these elements that occurs in the segment. The header line names them:
// "lat,lon" then ",ele", ",time(UTC)", ",name", ",type", ",link" as present.
// Other elements inside a point stay, tags included, in its last field; a
// point that lacks one of the elements has fewer fields.
//
// Whitespace inside tags and between tags is dropped; an element value keeps
// its inner spaces (line breaks and tabs inside it become spaces, blanks at
// its ends are trimmed), and a value holding a comma or a double quote is
// quoted so that it stays one field. A CDATA section counts as value text and
// stays as it stands, markers included. A text without "<trkseg>" gives the
// header line alone; without "</trkseg>" the segment runs to the end.
// Lines end with CR LF.

#include <string>
#include <string_view>

#include "grid/text_file.h"

namespace velmora::grid {

/// Converts GPX text (UTF-8) into CSV text (UTF-8).
std::string GpxToCsv(std::string_view gpx);

/// Reads a GPX file as UTF-8 (a byte-order mark is dropped, bad bytes become
/// U+FFFD), converts it and writes the CSV text as UTF-8 to `csvPath`.
/// Throws TextFileError when a file cannot be read or written.
void ConvertGpxFile(const std::string& gpxPath, const std::string& csvPath,
                    const ByteSourceOpener& open = OpenFileBytes);

}  // namespace velmora::grid
