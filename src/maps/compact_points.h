#pragma once
// The compact form in which the map page of a large table carries its
// points: instead of the three GeoJSON texts (one object per point, which a
// browser needs minutes to read and draw at a million points) each data
// element holds one line of JSON that the page reads at once:
//
//   {"type":"VelmoraCompact","layer":"Point","count":N,
//    "properties":{…the feature's style properties, as in the GeoJSON text…},
//    "labels":[{"key":"名称","texts":["…", …]}, …],      (Point only)
//    "coordinates":[lon,lat,lon,lat,…]}                  (first element only)
//
// "layer" is "Point", "MultiPoint" or "LineString". The coordinates of the
// valid rows are written once, in the first of the page's data elements;
// the others draw the same points. The label texts stand apart from the
// coordinates, one array per label column in row order, and the popup of
// point i shows texts[i] of each and its "point" line. Every text is
// script-safe (see `ScriptSafeJson`); a long element is cut into blocks of
// about 64 KiB as `ScriptSafeTexts` cuts the GeoJSON texts. The GeoJSON
// files written beside the page stay the full GeoJSON texts.

#include <cstddef>
#include <vector>

#include "grid/grid.h"
#include "maps/geojson_texts.h"
#include "maps/text_out.h"

namespace velmora::maps {

/// A page of more points than this carries them in the compact form.
inline constexpr std::size_t kCompactPageThreshold = 10000;

enum class CompactLayer { Point, MultiPoint, LineString };

/// Writes one data element's content (with the seams of its further blocks)
/// for the page's element of `layer` ("ExifP", "GpxP", "GpxL").
/// `withCoordinates`: this element carries the coordinates (the first one of
/// the page).
void WriteCompactData(TextOut& out, CompactLayer layer, const grid::Grid& grid,
                      const std::vector<ValidPoint>& points, const GeoJsonOptions& options,
                      bool withCoordinates);

}  // namespace velmora::maps
