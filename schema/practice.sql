-- The tables of one practice, as its data dictionary (MWDDF.ADD) holds them.
--
-- Character columns carry their declared width. Autoinc columns are numbered
-- by the engine; they are left nullable because an insert that leaves them out
-- hands the engine a NULL to number. Every code a child record points at is
-- unique and never NULL in its parent table: a NULL there would make every
-- "not in" search for orphans come back empty.
-- Booleans are logical columns holding 1 or 0; dates are ISO text
-- ("YYYY-MM-DD"), date-and-times "YYYY-MM-DD HH:MM:SS".

-- Patients, one row per chart.
Create Table MWPAT (
  "Chart Number" char(8) Not Null,
  "Last Name" char(25),
  "First Name" char(15),
  "Middle Initial" char(1),
  "Street 1" char(40),
  "City" char(20),
  "State" char(2),
  "Zip Code" char(10),
  "Phone 1" char(14),
  "Date of Birth" date,
  "Sex" char(7),
  "EntityType" smallint,
  "Assigned Provider" char(5),
  "Date Created" timestamp
);
Create Unique Index MWPAT_ChartNumber On MWPAT ("Chart Number");

-- Cases: a patient's course of treatment and who pays for it.
Create Table MWCAS (
  "Case Number" Autoinc,
  "Chart Number" char(8),
  "Description" char(30),
  "Guarantor" char(8),
  "Print Patient Statements" logical,
  "Case Closed" logical,
  "Cash Case" logical,
  "Insurance Carrier #1" char(5),
  "Insurance Carrier #2" char(5),
  "Insurance Carrier #3" char(5),
  "Policy Number 1" char(20),
  "Assigned Provider" char(5),
  "Referring Provider" char(5),
  "Date Created" timestamp
);
Create Unique Index MWCAS_CaseNumber On MWCAS ("Case Number");
Create Index MWCAS_ChartNumber On MWCAS ("Chart Number");

-- Procedure, payment and adjustment codes.
Create Table MWPRO (
  "Code 1" char(10) Not Null,
  "Code 2" char(10),
  "Code 3" char(10),
  "Inactive" logical,
  "Description" char(50),
  "Type" char(1),
  "Approved" logical,
  "Patient Only Responsible" logical,
  "Taxable" logical,
  "Purchased Service" logical,
  "Amount A" numeric(10,2),
  "Default Units" integer,
  "Date Modified" timestamp
);
Create Unique Index MWPRO_Code1 On MWPRO ("Code 1");

-- Insurance carriers.
Create Table MWINS (
  "Code" char(5) Not Null,
  "Name" char(30),
  "Street 1" char(30),
  "City" char(20),
  "State" char(2),
  "Phone" char(14),
  "Type" char(15),
  "Procedure Code Set" char(1),
  "Diagnosis Code Set" char(1),
  "InActive" logical,
  "Complimentary_Crossover" logical,
  "SendOrderingProvider" logical,
  "SendPracticeTaxonomy" logical,
  "Delay Secondary Billing" logical,
  "Default Billing Method" char(10),
  "Default Billing Method 2" char(10),
  "Default Billing Method 3" char(10),
  "EMC Max Transactions" integer,
  "Date Modified" timestamp
);
Create Unique Index MWINS_Code On MWINS ("Code");

-- Providers.
Create Table MWPHY (
  "Code" char(5) Not Null,
  "Last Name" char(20),
  "First Name" char(12),
  "Middle Initial" char(1),
  "Credentials" char(3),
  "Inactive" logical,
  "Phone" char(14),
  "National Provider ID" char(10),
  "Date Modified" timestamp
);
Create Unique Index MWPHY_Code On MWPHY ("Code");

-- Insurance claims, each for the charges of one case.
Create Table MWCLA (
  "Claim Number" Autoinc,
  "Chart Number" char(8),
  "Case Number" integer,
  "Claim Status 1" char(1),
  "Claim Status 2" char(1),
  "Claim Status 3" char(1),
  "Date Created" timestamp,
  "Insurance Carrier 1" char(5),
  "Insurance Carrier 2" char(5),
  "Insurance Carrier 3" char(5),
  "Billing Method 1" char(10),
  "Batch Number 1" integer
);
Create Unique Index MWCLA_ClaimNumber On MWCLA ("Claim Number");

-- Transactions: charges, payments and adjustments. A claim number of 0 or
-- below means the transaction is on no claim.
Create Table MWTRN (
  "Entry Number" Autoinc,
  "Chart Number" char(8),
  "Case Number" integer,
  "Date From" date,
  "Document Number" char(10),
  "Procedure Code" char(10),
  "Transaction Type" char(1),
  "Units" integer,
  "Amount" numeric(10,2),
  "Attending Provider" char(5),
  "Place of Service" char(2),
  "Diagnosis Code 1" char(8),
  "Claim Number" integer,
  "Date Created" timestamp
);
Create Unique Index MWTRN_EntryNumber On MWTRN ("Entry Number");
-- The transaction indexes also carry the columns the orphan searches read
-- next to their key, so a search reads an index alone and never visits the
-- table row by row.
Create Index MWTRN_ChartNumber On MWTRN ("Chart Number", "Case Number");
Create Index MWTRN_CaseNumber On MWTRN ("Case Number");
Create Index MWTRN_ClaimNumber On MWTRN ("Claim Number", "Chart Number", "Case Number");
Create Index MWTRN_ProcedureCode On MWTRN ("Procedure Code", "Transaction Type");
Create Index MWTRN_AttendingProvider On MWTRN ("Attending Provider");
