// Damage as a crash leaves it in a practice's file, for the tests: a page
// of a table or index torn (part of it overwritten with garbage, as a write
// cut short leaves a page), the file's header torn, the file cut short.
// The pages are found as the engine lays them out: the root page of each
// table and index in the file's list of them, every other page in the
// engine's page statistics (dbstat).
#pragma once

#include <cstdint>
#include <string>

// The page of the table or index `tree` to tear: a page below its root
// where it has one (so that its root still leads to the damage), else its root.
std::int64_t PageOfTree(const std::string& file, const std::string& tree);

// Overwrites `length` bytes of the page from `offset` on with garbage (the
// same garbage every time), as a torn write leaves a page.
void TearPage(const std::string& file, std::int64_t page, std::size_t offset = 0, std::size_t length = 1024);

// Tears a page of the table or index `tree`.
void TearTree(const std::string& file, const std::string& tree);

// Overwrites the first bytes of the file's header with garbage.
void TearHeader(const std::string& file);

// Cuts the file to half its length, as a copy or a disk that stopped half-way leaves it.
void CutFileShort(const std::string& file);

// Adds to the practice a table of the practice-management system's own that
// no step reads or writes, MWAPP (appointments), of a few pages, with an
// index MWAPP_ChartNumber: damage there is damage beside the run.
void AddTableNoStepReads(const std::string& dictionaryPath);
