// The manual page's JSON examples as man shows them: every key of the
// documents tolvane-cli prints stands there in quotes, as JSON writes it.
#include "tests/cli/CliRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <set>

namespace {

// The keys of `value` and of every object within it.
void CollectKeys(const QJsonValue& value, std::set<std::string>& keys)
{
    if (value.isArray())
        for (const QJsonValue& element : value.toArray()) CollectKeys(element, keys);
    if (!value.isObject()) return;
    const QJsonObject object = value.toObject();
    for (auto member = object.begin(); member != object.end(); ++member) {
        keys.insert(member.key().toStdString());
        CollectKeys(member.value(), keys);
    }
}

// The manual page as man shows it, wide enough that no example is broken.
std::string ShownManualPage()
{
    ProcessRunner man("man");
    man.SetEnvironment("MANWIDTH", "200");
    const ProcessOutcome page =
        man.Run({"-l", Q(std::filesystem::path(TOLVANE_SOURCE_DIR) / "docs" / "man" / "tolvane-cli.1.in")});
    EXPECT_EQ(page.exitCode, 0) << page.err;
    return page.out;
}

TEST(ManualPage, TheJsonExamplesQuoteEveryKeyTheProgramWrites)
{
    TempDir root;
    const Cli cli;
    ASSERT_EQ(cli.Run({"demo", Q(root.path()), "--transactions", "300"}).exitCode, 0);
    const QStringList check = {"check", "--root", Q(root.path()), "--all", "--list", "--json"};
    const auto document = [&](const QStringList& practices) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(cli.Run(check + practices).out)).object();
    };
    std::set<std::string> keys;
    CollectKeys(document({"--practice", "Aldergrove Family Practice"}), keys);
    const QJsonObject every = document({"--every-practice"});
    CollectKeys(every, keys);
    ASSERT_GE(keys.size(), 19u) << "the documents were printed";

    const std::string page = ShownManualPage();
    for (const std::string& key : keys) EXPECT_NE(page.find("\"" + key + "\":"), std::string::npos) << key;
    // The one line that shows the document of every practice names each of its members.
    const std::size_t example = page.find("{\"practices\":");
    ASSERT_NE(example, std::string::npos) << page;
    const std::string line = page.substr(example, page.find('\n', example) - example);
    for (const QString& key : every.keys())
        EXPECT_NE(line.find("\"" + key.toStdString() + "\":"), std::string::npos)
            << key.toStdString() << " in " << line;
}

}  // namespace
