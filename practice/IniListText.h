// QSettings' INI format reads a value that holds a comma outside quotes as a
// list of texts, and drops the blanks around each such comma. A value that
// is one text with commas in it, such as a path, is put back together here
// as the settings file holds it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The value of `key` in the [General] section of the INI file `fileName`,
// which QSettings read as the list `items`: the items joined by the
// separators (each comma with the blanks around it) exactly as they stand in
// the file. Nothing when the file holds no such key or its separators do not
// match the items.
std::optional<QString> JoinedAsStored(const QString& fileName, const QString& key, const QStringList& items);
