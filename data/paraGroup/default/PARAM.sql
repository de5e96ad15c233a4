-- Factory settings database "PARAM.db": the settings rows of table sysparam
-- and the empty region tables cammer0 .. cammer7. Every value is the one the
-- settings loader falls back to, so a fresh start loads it unchanged.
-- Executed by tools/makedb at build time; one statement per ';'.

CREATE TABLE sysparam (name TEXT PRIMARY KEY, value TEXT);

-- Detection delays of positions 0..7, tenths of a second.
INSERT INTO sysparam VALUES ('trigInDelay', '10 10 10 10 0 0 0 0');
-- Exposure, sharpness, contrast and gain of cameras 0..3.
INSERT INTO sysparam VALUES ('exposeTime', '30 30 30 30');
INSERT INTO sysparam VALUES ('sharp', '0 0 0 0');
INSERT INTO sysparam VALUES ('contrast', '50 50 50 50');
INSERT INTO sysparam VALUES ('adjustPlus', '32 32 32 32');
-- Machine mode, side, auto exposure, auto shading, reserved, black area,
-- white area, similarity.
INSERT INTO sysparam VALUES ('numFailDetect', '0 0 0 0 0 0 0 0');
-- Gamma of cameras 0..7.
INSERT INTO sysparam VALUES ('numAllDetect', '70 70 70 70 70 70 70 70');
INSERT INTO sysparam VALUES ('isPswUsed', '0');
INSERT INTO sysparam VALUES ('password', '');
-- Semi-auto, product check, copy sides, motion correction (-1 off), stop
-- clamping, pre-cut, re-detections, OK images, reserved.
INSERT INTO sysparam VALUES ('system1', '0 1 0 -1 0 0 0 0 0');
-- Cut ejector, templates, min spot, NG images, ejector pulse, clamp pulse,
-- NG ejector pulse, timed clamp cut, no ejector, three password switches
-- and reserved, language, spare output, offset, screen off, speed, input
-- timeout.
INSERT INTO sysparam VALUES ('system2', '0 10 3 0 0 0 0 0 0 0 0 0 0 0 8000 600 12 60');
-- Spare input, door clears alarm, amplify, defect, spot, ignore, position,
-- all parameters, auto logout, reserved, door triggers detection.
INSERT INTO sysparam VALUES ('system3', '0 0 0 1 0 0 0 0 0 0 0');
-- Template auto update, filter size, alarm area.
INSERT INTO sysparam VALUES ('system4', '0 3 100');
-- Cameras 4 and 5, then OK/NG pulses, angle, product alarm cut, external
-- trigger, cavity alarm cut.
INSERT INTO sysparam VALUES ('system5', '30 30 32 32 0 0 50 50 0 0 0 0 0');
-- Cameras 6 and 7, then input filter, statistics, reserved, stop password.
INSERT INTO sysparam VALUES ('system6', '30 30 32 32 0 0 50 50 0 0 0 0');
-- IO port, output idle levels (the alarm output idles closed), display and
-- lens switches, alarm pulse.
INSERT INTO sysparam VALUES ('system7', '0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0');
-- IO binding table: 2 rows, their inputs and cut modes; then timed ejector
-- cut, log, match brightness.
INSERT INTO sysparam VALUES ('system8', '2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0');
-- IO binding check rows, temperature function, thermal distances, chart.
INSERT INTO sysparam VALUES ('system9', '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0');
-- IO name choices, then reflection temperature range of cameras 0..3.
INSERT INTO sysparam VALUES ('system10', '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1 1 1');
-- Reserved, then reflection temperature range of cameras 4..7.
INSERT INTO sysparam VALUES ('system11', '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1 1 1');
-- Angle correction, product signal delays, reserved, separate signals,
-- temperature alarm without stop, recording interval (minutes), colour
-- cameras.
INSERT INTO sysparam VALUES ('system12', '0 0 0 0 0 0 0 0 0 0 0 30 0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES ('mirror', '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0');

-- Region tables: per detection position its region count and eight
-- reserved numbers; no regions yet.

CREATE TABLE cammer0 (name TEXT PRIMARY KEY, value TEXT);
INSERT INTO cammer0 VALUES ('detect0', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer0 VALUES ('detect1', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer0 VALUES ('detect2', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer0 VALUES ('detect3', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer0 VALUES ('detect4', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer0 VALUES ('detect5', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer0 VALUES ('detect6', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer0 VALUES ('detect7', '0 0 0 0 0 0 0 0 0');

CREATE TABLE cammer1 (name TEXT PRIMARY KEY, value TEXT);
INSERT INTO cammer1 VALUES ('detect0', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer1 VALUES ('detect1', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer1 VALUES ('detect2', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer1 VALUES ('detect3', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer1 VALUES ('detect4', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer1 VALUES ('detect5', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer1 VALUES ('detect6', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer1 VALUES ('detect7', '0 0 0 0 0 0 0 0 0');

CREATE TABLE cammer2 (name TEXT PRIMARY KEY, value TEXT);
INSERT INTO cammer2 VALUES ('detect0', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer2 VALUES ('detect1', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer2 VALUES ('detect2', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer2 VALUES ('detect3', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer2 VALUES ('detect4', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer2 VALUES ('detect5', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer2 VALUES ('detect6', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer2 VALUES ('detect7', '0 0 0 0 0 0 0 0 0');

CREATE TABLE cammer3 (name TEXT PRIMARY KEY, value TEXT);
INSERT INTO cammer3 VALUES ('detect0', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer3 VALUES ('detect1', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer3 VALUES ('detect2', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer3 VALUES ('detect3', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer3 VALUES ('detect4', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer3 VALUES ('detect5', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer3 VALUES ('detect6', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer3 VALUES ('detect7', '0 0 0 0 0 0 0 0 0');

CREATE TABLE cammer4 (name TEXT PRIMARY KEY, value TEXT);
INSERT INTO cammer4 VALUES ('detect0', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer4 VALUES ('detect1', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer4 VALUES ('detect2', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer4 VALUES ('detect3', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer4 VALUES ('detect4', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer4 VALUES ('detect5', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer4 VALUES ('detect6', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer4 VALUES ('detect7', '0 0 0 0 0 0 0 0 0');

CREATE TABLE cammer5 (name TEXT PRIMARY KEY, value TEXT);
INSERT INTO cammer5 VALUES ('detect0', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer5 VALUES ('detect1', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer5 VALUES ('detect2', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer5 VALUES ('detect3', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer5 VALUES ('detect4', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer5 VALUES ('detect5', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer5 VALUES ('detect6', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer5 VALUES ('detect7', '0 0 0 0 0 0 0 0 0');

CREATE TABLE cammer6 (name TEXT PRIMARY KEY, value TEXT);
INSERT INTO cammer6 VALUES ('detect0', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer6 VALUES ('detect1', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer6 VALUES ('detect2', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer6 VALUES ('detect3', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer6 VALUES ('detect4', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer6 VALUES ('detect5', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer6 VALUES ('detect6', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer6 VALUES ('detect7', '0 0 0 0 0 0 0 0 0');

CREATE TABLE cammer7 (name TEXT PRIMARY KEY, value TEXT);
INSERT INTO cammer7 VALUES ('detect0', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer7 VALUES ('detect1', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer7 VALUES ('detect2', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer7 VALUES ('detect3', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer7 VALUES ('detect4', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer7 VALUES ('detect5', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer7 VALUES ('detect6', '0 0 0 0 0 0 0 0 0');
INSERT INTO cammer7 VALUES ('detect7', '0 0 0 0 0 0 0 0 0');
