-- Tables of the program's database file "GeoCoder.Sqlite".
-- The file is generated at build time from this schema and the seed files.

CREATE TABLE RevGeoMetriHistory (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Service NVARCHAR(50),
  Lat NVARCHAR(255),
  Lon NVARCHAR(255),
  PlaceName NVARCHAR(255),
  CandidatePlaceName NVARCHAR(255),
  Elevation NVARCHAR(255),
  InqTime DATETIME,
  UserName NVARCHAR(100)
);
-- The cache lookups search by service and coordinates or by service and key text.
CREATE INDEX RevGeoMetriHistory_ServiceLatLon ON RevGeoMetriHistory (Service, Lat, Lon);
CREATE INDEX RevGeoMetriHistory_ServicePlaceName ON RevGeoMetriHistory (Service, PlaceName);

CREATE TABLE ProcessesPerDay (
  DisposalDay DATETIME,
  ServiceName NVARCHAR(255),
  ProcessesPerDay INTEGER,
  LastUpTime DATETIME
);

CREATE TABLE TKY2JGDPara (
  MeshCode NVARCHAR(8),
  db FLOAT,
  dl FLOAT
);
CREATE INDEX TKY2JGDPara_MeshCode ON TKY2JGDPara (MeshCode);

CREATE TABLE AddReplacement (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PopularName NVARCHAR(255),
  ReplacementName NVARCHAR(255)
);

CREATE TABLE Zahyoukei (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  KeiNo NVARCHAR(255),
  Lat0 NVARCHAR(255),
  Lon0 NVARCHAR(255),
  Hani TEXT
);

CREATE TABLE Muni (
  MuniCD NVARCHAR(6),
  Prefecture NVARCHAR(40),
  City NVARCHAR(40)
);
CREATE INDEX Muni_MuniCD ON Muni (MuniCD);

CREATE TABLE UsedFileList (
  FileName NVARCHAR(255),
  Touch DATETIME
);
