-- Runs at exit with the disk file attached as DisckDB and this run's new
-- history rows in temp_RevGeoMetriHistory.
--
-- 1. A disk row with the same service and request key as one of this run's
--    rows is superseded by it (another user of the program folder may have
--    asked the same question and exited first); it is removed here and the
--    run's row is inserted by Insert_RevGeoMetriHistory.sql, so the history
--    never holds the same answer twice.
DELETE FROM DisckDB.RevGeoMetriHistory
 WHERE ID IN (SELECT d.ID
                FROM temp.temp_RevGeoMetriHistory AS t
                JOIN DisckDB.RevGeoMetriHistory AS d
                  ON d.Service = t.Service AND d.Lat = t.Lat AND d.Lon = t.Lon
                 AND d.PlaceName = t.PlaceName);

-- 2. History rows that the user deleted during this run (rows that came from
--    the disk file at start) are deleted from the file too.
DELETE FROM DisckDB.RevGeoMetriHistory
 WHERE ID IN (SELECT ID FROM temp.temp_DeletedHistoryIds);

-- 3. Replacement-list rows deleted or changed during this run.
DELETE FROM DisckDB.AddReplacement AS d
 WHERE EXISTS (SELECT 1 FROM temp.temp_AddReplacementRemoved AS r
                WHERE r.PopularName IS d.PopularName
                  AND r.ReplacementName IS d.ReplacementName);
