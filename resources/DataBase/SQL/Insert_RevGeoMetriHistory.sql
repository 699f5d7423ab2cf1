-- Runs at exit after Delete_RevGeoMetriHistory.sql: appends this run's new
-- history rows to the disk file. The ID is left out so that the file numbers
-- the rows itself (rows of other users that exited earlier keep theirs).
INSERT INTO DisckDB.RevGeoMetriHistory
  (Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, InqTime, UserName)
SELECT Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, InqTime, UserName
  FROM temp.temp_RevGeoMetriHistory
 ORDER BY ID;

-- Replacement-list rows added or changed during this run (once each).
INSERT INTO DisckDB.AddReplacement (PopularName, ReplacementName)
SELECT DISTINCT a.PopularName, a.ReplacementName
  FROM temp.temp_AddReplacementAdded AS a
 WHERE NOT EXISTS (SELECT 1 FROM DisckDB.AddReplacement AS d
                    WHERE d.PopularName IS a.PopularName
                      AND d.ReplacementName IS a.ReplacementName);
