// The reference schema of a practice database, compiled into the program from
// schema/practice.sql (the tables of one practice's data dictionary) and
// schema/practice-list.sql (the practice list of a root data directory).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TDbConnection;

// The scripts as written in schema/, in the engine's dialect.
std::string_view PracticeSchemaScript();
std::string_view PracticeListSchemaScript();

// When the plain (non-unique) indexes the searches use are built. A bulk
// load is much faster into tables without them, with the indexes built once
// afterwards; the keys (unique indexes) are always built with the tables.
enum class SearchIndexes { WithTables, Later };

// Creates a data dictionary at `dictionaryPath` (a path ending in ".ADD" that
// does not exist yet; its folder must exist) holding the practice tables, empty.
void CreatePracticeDictionary(const std::string& dictionaryPath, SearchIndexes indexes = SearchIndexes::WithTables);

// Creates the practice tables, empty, in the database `dictionary` is
// connected to (a local data dictionary or a practice on a server), in one
// transaction.
void CreatePracticeTables(TDbConnection& dictionary, SearchIndexes indexes = SearchIndexes::WithTables);

// Drops the tables CreatePracticeTables creates (with their indexes), in one
// transaction: a database that held nothing else is empty again.
void DropPracticeTables(TDbConnection& dictionary);

// Builds the search indexes of a dictionary made with SearchIndexes::Later.
void CreateSearchIndexes(TDbConnection& dictionary);

// One row of the practice list.
struct PracticeListEntry {
    std::string datasetName;
    std::string dataPath;
};

// Makes `directory` a root data directory: creates the folder when it is
// missing, and in it the practice list MWDBLIST holding `practices`.
// Fails when the folder already has a practice list.
void CreateRootDataDirectory(const std::string& directory, const std::vector<PracticeListEntry>& practices);
