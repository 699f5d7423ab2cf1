// The map pages' own script: base layers, the click messages of the map
// editor, and the GeoJSON texts of a table drawn on the map. Every text of
// the table is shown as text (never as HTML).
var VelmoraMap = (function () {
  'use strict';

  // Up to MANY_POINTS points each gets a marker of its own; up to
  // MANY_MARKERS the Point markers are clustered; beyond, points are drawn as
  // dots on canvas tiles, so that a page of 100,000 points opens in seconds
  // and pans smoothly.
  var MANY_POINTS = 1000;
  var MANY_MARKERS = 10000;

  // Dots on canvas tiles: each tile draws the points that fall on it; a
  // click opens the popup of the nearest point within a few pixels.
  var DotLayer = L.GridLayer.extend({
    initialize: function (points, options) {
      L.GridLayer.prototype.initialize.call(this, options);
      this._points = points;  // [{latLng, popup}]
    },
    onAdd: function (map) {
      // Above lines (overlay pane, 400), below markers and popups.
      if (!map.getPane('velmoraDots')) map.createPane('velmoraDots').style.zIndex = 450;
      // Positions at zoom 0, once: at zoom z a point lies at 2^z times them.
      if (!this._xy) {
        this._xy = new Float64Array(this._points.length * 2);
        for (var i = 0; i < this._points.length; ++i) {
          var p = map.project(this._points[i].latLng, 0);
          this._xy[2 * i] = p.x;
          this._xy[2 * i + 1] = p.y;
        }
      }
      L.GridLayer.prototype.onAdd.call(this, map);
      map.on('click', this._onClick, this);
    },
    onRemove: function (map) {
      map.off('click', this._onClick, this);
      L.GridLayer.prototype.onRemove.call(this, map);
    },
    getBounds: function () {
      return L.latLngBounds(this._points.map(function (p) { return p.latLng; }));
    },
    createTile: function (coords) {
      var tile = document.createElement('canvas');
      var size = this.getTileSize();
      tile.width = size.x;
      tile.height = size.y;
      var context = tile.getContext('2d');
      var originX = coords.x * size.x, originY = coords.y * size.y;
      var scale = Math.pow(2, coords.z);
      var radius = this.options.radius;
      var xy = this._xy;
      context.fillStyle = this.options.color;
      context.beginPath();
      for (var i = 0; i < xy.length; i += 2) {
        var x = xy[i] * scale - originX, y = xy[i + 1] * scale - originY;
        if (x < -radius || y < -radius || x > size.x + radius || y > size.y + radius) continue;
        context.moveTo(x + radius, y);
        context.arc(x, y, radius, 0, 2 * Math.PI);
      }
      context.fill();
      return tile;
    },
    _onClick: function (e) {
      var map = this._map;
      var at = map.latLngToLayerPoint(e.latlng);
      var best = null, bestDistance = this.options.radius + 4;
      for (var i = 0; i < this._points.length; ++i) {
        var d = map.latLngToLayerPoint(this._points[i].latLng).distanceTo(at);
        if (d <= bestDistance) { best = this._points[i]; bestDistance = d; }
      }
      if (best && best.popup) L.popup().setLatLng(best.latLng).setContent(best.popup()).openOn(map);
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

  function readData(id) {
    var element = document.getElementById(id);
    var text = element ? element.textContent.trim() : '';
    return text ? JSON.parse(text) : null;
  }

  function isNumberPair(value) {
    return Array.isArray(value) && value.length >= 2 && isFinite(value[0]) && isFinite(value[1]);
  }

  // An icon from the feature's "_iconUrl", "_iconSize" and "_iconAnchor";
  // Leaflet's own marker when the picture cannot be loaded (offline).
  function iconMarker(latLng, props) {
    var options = {iconUrl: String(props._iconUrl || '')};
    if (isNumberPair(props._iconSize)) options.iconSize = props._iconSize;
    if (isNumberPair(props._iconAnchor)) options.iconAnchor = props._iconAnchor;
    var marker = L.marker(latLng, {icon: options.iconUrl ? L.icon(options) : new L.Icon.Default()});
    marker.on('add', function () {
      var img = marker.getElement();
      if (img && !img.velmoraFallback) {
        img.velmoraFallback = true;
        img.addEventListener('error', function () { marker.setIcon(new L.Icon.Default()); }, {once: true});
      }
    });
    return marker;
  }

  // The popup of a Point feature: its properties as a table of texts.
  function popupOf(props) {
    var table = document.createElement('table');
    Object.keys(props).forEach(function (key) {
      if (key.charAt(0) === '_') return;
      var row = table.insertRow();
      row.insertCell().textContent = key;
      row.insertCell().textContent = String(props[key]);
    });
    return table;
  }

  function pointLayer(collection) {
    var features = (collection && collection.features) || [];
    if (features.length > MANY_MARKERS) {
      var dots = [];
      var colour = '#d7263d';
      features.forEach(function (f) {
        if (!f || !f.geometry || !isNumberPair(f.geometry.coordinates)) return;
        var c = f.geometry.coordinates;
        var props = f.properties || {};
        colour = dotColour(props._iconUrl);
        dots.push({latLng: L.latLng(c[1], c[0]), popup: function () { return popupOf(props); }});
      });
      return new DotLayer(dots, {radius: 5, color: colour, pane: 'velmoraDots'});
    }
    var markers = [];
    features.forEach(function (f) {
      if (!f || !f.geometry || !isNumberPair(f.geometry.coordinates)) return;
      var c = f.geometry.coordinates;
      var props = f.properties || {};
      var marker = iconMarker([c[1], c[0]], props);
      marker.bindPopup(function () { return popupOf(props); });
      markers.push(marker);
    });
    if (markers.length > MANY_POINTS && L.markerClusterGroup) {
      var cluster = L.markerClusterGroup({chunkedLoading: true});
      cluster.addLayers(markers);
      return cluster;
    }
    return L.featureGroup(markers);
  }

  function multiPointLayer(feature) {
    var geometry = feature && (feature.geometry || feature);
    var coordinates = (geometry && geometry.coordinates) || [];
    var props = (feature && feature.properties) || {};
    var valid = coordinates.filter(isNumberPair);
    if (valid.length > MANY_POINTS) {
      return new DotLayer(valid.map(function (c) { return {latLng: L.latLng(c[1], c[0])}; }),
                          {radius: 3, color: '#3388ff', pane: 'velmoraDots'});
    }
    return L.featureGroup(valid.map(function (c) { return iconMarker([c[1], c[0]], props); }));
  }

  function lineLayer(feature) {
    var props = (feature && feature.properties) || {};
    return L.geoJSON(feature, {
      style: {
        color: String(props._color || '#0000FF'),
        opacity: isFinite(props._opacity) ? props._opacity : 0.5,
        weight: isFinite(props._weight) ? props._weight : 5
      }
    });
  }

  // Draws the texts held by the data elements named in `ids` ("ExifP",
  // "GpxP", "GpxL"; a missing or empty one is passed over) and fits the map
  // to them; `centre` is where the map starts.
  function show(elementId, centre, ids) {
    var start = isNumberPair(centre) ? centre : [36, 138];
    var map = L.map(elementId, {center: start, zoom: isNumberPair(centre) ? 14 : 5, preferCanvas: false});
    addBaseLayers(map);
    L.control.scale({imperial: false}).addTo(map);
    var overlays = {};
    var bounds = L.latLngBounds([]);
    var add = function (name, layer) {
      layer.addTo(map);
      overlays[name] = layer;
      if (layer.getBounds && layer.getBounds().isValid()) bounds.extend(layer.getBounds());
    };
    var timings = window.velmoraTimings = [['start', performance.now()]];
    ids.forEach(function (id) {
      var data = readData(id);
      timings.push(['parse ' + id, performance.now()]);
      if (!data) return;
      if (id === 'ExifP') add('Point', pointLayer(data));
      else if (id === 'GpxP') add('MultiPoint', multiPointLayer(data));
      else if (id === 'GpxL') add('LineString', lineLayer(data));
      timings.push(['draw ' + id, performance.now()]);
    });
    if (Object.keys(overlays).length) L.control.layers(null, overlays, {collapsed: false, position: 'topleft'}).addTo(map);
    if (bounds.isValid()) map.fitBounds(bounds, {maxZoom: 16, padding: [20, 20]});
    window.map = map;
    return map;
  }

  return {addBaseLayers: addBaseLayers, postClicks: postClicks, show: show};
})();
