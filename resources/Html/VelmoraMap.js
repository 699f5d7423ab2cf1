// The map pages' own script: base layers, the click messages of the map
// editor, and the GeoJSON texts of a table drawn on the map. Every text of
// the table is shown as text (never as HTML).
var VelmoraMap = (function () {
  'use strict';

  // Above this many points, markers are clustered (Point) or drawn on a
  // canvas (MultiPoint), so that a page of 100,000 points stays smooth.
  var MANY_POINTS = 1000;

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

  function multiPointLayer(feature, renderer) {
    var geometry = feature && (feature.geometry || feature);
    var coordinates = (geometry && geometry.coordinates) || [];
    var props = (feature && feature.properties) || {};
    var layers = [];
    var many = coordinates.length > MANY_POINTS;
    coordinates.forEach(function (c) {
      if (!isNumberPair(c)) return;
      if (many)
        layers.push(L.circleMarker([c[1], c[0]], {renderer: renderer, radius: 3, weight: 1}));
      else
        layers.push(iconMarker([c[1], c[0]], props));
    });
    return L.featureGroup(layers);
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
    var renderer = L.canvas({padding: 0.5});
    var overlays = {};
    var bounds = L.latLngBounds([]);
    var add = function (name, layer) {
      layer.addTo(map);
      overlays[name] = layer;
      if (layer.getBounds && layer.getBounds().isValid()) bounds.extend(layer.getBounds());
    };
    ids.forEach(function (id) {
      var data = readData(id);
      if (!data) return;
      if (id === 'ExifP') add('Point', pointLayer(data));
      else if (id === 'GpxP') add('MultiPoint', multiPointLayer(data, renderer));
      else if (id === 'GpxL') add('LineString', lineLayer(data));
    });
    if (Object.keys(overlays).length) L.control.layers(null, overlays, {collapsed: false, position: 'topleft'}).addTo(map);
    if (bounds.isValid()) map.fitBounds(bounds, {maxZoom: 16, padding: [20, 20]});
    window.map = map;
    return map;
  }

  return {addBaseLayers: addBaseLayers, postClicks: postClicks, show: show};
})();
