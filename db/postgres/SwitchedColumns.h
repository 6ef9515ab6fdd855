// The identity columns this session has switched to plain integer columns.
//
// On the server such a switch leaves the catalogue as it is, so that no
// other session waits for it (PgColumnSwitch.h): only this session sees the
// column as integer, until it switches the column back, or the transaction
// level that switched it is rolled back.
#pragma once

#include <string>
#include <unordered_map>

class SwitchedColumns {
public:
    // Table and column as the server stores them; `depth` is the
    // transaction level the switch belongs to (0 outside a transaction).
    void switched(const std::string& table, const std::string& column, int depth);
    void switchedBack(const std::string& table, const std::string& column);
    bool contains(const std::string& table, const std::string& column) const;

    // The level `depth` committed: its switches belong to the level around it.
    void committed(int depth);
    // The level `depth` was rolled back: its switches are undone.
    void rolledBack(int depth);

private:
    std::unordered_map<std::string, int> FDepths;  // by "table\ncolumn"
};
