// The map pages' own script: base layers, the click messages of the map
// editor, and the points of a table drawn on the map. Every text of the
// table is shown as text (never as HTML).
//
// A page carries its points either as the three GeoJSON texts or, for a
// large table, in the compact form the program writes (one element holds
// the coordinates as one array, the label texts stand apart; see the
// program's compact_points.h). Both are drawn the same way:
//   - up to MANY_POINTS points each gets a marker of its own; up to
//     MANY_MARKERS the Point markers are clustered; beyond, points are dots
//     on canvas tiles (a click opens the nearest Point's popup);
//   - a line of more than MANY_POINTS points is drawn on canvas tiles,
//     simplified to what each zoom can show; above LINE_SHOWN_LIMIT points
//     it starts hidden (a line through that many points in table order is
//     rarely a route) and the layer list turns it on;
//   - the Point layer lies above the MultiPoint layer and the line, so a
//     click on a point reaches the Point popup;
//   - the map shows "描画中…" until every layer has drawn.
var VelmoraMap = (function () {
  'use strict';

  var MANY_POINTS = 1000;
  var MANY_MARKERS = 10000;
  var LINE_SHOWN_LIMIT = 20000;
  var STYLE_KEYS = {_markerType: true, _iconUrl: true, _iconSize: true, _iconAnchor: true};

  // Panes from bottom to top: line, MultiPoint dots, Point dots (overlay
  // panes at 400), MultiPoint markers just below Leaflet's marker pane (600),
  // where the Point markers are.
  var PANES = {velmoraLine: 410, velmoraMultiPoint: 420, velmoraPoint: 450, velmoraMultiPointMarkers: 590};

  function makePanes(map) {
    Object.keys(PANES).forEach(function (name) {
      if (!map.getPane(name)) map.createPane(name).style.zIndex = PANES[name];
    });
    map.getPane('velmoraMultiPointMarkers').style.pointerEvents = 'none';
  }

  // Web Mercator pixel positions at zoom 0 (tiles of 256): at zoom z a point
  // lies at 2^z times them.
  function projectAll(lonLat) {
    if (lonLat.velmoraXY) return lonLat.velmoraXY;  // the layers of a page share their points
    var n = lonLat.length / 2;
    var xy = new Float64Array(n * 2);
    var max = 85.0511287798;
    for (var i = 0; i < n; ++i) {
      var lon = +lonLat[2 * i], lat = +lonLat[2 * i + 1];
      if (lat > max) lat = max; else if (lat < -max) lat = -max;
      var s = Math.sin(lat * Math.PI / 180);
      xy[2 * i] = (lon + 180) / 360 * 256;
      xy[2 * i + 1] = (0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)) * 256;
    }
    lonLat.velmoraXY = xy;
    return xy;
  }

  function boundsOf(lonLat) {
    if (!lonLat.velmoraBounds) lonLat.velmoraBounds = measureBounds(lonLat);
    return lonLat.velmoraBounds;
  }

  function measureBounds(lonLat) {
    var south = Infinity, west = Infinity, north = -Infinity, east = -Infinity;
    for (var i = 0; i < lonLat.length; i += 2) {
      var lon = +lonLat[i], lat = +lonLat[i + 1];
      if (lat < south) south = lat;
      if (lat > north) north = lat;
      if (lon < west) west = lon;
      if (lon > east) east = lon;
    }
    return south <= north ? L.latLngBounds([south, west], [north, east]) : L.latLngBounds([]);
  }

  function tileCanvas(size) {
    var tile = document.createElement('canvas');
    tile.width = size.x;
    tile.height = size.y;
    return tile;
  }

  // The pixel offsets of a filled disc of radius r.
  function discOffsets(r) {
    var offsets = [];
    for (var dy = -r; dy <= r; ++dy)
      for (var dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= r * r + r) offsets.push(dx, dy);
    return offsets;
  }

  // "#rrggbb" as the 32-bit word of an opaque pixel of ImageData (bytes R,
  // G, B, A in memory, read little-endian).
  function pixelWord(colour) {
    var value = parseInt(String(colour).slice(1), 16);
    return ((255 << 24) | ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF)) >>> 0;
  }

  // Points as dots on canvas tiles. Each tile stamps the dots of the points
  // that fall on it straight into its pixels (a light rim first, then the
  // colour, so lone dots stand out and dense ones merge), one dot per pixel
  // at most; `popup(i)` (optional) makes the popup of point i, opened by a
  // click within a few pixels of it.
  var DotLayer = L.GridLayer.extend({
    initialize: function (lonLat, options) {
      L.GridLayer.prototype.initialize.call(this, options);
      this._lonLat = lonLat;
      this._fill = pixelWord(options.color);
      this._disc = discOffsets(options.radius);
      this._rim = discOffsets(options.radius + 1);
    },
    onAdd: function (map) {
      if (!this._xy) this._xy = projectAll(this._lonLat);
      L.GridLayer.prototype.onAdd.call(this, map);
      if (this.options.popup) map.on('click', this._onClick, this);
    },
    onRemove: function (map) {
      map.off('click', this._onClick, this);
      L.GridLayer.prototype.onRemove.call(this, map);
    },
    getBounds: function () { return boundsOf(this._lonLat); },
    createTile: function (coords) {
      var size = this.getTileSize();
      var tile = tileCanvas(size);
      var width = size.x, height = size.y;
      var originX = coords.x * width, originY = coords.y * height;
      var scale = Math.pow(2, coords.z);
      var reach = this.options.radius + 1;
      var xy = this._xy;
      // The distinct centre pixels of the dots that touch the tile.
      var spanX = width + 2 * reach, spanY = height + 2 * reach;
      var taken = new Uint8Array(spanX * spanY);
      var centres = [];
      for (var i = 0; i < xy.length; i += 2) {
        var x = Math.round(xy[i] * scale - originX), y = Math.round(xy[i + 1] * scale - originY);
        if (x < -reach || y < -reach || x >= width + reach || y >= height + reach) continue;
        var cell = (y + reach) * spanX + (x + reach);
        if (taken[cell]) continue;
        taken[cell] = 1;
        centres.push(x, y);
      }
      if (centres.length === 0) return tile;
      var context = tile.getContext('2d');
      var image = context.createImageData(width, height);
      var pixels = new Uint32Array(image.data.buffer);
      var stamp = function (offsets, word) {
        for (var c = 0; c < centres.length; c += 2) {
          var cx = centres[c], cy = centres[c + 1];
          for (var k = 0; k < offsets.length; k += 2) {
            var px = cx + offsets[k], py = cy + offsets[k + 1];
            if (px >= 0 && py >= 0 && px < width && py < height) pixels[py * width + px] = word;
          }
        }
      };
      if (this.options.radius >= 3) stamp(this._rim, 0xE6FFFFFF);
      stamp(this._disc, this._fill);
      context.putImageData(image, 0, 0);
      return tile;
    },
    _onClick: function (e) {
      var map = this._map;
      var z = map.getZoom(), scale = Math.pow(2, z);
      var at = map.project(e.latlng, z);
      var xy = this._xy;
      var best = -1, bestDistance = (this.options.radius + 4) * (this.options.radius + 4);
      for (var i = 0; i < xy.length; i += 2) {
        var dx = xy[i] * scale - at.x, dy = xy[i + 1] * scale - at.y;
        var d = dx * dx + dy * dy;
        if (d <= bestDistance) { best = i / 2; bestDistance = d; }
      }
      if (best < 0) return;
      var latLng = L.latLng(+this._lonLat[2 * best + 1], +this._lonLat[2 * best]);
      L.popup().setLatLng(latLng).setContent(this.options.popup(best)).openOn(map);
    }
  });

  // A line through many points on canvas tiles. For each zoom the points
  // closer than a pixel to the last one kept are left out once, so a tile
  // draws only what can be seen.
  var LineLayer = L.GridLayer.extend({
    initialize: function (lonLat, options) {
      L.GridLayer.prototype.initialize.call(this, options);
      this._lonLat = lonLat;
      this._kept = {};
    },
    onAdd: function (map) {
      if (!this._xy) this._xy = projectAll(this._lonLat);
      L.GridLayer.prototype.onAdd.call(this, map);
    },
    getBounds: function () { return boundsOf(this._lonLat); },
    _keptAt: function (z) {
      if (this._kept[z]) return this._kept[z];
      var xy = this._xy, scale = Math.pow(2, z);
      var kept = new Int32Array(xy.length / 2);
      var count = 0, lastX = NaN, lastY = NaN;
      for (var i = 0; i < xy.length; i += 2) {
        var x = xy[i] * scale, y = xy[i + 1] * scale;
        if (Math.abs(x - lastX) < 1 && Math.abs(y - lastY) < 1) continue;
        kept[count++] = i;
        lastX = x;
        lastY = y;
      }
      // The last point always ends the line.
      if (count > 0 && kept[count - 1] !== xy.length - 2) kept[count++] = xy.length - 2;
      return (this._kept[z] = kept.subarray(0, count));
    },
    createTile: function (coords) {
      var size = this.getTileSize();
      var tile = tileCanvas(size);
      var context = tile.getContext('2d');
      var kept = this._keptAt(coords.z);
      var xy = this._xy, scale = Math.pow(2, coords.z);
      var originX = coords.x * size.x, originY = coords.y * size.y;
      var pad = this.options.weight;
      var low = -pad, highX = size.x + pad, highY = size.y + pad;
      context.strokeStyle = this.options.color;
      context.globalAlpha = this.options.opacity;
      context.lineWidth = this.options.weight;
      context.lineJoin = context.lineCap = 'round';
      context.beginPath();
      var penAt = -1;
      for (var k = 1; k < kept.length; ++k) {
        var a = kept[k - 1], b = kept[k];
        var ax = xy[a] * scale - originX, ay = xy[a + 1] * scale - originY;
        var bx = xy[b] * scale - originX, by = xy[b + 1] * scale - originY;
        if ((ax < low && bx < low) || (ax > highX && bx > highX) || (ay < low && by < low) ||
            (ay > highY && by > highY))
          continue;
        if (penAt !== a) context.moveTo(ax, ay);
        context.lineTo(bx, by);
        penAt = b;
      }
      context.stroke();
      return tile;
    }
  });

  // The colour of a Point icon's picture ("red-dot.png" …), for its dot.
  function dotColour(iconUrl) {
    var name = String(iconUrl || '');
    if (name.indexOf('blue') >= 0) return '#2a5bd7';
    if (name.indexOf('green') >= 0 || name.indexOf('grn') >= 0) return '#1f8a3a';
    if (name.indexOf('pink') >= 0) return '#e0559f';
    return '#d7263d';
  }

  function addBaseLayers(map) {
    var gsiAttribution = '<a href="https://maps.gsi.go.jp/development/ichiran.html">地理院タイル</a>';
    var layers = {
      '地理院地図 標準': L.tileLayer('https://cyberjapandata.gsi.go.jp/xyz/std/{z}/{x}/{y}.png',
                                 {attribution: gsiAttribution, maxZoom: 18}),
      '地理院地図 写真': L.tileLayer('https://cyberjapandata.gsi.go.jp/xyz/seamlessphoto/{z}/{x}/{y}.jpg',
                                 {attribution: gsiAttribution, maxZoom: 18}),
      'OpenStreetMap': L.tileLayer('https://tile.openstreetmap.org/{z}/{x}/{y}.png',
                                   {attribution: '&copy; OpenStreetMap contributors', maxZoom: 19})
    };
    layers['地理院地図 標準'].addTo(map);
    L.control.layers(layers, null, {collapsed: false}).addTo(map);
    return layers;
  }

  // The map editor: every click is posted to the program as a JSON text.
  function postClicks(map) {
    map.on('click', function (e) {
      var p = e.latlng.wrap();
      if (typeof window.velmoraPost === 'function')
        window.velmoraPost(JSON.stringify({type: 'click', lat: p.lat, lon: p.lng}));
    });
  }

  // The text of data element `id` and of the blocks that continue it.
  function readData(id) {
    var element = document.getElementById(id);
    if (!element) return null;
    var parts = [element.textContent];
    var rest = document.querySelectorAll('script[data-continues="' + id + '"]');
    for (var i = 0; i < rest.length; ++i) parts.push(rest[i].textContent);
    var text = parts.join('').trim();
    return text ? JSON.parse(text) : null;
  }

  function isNumberPair(value) {
    return Array.isArray(value) && value.length >= 2 && isFinite(value[0]) && isFinite(value[1]);
  }

  // Leaflet's own marker, from the pictures a saved page carries with it
  // (or from Leaflet's folder beside the page).
  function defaultIcon() {
    var images = window.velmoraImages;
    if (!images) return new L.Icon.Default();
    return L.icon({iconUrl: images['marker-icon.png'], iconRetinaUrl: images['marker-icon-2x.png'],
                   shadowUrl: images['marker-shadow.png'], iconSize: [25, 41], iconAnchor: [12, 41],
                   popupAnchor: [1, -34], shadowSize: [41, 41]});
  }

  // An icon from the feature's "_iconUrl", "_iconSize" and "_iconAnchor";
  // Leaflet's own marker when the picture cannot be loaded (offline).
  function iconMarker(latLng, props, options) {
    var icon = {iconUrl: String(props._iconUrl || ''), className: options.className};
    if (isNumberPair(props._iconSize)) icon.iconSize = props._iconSize;
    if (isNumberPair(props._iconAnchor)) icon.iconAnchor = props._iconAnchor;
    var markerOptions = {icon: icon.iconUrl ? L.icon(icon) : defaultIcon(), interactive: options.interactive !== false};
    if (options.pane) markerOptions.pane = options.pane;
    var marker = L.marker(latLng, markerOptions);
    marker.on('add', function () {
      var img = marker.getElement();
      if (img && !img.velmoraFallback) {
        img.velmoraFallback = true;
        img.addEventListener('error', function () {
          marker.setIcon(defaultIcon());
          L.DomUtil.addClass(marker.getElement(), options.className);
        }, {once: true});
      }
    });
    return marker;
  }

  // A popup: rows of a name and a text.
  function popupTable(rows) {
    var table = document.createElement('table');
    rows.forEach(function (row) {
      var tr = table.insertRow();
      tr.insertCell().textContent = row[0];
      tr.insertCell().textContent = String(row[1]);
    });
    return table;
  }

  // The popup of a Point feature: its properties but the marker's style.
  function featurePopup(props) {
    return popupTable(Object.keys(props).filter(function (key) { return !STYLE_KEYS[key]; })
                        .map(function (key) { return [key, props[key]]; }));
  }

  // The points of a page, whatever form it carries them in:
  // {lonLat: [lon, lat, …], popup(i), properties} per layer.
  function pointsOfFeatures(collection) {
    var lonLat = [], popups = [], props = {};
    ((collection && collection.features) || []).forEach(function (f) {
      if (!f || !f.geometry || !isNumberPair(f.geometry.coordinates)) return;
      lonLat.push(+f.geometry.coordinates[0], +f.geometry.coordinates[1]);
      props = f.properties || {};
      popups.push(props);
    });
    return {lonLat: lonLat, properties: props, popup: function (i) { return featurePopup(popups[i]); },
            propertiesOf: function (i) { return popups[i]; }};
  }

  function pointsOfGeometry(feature) {
    var geometry = feature && (feature.geometry || feature);
    var lonLat = [];
    ((geometry && geometry.coordinates) || []).forEach(function (c) {
      if (isNumberPair(c)) lonLat.push(+c[0], +c[1]);
    });
    return {lonLat: lonLat, properties: (feature && feature.properties) || {}};
  }

  function pointsOfCompact(data, lonLat) {
    var labels = data.labels || [];
    return {
      lonLat: lonLat,
      properties: data.properties || {},
      popup: function (i) {
        var rows = labels.map(function (label) { return [label.key, label.texts[i]]; });
        rows.push(['point', 'lat=' + lonLat[2 * i + 1] + ', lon=' + lonLat[2 * i]]);
        return popupTable(rows);
      },
      propertiesOf: function () { return data.properties || {}; }
    };
  }

  function pointLayer(points) {
    var n = points.lonLat.length / 2;
    if (n > MANY_MARKERS) {
      return new DotLayer(points.lonLat, {radius: 5, color: dotColour(points.properties._iconUrl),
                                          pane: 'velmoraPoint', popup: points.popup});
    }
    var markers = [];
    for (var i = 0; i < n; ++i) {
      var marker = iconMarker([points.lonLat[2 * i + 1], points.lonLat[2 * i]], points.propertiesOf(i),
                              {className: 'velmora-point'});
      marker.bindPopup(points.popup.bind(null, i));
      markers.push(marker);
    }
    if (markers.length > MANY_POINTS && L.markerClusterGroup) {
      var cluster = L.markerClusterGroup({chunkedLoading: true});
      cluster.addLayers(markers);
      return cluster;
    }
    return L.featureGroup(markers);
  }

  function multiPointLayer(points) {
    var n = points.lonLat.length / 2;
    if (n > MANY_POINTS)
      return new DotLayer(points.lonLat, {radius: 3, color: '#3388ff', pane: 'velmoraMultiPoint'});
    var markers = [];
    for (var i = 0; i < n; ++i)
      markers.push(iconMarker([points.lonLat[2 * i + 1], points.lonLat[2 * i]], points.properties,
                              {className: 'velmora-multipoint', pane: 'velmoraMultiPointMarkers',
                               interactive: false}));
    return L.featureGroup(markers);
  }

  function lineLayer(points) {
    var props = points.properties;
    var style = {
      color: String(props._color || '#0000FF'),
      opacity: isFinite(props._opacity) ? +props._opacity : 0.5,
      weight: isFinite(props._weight) ? +props._weight : 5
    };
    var n = points.lonLat.length / 2;
    if (n > MANY_POINTS) {
      style.pane = 'velmoraLine';
      return new LineLayer(points.lonLat, style);
    }
    var latLngs = [];
    for (var i = 0; i < n; ++i) latLngs.push([points.lonLat[2 * i + 1], points.lonLat[2 * i]]);
    style.pane = 'velmoraLine';
    return L.polyline(latLngs, style);
  }

  // "描画中…" in the map's corner while layers draw their tiles: at first
  // until every layer has drawn, later while a layer turned on in the layer
  // list draws.
  function drawingNotice(map, state) {
    var Notice = L.Control.extend({
      onAdd: function () {
        var div = L.DomUtil.create('div', 'velmora-drawing');
        div.textContent = '描画中…';
        div.style.cssText = 'background:#fff8c4;border:1px solid #b8a200;padding:4px 8px;font-size:14px;';
        return div;
      }
    });
    var notice = new Notice({position: 'bottomleft'});
    notice.addTo(map);
    var pending = 1;
    var tracker = {
      wait: function (layer) {
        if (!(layer instanceof L.GridLayer) || layer.velmoraDrawing) return;
        if (pending++ === 0) notice.addTo(map);
        layer.velmoraDrawing = true;
        layer.once('load', tracker.drawn, layer);
      },
      // A layer turned off before it had drawn is not waited for.
      drop: function (layer) {
        if (!layer.velmoraDrawing) return;
        layer.off('load', tracker.drawn, layer);
        tracker.drawn.call(layer);
      },
      drawn: function () {
        this.velmoraDrawing = false;
        tracker.done();
      },
      done: function () {
        if (--pending > 0) return;
        notice.remove();
        if (!state.drawn) {
          state.drawn = true;
          state.timings.push(['drawn', performance.now()]);
          // For measurements from outside (a saved DOM): milliseconds from
          // the page's start until its points were drawn.
          document.documentElement.setAttribute('data-velmora-drawn', Math.round(performance.now()));
          document.documentElement.setAttribute('data-velmora-timings', JSON.stringify(state.timings.map(
              function (t) { return [t[0], Math.round(t[1])]; })));
        }
      }
    };
    map.on('overlayadd', function (e) { tracker.wait(e.layer); });
    map.on('overlayremove', function (e) { tracker.drop(e.layer); });
    return tracker;
  }

  // Draws the points held by the data elements named in `ids` ("ExifP",
  // "GpxP", "GpxL"; a missing or empty one is passed over) and fits the map
  // to them; `centre` is where the map starts.
  function show(elementId, centre, ids) {
    var start = isNumberPair(centre) ? centre : [36, 138];
    var map = L.map(elementId, {center: start, zoom: isNumberPair(centre) ? 14 : 5});
    makePanes(map);
    addBaseLayers(map);
    L.control.scale({imperial: false}).addTo(map);
    var state = window.velmoraState = {drawn: false, points: 0, layers: {}, timings: [['start', performance.now()]]};
    window.velmoraTimings = state.timings;
    window.map = map;
    var notice = drawingNotice(map, state);
    // The map and the notice are painted first (a frame's time later; a timer
    // also runs in a page that is not on screen), the points follow.
    setTimeout(function () { draw(map, ids, state, notice); }, 30);
    return map;
  }

  function draw(map, ids, state, notice) {
    var data = {};
    var coordinates = null;
    ids.forEach(function (id) {
      data[id] = readData(id);
      state.timings.push(['parse ' + id, performance.now()]);
      if (data[id] && data[id].type === 'VelmoraCompact' && data[id].coordinates && !coordinates)
        coordinates = data[id].coordinates;
    });
    var overlays = state.overlays = {};
    var bounds = L.latLngBounds([]);
    var add = function (name, layer, shown) {
      overlays[name] = layer;
      state.layers[name] = shown;
      if (layer.getBounds && layer.getBounds().isValid()) bounds.extend(layer.getBounds());
      if (!shown) return;
      notice.wait(layer);
      layer.addTo(map);
    };
    ids.forEach(function (id) {
      var d = data[id];
      if (!d) return;
      var compact = d.type === 'VelmoraCompact';
      if (compact && !coordinates) return;
      if (id === 'ExifP') {
        var points = compact ? pointsOfCompact(d, coordinates) : pointsOfFeatures(d);
        state.points = points.lonLat.length / 2;
        add('Point', pointLayer(points), true);
      } else if (id === 'GpxP') {
        add('MultiPoint', multiPointLayer(compact ? {lonLat: coordinates, properties: d.properties || {}}
                                                  : pointsOfGeometry(d)), true);
      } else if (id === 'GpxL') {
        var line = compact ? {lonLat: coordinates, properties: d.properties || {}} : pointsOfGeometry(d);
        add('LineString', lineLayer(line), line.lonLat.length / 2 <= LINE_SHOWN_LIMIT);
      }
      state.timings.push(['layer ' + id, performance.now()]);
    });
    // The Point layer on top whatever the order of the elements.
    if (overlays.Point && overlays.Point.bringToFront) overlays.Point.bringToFront();
    if (Object.keys(overlays).length)
      L.control.layers(null, overlays, {collapsed: false, position: 'topleft'}).addTo(map);
    if (bounds.isValid()) map.fitBounds(bounds, {maxZoom: 16, padding: [20, 20]});
    notice.done();
  }

  return {addBaseLayers: addBaseLayers, postClicks: postClicks, show: show};
})();
