#include "practice/RootDataPath.h"

#include "db/FilePaths.h"
#include "db/PathResolver.h"
#include "practice/DictionaryFileName.h"
#include "practice/IniListText.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace {

const char* const kOrganization = "PracticeManager";  // Software\PracticeManager
const char* const kRootDataPathValue = "Root Data Path";

// Where the native settings are an INI file (not the Windows registry, not a
// macOS property list).
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
constexpr bool kNativeFormatIsIniFile = false;
#else
constexpr bool kNativeFormatIsIniFile = true;
#endif

}  // namespace

std::string GetRootDataPath()
{
    // Read access is enough: the value is never written. In the registry the
    // value stands in the organization's key itself, where Qt's settings for
    // an organization without an application name would not look.
#ifdef Q_OS_WIN
    QSettings settings(QString("HKEY_CURRENT_USER\\Software\\") + kOrganization, QSettings::NativeFormat);
#else
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganization);
#endif
    const QVariant value = settings.value(kRootDataPathValue);
    if (!value.isValid()) return {};
    if (value.typeId() == QMetaType::QString) return value.toString().toStdString();
    // The INI format hands back a list for a text with commas in it: the
    // path is the text as the file holds it.
    if (kNativeFormatIsIniFile && value.typeId() == QMetaType::QStringList) {
        if (const auto text = JoinedAsStored(settings.fileName(), kRootDataPathValue, value.toStringList()))
            return text->toStdString();
    }
    // Another type: a number (a DWORD in the registry), a byte array, ...
    throw std::runtime_error(std::string("Invalid data type for '") + kRootDataPathValue + "'");
}

std::string NormalizeDataPath(const std::string& path)
{
    std::string normalized = path;
    if (!normalized.empty() && normalized.back() != '\\') normalized += '\\';
    for (char& c : normalized)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return normalized;
}

std::string DictionaryPath(const std::string& dataPath)
{
    return NormalizeDataPath(dataPath) + std::string(kDictionaryFileName);
}

std::string DictionaryPathAsOnDisk(const std::string& dictionaryPath)
{
    try {
        return Utf8FromPath(ResolveExistingPath(dictionaryPath));
    } catch (const std::exception&) {
        // Not there: its folder, if that is.
    }
    if (!dictionaryPath.ends_with(kDictionaryFileName)) return dictionaryPath;
    const std::string folder = dictionaryPath.substr(0, dictionaryPath.size() - kDictionaryFileName.size());
    if (folder.empty()) return dictionaryPath;
    try {
        return Utf8FromPath(ResolveExistingPath(folder) / kDictionaryFileName);
    } catch (const std::exception&) {
        return dictionaryPath;
    }
}
