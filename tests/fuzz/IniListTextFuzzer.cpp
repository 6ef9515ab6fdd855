// The settings value put back together from the list QSettings reads.
//
// An input of one line is the stored value of "Root Data Path" in
// [General]; when the value is plain (printable ASCII without quotes,
// escapes, comments or a leading '@'), the text put back together must be
// the value exactly as the file holds it. An input of several lines is a
// whole settings file: every key QSettings reads as a list is put back
// together, and nothing may fail on the way.
#include "practice/IniListText.h"
#include "tests/fuzz/FuzzInput.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

const QString Key = "Root Data Path";

// A file of its own for each input: QSettings keeps what it read of a file.
QString FreshFileName()
{
    static const QTemporaryDir directory;
    static int count = 0;
    return directory.filePath(QString::number(++count) + ".conf");
}

bool IsPlain(std::string_view value)
{
    return std::all_of(value.begin(), value.end(),
                       [](char c) { return c >= ' ' && c <= '~' && !QByteArrayView("\"\\;@").contains(c); });
}

std::string_view WithoutOuterBlanks(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value;
}

void Write(const QString& fileName, std::string_view text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) Finding("cannot write " + fileName.toStdString());
    file.write(text.data(), static_cast<qint64>(text.size()));
}

void CheckValue(const QString& fileName, std::string_view value)
{
    const QVariant read = QSettings(fileName, QSettings::IniFormat).value(Key);
    if (read.typeId() != QMetaType::QStringList) return;
    const std::optional<QString> joined = JoinedAsStored(fileName, Key, read.toStringList());
    if (!IsPlain(value)) return;
    Expect(joined && *joined == QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())),
           "a plain value put back otherwise: " + (joined ? joined->toStdString() : std::string("nothing")));
}

void CheckEveryList(const QString& fileName)
{
    const QSettings settings(fileName, QSettings::IniFormat);
    for (const QString& key : settings.childKeys()) {
        const QVariant read = settings.value(key);
        if (read.typeId() == QMetaType::QStringList) JoinedAsStored(fileName, key, read.toStringList());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = InputText(data, size);
    const QString fileName = FreshFileName();
    if (text.find_first_of("\r\n") == std::string_view::npos) {
        const std::string_view value = WithoutOuterBlanks(text);
        Write(fileName, "[General]\nRoot Data Path=" + std::string(value) + "\n");
        CheckValue(fileName, value);
    } else {
        Write(fileName, text);
        CheckEveryList(fileName);
    }
    QFile::remove(fileName);
    return 0;
}
