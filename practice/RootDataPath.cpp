#include "practice/RootDataPath.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace {

const char* const kOrganization = "PracticeManager";  // Software\PracticeManager
const char* const kRootDataPathValue = "Root Data Path";
const char* const kDictionaryFileName = "MWDDF.ADD";

}  // namespace

std::string GetRootDataPath() {
    // Read access is enough: the value is never written.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization);
    const QVariant value = settings.value(kRootDataPathValue);
    if (!value.isValid())
        return {};
    // The INI format hands back a list for "a, b" and the registry a number
    // for a DWORD: only a single string is a path.
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(std::string("Invalid data type for '") + kRootDataPathValue + "'");
    return value.toString().toStdString();
}

std::string NormalizeDataPath(const std::string& path) {
    std::string normalized = path;
    if (!normalized.empty() && normalized.back() != '\\')
        normalized += '\\';
    for (char& c : normalized)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return normalized;
}

std::string DictionaryPath(const std::string& dataPath) {
    return NormalizeDataPath(dataPath) + kDictionaryFileName;
}
