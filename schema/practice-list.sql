-- The practice list of a root data directory: one row per practice (dataset)
-- the practice-management system keeps, held as the free table MWDBLIST.
-- The chooser shows every column, each as wide as its declared width.

Create Table MWDBLIST (
  "Dataset Name" char(40) Not Null,
  "Data Path" char(80) Not Null,
  "Practice Type" char(12),
  "Program Version" char(10),
  "Created By" char(20),
  "Date Created" char(10)
);
