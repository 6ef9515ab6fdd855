#include "db/ColumnSwitchStatement.h"

std::vector<std::string> ColumnSwitchLines(const std::string& table, const std::string& column, SwitchTo type)
{
    const std::string name = "[" + column + "]";
    const char* const typeName = type == SwitchTo::Integer ? "integer" : "Autoinc";
    return {"Alter Table " + table, "Alter Column " + name + " " + name + " " + typeName};
}
