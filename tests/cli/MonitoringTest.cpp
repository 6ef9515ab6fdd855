// check --nagios and check --metrics through the real program, each output
// held to its format's own rules: the status line and performance data of a
// monitoring plugin (label=value[UOM];[warn];[crit];[min];[max], a label
// with a space in single quotes, then one line per practice), and the
// Prometheus text format as a parser of the test's own reads it (names,
// escaped label values, HELP and TYPE before a family's samples, no sample
// of an undeclared family, no series twice). On one practice, on every
// practice of a demo root, on a damaged practice and on one that cannot be
// checked; the counts agree with those of check --json.
#include "tests/cli/CliRunner.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TornPages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

// ---- The Prometheus text format ----

struct Sample {
    // The metric name as ReadSample cuts it off: everything before the first brace or space.
    std::string family;
    std::map<std::string, std::string> labels;  // the values unescaped
    // A timestamp after the value is accepted by ReadSample but not kept.
    double value = 0;
};

// Faults are collected and reading goes on, so one text can report several. `samples` holds the
// lines that parse, among them those that break another rule, such as a series given twice.
struct Exposition {
    std::vector<Sample> samples;
    std::map<std::string, std::string> types;  // family: its TYPE
    std::vector<std::string> errors;           // each rule broken, with its line
};

// A colon may stand in a metric name but not in a label name. Both patterns are used with
// regex_match, which must cover the whole name, so "a-b" fails although "a" alone would pass.
const std::regex kMetricName("[a-zA-Z_:][a-zA-Z0-9_:]*");
const std::regex kLabelName("[a-zA-Z_][a-zA-Z0-9_]*");

// Reads one label value after its opening quote; false at a bad escape or no closing quote.
bool ReadLabelValue(const std::string& line, std::size_t& at, std::string& value)
{
    // `at` comes in on the first character of the value and leaves just past the closing quote,
    // where ReadSample reads on. Characters are appended to `value`, so the caller passes an empty
    // string.
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') return ++at, true;
        if (c != '\\') {
            value += c;
            continue;
        }
        // A backslash at the very end of the line has nothing to escape, and there is no character
        // left to read.
        if (++at == line.size()) return false;
        const char next = line[at];
        if (next == 'n')
            value += '\n';
        else if (next == '\\' || next == '"')
            value += next;
        else
            return false;
    }
    return false;
}

// `name{label="value",...} value`: false where it breaks the grammar.
bool ReadSample(const std::string& line, Sample& sample)
{
    // The name ends at the brace that opens the labels or at the space before the value; a line
    // with neither has no value and is no sample.
    std::size_t at = line.find_first_of("{ ");
    if (at == std::string::npos || !std::regex_match(line.substr(0, at), kMetricName)) return false;
    sample.family = line.substr(0, at);
    // Label names already seen on this line; the insert below fails for a second one of the same
    // name.
    std::set<std::string> names;
    if (line[at] == '{') {
        ++at;
        while (at < line.size() && line[at] != '}') {
            const std::size_t equals = line.find('=', at);
            if (equals == std::string::npos) return false;
            const std::string name = line.substr(at, equals - at);
            at = equals + 1;
            std::string value;
            // The order of these conditions matters: the bounds check comes before `line[at++]`,
            // and that step moves past the opening quote, which is where ReadLabelValue expects to
            // start.
            if (!std::regex_match(name, kLabelName) || !names.insert(name).second || at >= line.size() ||
                line[at++] != '"' || !ReadLabelValue(line, at, value))
                return false;
            sample.labels[name] = value;
            // The comma is taken when it is there, so one that stands right before the closing
            // brace passes too, as the format allows.
            if (at < line.size() && line[at] == ',') ++at;
        }
        // The loop ends on the closing brace or at the end of the line. The first is stepped over;
        // the second means that the brace never came.
        if (at++ >= line.size()) return false;
    }
    // Without labels `at` is still on the space that ended the name; with labels it is just past
    // the brace. Either way one space must follow.
    if (at >= line.size() || line[at++] != ' ') return false;
    const std::string value = line.substr(at);
    // Decimal numbers only, so NaN and the infinities are refused. The last group is the optional
    // timestamp; std::stod stops at the space before it, so "2.5 1000" gives 2.5.
    static const std::regex kValue("[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?( -?[0-9]+)?");
    if (!std::regex_match(value, kValue)) return false;
    sample.value = std::stod(value);
    return true;
}

// Sorts a line that begins with '#'. `helped` grows here, while `sampled` is only read: a family
// found in it already has samples, so its declaration comes too late.
void ReadComment(const std::string& line, Exposition& exposition, std::set<std::string>& helped,
                 const std::set<std::string>& sampled)
{
    static const std::regex kHelp("# HELP ([^ ]+) .+");
    static const std::regex kType("# TYPE ([^ ]+) (counter|gauge|histogram|summary|untyped)");
    std::smatch match;
    // A declaration with a bad metric name fails this test and the next, and so ends up in the
    // last branch as a malformed line.
    if (std::regex_match(line, match, kHelp) && std::regex_match(match[1].str(), kMetricName)) {
        if (!helped.insert(match[1]).second) exposition.errors.push_back("a second HELP: " + line);
        if (sampled.count(match[1])) exposition.errors.push_back("HELP after its samples: " + line);
    } else if (std::regex_match(line, match, kType) && std::regex_match(match[1].str(), kMetricName)) {
        // emplace leaves an earlier entry alone, so the first TYPE stays in force after the second
        // is reported.
        if (!exposition.types.emplace(match[1], match[2]).second) exposition.errors.push_back("a second TYPE: " + line);
        if (sampled.count(match[1])) exposition.errors.push_back("TYPE after its samples: " + line);
    } else if (line.rfind("# HELP", 0) == 0 || line.rfind("# TYPE", 0) == 0) {
        // Other lines that begin with '#' are plain comments and pass without an error.
        exposition.errors.push_back("not a HELP or TYPE line: " + line);
    }
}

// Goes through the text once, line by line, because the rules on order depend on what came before:
// `helped` and `types` hold the declarations so far, `sampled` the families with samples, `series`
// the exact label sets.
Exposition ParseExposition(const std::string& text)
{
    Exposition exposition;
    // An empty text passes: it has no last line to end.
    if (!text.empty() && text.back() != '\n') exposition.errors.push_back("the last line has no line feed");
    std::set<std::string> helped, sampled, series;
    for (const std::string& line : Lines(text)) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            ReadComment(line, exposition, helped, sampled);
            continue;
        }
        Sample sample;
        if (!ReadSample(line, sample)) {
            exposition.errors.push_back("not a sample: " + line);
            continue;
        }
        // Stricter than the format itself, which lets HELP and TYPE be left out: here both must
        // have come before the sample.
        if (!exposition.types.count(sample.family) || !helped.count(sample.family))
            exposition.errors.push_back("a sample of an undeclared family: " + line);
        // The samples of a family must stand in one block. With samples of a, b and a again, the
        // third is reported: the sample before it is of b, yet a has been seen.
        if (!exposition.samples.empty() && exposition.samples.back().family != sample.family &&
            sampled.count(sample.family))
            exposition.errors.push_back("a family's samples apart: " + line);
        // The labels come out of a std::map sorted by name, so {x="1",y="2"} and {y="2",x="1"}
        // give the same key and count as one series.
        std::string key = sample.family;
        for (const auto& [name, value] : sample.labels) key += "\x1f" + name + "=" + value;
        if (!series.insert(key).second) exposition.errors.push_back("a series twice: " + line);
        // Entered only after the checks above; done earlier, the first sample of a second family
        // would already count as coming back to it.
        sampled.insert(sample.family);
        exposition.samples.push_back(sample);
    }
    return exposition;
}

// The tests below rely on an empty error list, which means something only if the parser does
// report faults.
TEST(PrometheusParser, FindsTheFaultsItIsThereToFind)
{
    const std::string declared = "# HELP a_b A.\n# TYPE a_b gauge\n";
    // With the C++ escapes resolved, the line holds x="q\"\\\n", which must be read as four
    // characters: q, a double quote, a backslash and a line feed.
    EXPECT_TRUE(ParseExposition(declared + "a_b{x=\"q\\\"\\\\\\n\"} 1\na_b 2.5\n").errors.empty());
    EXPECT_EQ(ParseExposition(declared + "a_b{x=\"q\\\"\\\\\\n\"} 1\n").samples.at(0).labels.at("x"), "q\"\\\n");
    // In order: an unknown escape, a bare quote inside a value, a label name that starts with a
    // digit, a hyphen in a metric name, an undeclared family, a series twice, a value that is no
    // number, no closing brace, no closing quote, no final line feed.
    const char* const faults[] = {
        "a_b{x=\"a\\q\"} 1\n", "a_b{x=\"a\"b\"} 1\n", "a_b{9x=\"a\"} 1\n", "a-b 1\n",        "c 1\n",
        "a_b 1\na_b 2\n",      "a_b one\n",           "a_b{x=\"a\" 1\n",   "a_b{x=\"a} 1\n", "a_b 1",
    };
    // The declaration in front is correct, so an error can come only from the fault itself.
    for (const char* fault : faults) EXPECT_FALSE(ParseExposition(declared + fault).errors.empty()) << fault;
    EXPECT_FALSE(ParseExposition("a_b 1\n" + declared).errors.empty()) << "declared after its sample";
}

// ---- The monitoring plugins' output ----

// label=value[UOM];[warn];[crit];[min];[max], the label in single quotes
// (a quote in it doubled) when it holds a space or a quote.
const char* const kPerfDatum = "('([^'=]|'')+'|[^ '=|]+)=(-?[0-9]+(\\.[0-9]+)?)(us|ms|s|%|B|KB|MB|TB|c)?"
                               "(;[-0-9.~:@]*){0,4}";

struct PluginOutput {
    std::string state;
    std::string text;
    // The unit, the thresholds and the limits are checked for their form by kPerfDatum but not
    // kept; a test that cares about them has to search the raw output.
    std::map<std::string, double> perfData;  // label, unquoted: its value
    std::vector<std::string> further;        // the lines after the first
    std::vector<std::string> errors;
};

// Strips the outer quotes and halves the doubled ones: 'O''Brien' becomes O'Brien. A label that
// begins with a quote also ends with one, as kPerfDatum demands.
std::string Unquoted(const std::string& label)
{
    if (label.empty() || label[0] != '\'') return label;
    return std::regex_replace(label.substr(1, label.size() - 2), std::regex("''"), "'");
}

// Gives up at once when the status line cannot be read, since the state and the counts come from
// it; later faults are collected while reading goes on.
PluginOutput ParsePluginOutput(const std::string& out)
{
    PluginOutput output;
    const std::vector<std::string> lines = Lines(out);
    if (lines.empty() || out.back() != '\n') return output.errors.push_back("no status line"), output;
    // Group 1 is the state, 2 the text and 4 the performance data without its bar. The groups
    // inside kPerfDatum come after these, so they do not shift the numbers.
    const std::regex first("TOLVANE (OK|WARNING|CRITICAL|UNKNOWN) - ([^|]+?)( \\| (" + std::string(kPerfDatum) + "( " +
                           kPerfDatum + ")*))?");
    std::smatch match;
    if (!std::regex_match(lines[0], match, first)) return output.errors.push_back("status line: " + lines[0]), output;
    output.state = match[1];
    output.text = match[2];
    // Empty when the line has no bar, in which case the loop below finds nothing.
    const std::string perf = match[4];
    const std::regex datum(kPerfDatum);
    // Here the datum pattern stands alone, so its groups count from 1: the label is 1 and the
    // number 3, without its unit. The iterator refers to `perf` and `datum`, which must outlive
    // it.
    for (auto it = std::sregex_iterator(perf.begin(), perf.end(), datum); it != std::sregex_iterator(); ++it)
        if (!output.perfData.emplace(Unquoted((*it)[1]), std::stod((*it)[3])).second)
            output.errors.push_back("a label twice: " + (*it)[1].str());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // In a plugin's further lines a bar would start more performance data, so none may appear
        // in the text.
        if (lines[i].find('|') != std::string::npos) output.errors.push_back("a '|' in: " + lines[i]);
        output.further.push_back(lines[i]);
    }
    return output;
}

// The exit codes of the plugin convention; -1, which is none of them, for a state that was not
// read.
int PluginCode(const std::string& state)
{
    const std::map<std::string, int> codes = {{"OK", 0}, {"WARNING", 1}, {"CRITICAL", 2}, {"UNKNOWN", 3}};
    return codes.count(state) ? codes.at(state) : -1;
}

// ---- Through the program ----

QJsonObject Json(const ProcessOutcome& outcome)
{
    // Output that is no JSON gives an empty object rather than an error, so a caller must also
    // check something that an empty object would fail.
    return QJsonDocument::fromJson(QByteArray::fromStdString(outcome.out)).object();
}

// Each practice's name: each step's count, from check --json --every-practice.
std::map<std::string, std::map<std::string, int>> JsonCounts(const QJsonObject& document)
{
    std::map<std::string, std::map<std::string, int>> counts;
    for (const QJsonValue& practice : document["practices"].toArray())
        for (const QJsonValue& step : practice.toObject()["steps"].toArray())
            counts[practice.toObject()["practice"].toString().toStdString()]
                  [step.toObject()["step"].toString().toStdString()] = step.toObject()["count"].toInt();
    return counts;
}

// The demo root is made once and shared by the whole suite. Tests therefore only read it: one that
// mends or damages a practice works on a copy or a root of its own in `dir`, which is new for each
// test.
class Monitoring : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = new TempDir;
        ASSERT_EQ(Cli().Run({"demo", Q(root->path()), "--transactions", "300"}).exitCode, 0);
    }
    static void TearDownTestSuite() { delete root; }

    ProcessOutcome Check(const QStringList& words) const
    {
        return cli.Run(QStringList{"check", "--root", Q(root->path()), "--all"} + words);
    }

    static TempDir* root;
    Cli cli;
    TempDir dir;
};
TempDir* Monitoring::root = nullptr;

TEST_F(Monitoring, OnePracticeWithOrphansWarnsWithItsCountsInTheLineAndThePerformanceData)
{
    const QStringList practice = {"--practice", "Aldergrove Family Practice"};
    const ProcessOutcome nagios = Check(practice + QStringList{"--nagios"});
    const PluginOutput output = ParsePluginOutput(nagios.out);
    // front() is evaluated only when the assertion fails, and then the list has an entry.
    ASSERT_TRUE(output.errors.empty()) << output.errors.front();
    EXPECT_EQ(output.state, "WARNING");
    EXPECT_EQ(nagios.exitCode, 1);
    EXPECT_TRUE(output.further.empty()) << nagios.out;

    const QJsonObject json = Json(Check(practice + QStringList{"--json"}));
    const int found = json["found"].toInt();
    ASSERT_GT(found, 0) << "the demo practice has orphans";
    // rfind with position 0 looks only at the start of the text, so this asks whether the text
    // begins with the count and the name.
    EXPECT_EQ(output.text.rfind(std::to_string(found) + " orphans found in Aldergrove Family Practice: ", 0), 0)
        << output.text;
    std::map<std::string, double> expected;
    for (const QJsonValue& step : json["steps"].toArray())
        expected[step.toObject()["step"].toString().toStdString()] = step.toObject()["count"].toInt();
    // With one practice the labels are the bare step names. Comparing whole maps also catches a
    // label that is missing or one too many.
    EXPECT_EQ(output.perfData, expected);
    // Searched in the raw output because the parser drops the thresholds: for 7 cases the text is
    // "cases=7;1;;0". Without the cast to int, std::to_string would write 7.000000.
    EXPECT_NE(nagios.out.find("cases=" + std::to_string(static_cast<int>(expected["cases"])) + ";1;;0"),
              std::string::npos)
        << "warning threshold 1, minimum 0: " << nagios.out;
}

TEST_F(Monitoring, EveryPracticeGivesTheWorstStateASummaryAndALinePerPractice)
{
    const ProcessOutcome nagios = Check({"--every-practice", "--nagios"});
    const PluginOutput output = ParsePluginOutput(nagios.out);
    ASSERT_TRUE(output.errors.empty()) << output.errors.front();
    // Compared with the state in the line itself, so the two can never tell a monitoring system
    // different things.
    EXPECT_EQ(nagios.exitCode, PluginCode(output.state));
    EXPECT_EQ(output.text, "2 practices checked: 2 with orphans, 0 damaged, 0 not checked");
    ASSERT_EQ(output.further.size(), 2u) << nagios.out;
    EXPECT_EQ(output.further[0].rfind("WARNING - ", 0), 0) << output.further[0];
    EXPECT_NE(output.further[1].find("found in Birchwood Pediatrics: "), std::string::npos) << output.further[1];

    std::map<std::string, double> expected;
    // With several practices the label is the practice, a space and the step, as in "Aldergrove
    // Family Practice cases"; the program has to quote it, and the parser has taken the quotes
    // off.
    for (const auto& [practice, steps] : JsonCounts(Json(Check({"--every-practice", "--json"}))))
        for (const auto& [step, count] : steps) expected[practice + " " + step] = count;
    EXPECT_EQ(output.perfData, expected);
}

TEST_F(Monitoring, APracticeWithoutOrphansIsOk)
{
    const std::string file = dir.file("MWDDF.ADD");
    // A copy, because fix below changes the file and the other tests need the orphans of the
    // shared root.
    fs::copy_file(root->path() / "Aldergrove" / "MWDDF.ADD", file);
    ASSERT_EQ(cli.Run({"fix", "--dictionary", Q(file), "--all"}).exitCode, 0);
    const ProcessOutcome nagios = cli.Run({"check", "--dictionary", Q(file), "--all", "--nagios"});
    const PluginOutput output = ParsePluginOutput(nagios.out);
    ASSERT_TRUE(output.errors.empty()) << output.errors.front();
    EXPECT_EQ(output.state, "OK");
    EXPECT_EQ(nagios.exitCode, 0);
    // A practice given by --dictionary is named by its path.
    EXPECT_EQ(output.text, "no orphans found in " + file);
    // Steps that found nothing must still be listed with 0; without this count the loop below
    // would pass on an empty map.
    EXPECT_EQ(output.perfData.size(), 6u);
    for (const auto& [label, value] : output.perfData) EXPECT_EQ(value, 0) << label;
}

TEST_F(Monitoring, ADamagedPracticeIsCriticalAndAPracticeThatCannotBeCheckedUnknown)
{
    const fs::path copy = dir.path() / "root";
    ASSERT_EQ(cli.Run({"demo", Q(copy), "--transactions", "300"}).exitCode, 0);
    // Only Birchwood is damaged. Aldergrove keeps its orphans, so the first case also shows that
    // CRITICAL outranks WARNING.
    TearTree(Utf8FromPath(copy / "Birchwood" / "MWDDF.ADD"), "MWCAS_CaseNumber");
    const struct {
        QStringList words;
        std::string state;
        std::string text;
    } cases[] = {
        {{"--root", Q(copy), "--every-practice"},
         "CRITICAL",
         "2 practices checked: 1 with orphans, 1 damaged, 0 not checked"},
        {{"--root", Q(copy), "--practice", "Birchwood Pediatrics"}, "CRITICAL", "Birchwood Pediatrics is damaged: "},
        {{"--dictionary", Q(dir.path() / "missing" / "MWDDF.ADD")}, "UNKNOWN", " could not be checked: "},
        {{"--root", Q(dir.path() / "no root"), "--every-practice"}, "UNKNOWN", ""},
        {{"--root", Q(copy)}, "UNKNOWN", ""},                                                     // no practice chosen
        {{"--root", Q(copy), "--every-practice", "--warp"}, "UNKNOWN", "unknown option --warp"},  // not understood
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        // Even when the arguments are not understood, the answer must be a status line on standard
        // output, since that is what a monitoring system reads.
        const ProcessOutcome nagios = cli.Run(QStringList{"check", "--all", "--nagios"} + c.words);
        const PluginOutput output = ParsePluginOutput(nagios.out);
        ASSERT_TRUE(output.errors.empty()) << output.errors.front() << nagios.err;
        EXPECT_EQ(output.state, c.state);
        EXPECT_EQ(nagios.exitCode, PluginCode(c.state));
        EXPECT_NE(output.text.find(c.text), std::string::npos) << output.text;
    }
}

// The series of each practice agree with check --json's counts.
void ExpectSeriesOfTheCheck(const Exposition& metrics, const QJsonObject& json)
{
    std::map<std::string, std::map<std::string, int>> orphans;
    std::map<std::string, double> damaged, success;
    std::set<std::string> unlabelled;
    for (const Sample& sample : metrics.samples) {
        if (sample.family == "tolvane_check_orphans")
            orphans[sample.labels.at("practice")][sample.labels.at("step")] = static_cast<int>(sample.value);
        if (sample.family == "tolvane_check_damaged") damaged[sample.labels.at("practice")] = sample.value;
        if (sample.family == "tolvane_check_success") success[sample.labels.at("practice")] = sample.value;
        // Series without labels describe the run as a whole, not a practice.
        if (sample.labels.empty()) unlabelled.insert(sample.family);
    }
    EXPECT_EQ(orphans, JsonCounts(json));
    for (const QJsonValue& value : json["practices"].toArray()) {
        const std::string practice = value.toObject()["practice"].toString().toStdString();
        EXPECT_EQ(damaged.at(practice), value.toObject()["damage"].isNull() ? 0 : 1) << practice;
        // Success means that the practice could be checked, so 1 is expected whatever the damage
        // value says.
        EXPECT_EQ(success.at(practice), 1) << practice;
    }
    EXPECT_EQ(unlabelled,
              (std::set<std::string>{"tolvane_check_duration_seconds", "tolvane_check_last_run_timestamp_seconds"}));
    for (const auto& [family, type] : metrics.types) EXPECT_EQ(type, "gauge") << family;
}

TEST_F(Monitoring, TheMetricsFileOfEveryPracticeFollowsTheTextFormatAndHoldsTheCheck)
{
    const std::string file = dir.file("tolvane.prom");
    const ProcessOutcome check = Check({"--every-practice", "--json", "--metrics", Q(file)});
    // Without --nagios the exit code is no plugin state: a check that finds orphans ends with 3
    // here, where --nagios gives 1.
    EXPECT_EQ(check.exitCode, 3);
    const Exposition metrics = ParseExposition(FileBytes(file));
    ASSERT_TRUE(metrics.errors.empty()) << metrics.errors.front();
    ExpectSeriesOfTheCheck(metrics, Json(check));
    // Two practices with six steps each make 12 orphan counts; then come 2 damaged, 2 success and
    // the 2 series without labels, 18 in all.
    EXPECT_EQ(metrics.samples.size(), 12u + 2 + 2 + 2);
    // Relies on the timestamp of the run being the last sample in the file. The bounds leave ten
    // minutes for a slow machine and one second ahead.
    const double ended = metrics.samples.back().value;
    const double now = static_cast<double>(std::time(nullptr));
    EXPECT_TRUE(ended > now - 600 && ended <= now + 1) << ended;
}

TEST_F(Monitoring, TheMetricsFileIsReplacedWholeAndTheNagiosLineStillComes)
{
    // A practice whose path needs escapes in both formats (a backslash
    // separates folders as on Windows).
#ifdef _WIN32
    const fs::path folder = dir.path() / "O'Brien West =1";  // a Windows name holds no double quote or line feed
#else
    // The single quote and the equals sign matter to the plugin format, the double quotes and the
    // line feed to the Prometheus labels.
    const fs::path folder = dir.path() / "O'Brien \"West\"\n=1";
#endif
    fs::create_directories(folder);
    fs::copy_file(root->path() / "Birchwood" / "MWDDF.ADD", folder / "MWDDF.ADD");
    const std::string practice = Utf8FromPath(folder / "MWDDF.ADD");
    // In a folder of its own, so that the count of entries below sees the metrics file and
    // anything left beside it, but not the hard link.
    const fs::path prom = dir.path() / "metrics" / "tolvane.prom";
    fs::create_directories(prom.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the link is made and the program runs.
    std::ofstream(prom, std::ios::binary) << "an older file\n";
    // Both names lead to the same file: writing in place would change what "older" shows, while
    // putting a new file under the name leaves it as it was.
    fs::create_hard_link(prom, dir.path() / "older");  // the older file itself, as a reader holds it open

    const ProcessOutcome check =
        cli.Run({"check", "--dictionary", Q(folder / "MWDDF.ADD"), "--all", "--nagios", "--metrics", Q(prom)});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    const PluginOutput output = ParsePluginOutput(check.out);
    ASSERT_TRUE(output.errors.empty()) << output.errors.front();
    // The status line cannot hold the line feed, so the path is expected with a space there; the
    // metrics file keeps it, escaped, and is compared with the unchanged path below.
    std::string shown = practice;  // on one line
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_NE(output.text.find(" found in " + shown + ": "), std::string::npos) << output.text;

    EXPECT_EQ(FileBytes(Utf8FromPath(dir.path() / "older")), "an older file\n") << "written in place";
    EXPECT_EQ(std::distance(fs::directory_iterator(prom.parent_path()), fs::directory_iterator()), 1)
        << "a temporary file left behind";
    const Exposition metrics = ParseExposition(FileBytes(Utf8FromPath(prom)));
    ASSERT_TRUE(metrics.errors.empty()) << metrics.errors.front();
    std::set<std::string> practices;
    for (const Sample& sample : metrics.samples)
        if (sample.labels.count("practice")) practices.insert(sample.labels.at("practice"));
    EXPECT_EQ(practices, std::set<std::string>{practice});
    // With one practice the labels carry only the step, so the path has no place in them.
    for (const auto& [label, value] : output.perfData) EXPECT_EQ(label.find(practice), std::string::npos);
}

TEST_F(Monitoring, AMetricsFileThatCannotBeWrittenIsAnErrorAndUnknown)
{
    // The parent folder does not exist, so the file cannot be created.
    const QString prom = Q(dir.path() / "no folder" / "tolvane.prom");
    const ProcessOutcome check = Check({"--practice", "Birchwood Pediatrics", "--metrics", prom});
    // Birchwood has orphans, which alone would give 3; the failed write takes precedence.
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.err.find("The metrics file " + prom.toStdString() + " could not be written"), std::string::npos)
        << check.err;
    const ProcessOutcome nagios = Check({"--practice", "Birchwood Pediatrics", "--nagios", "--metrics", prom});
    // Orphans alone would be WARNING with 1. A run whose metrics are lost must not pass for a
    // complete one.
    EXPECT_EQ(nagios.exitCode, 3);
    EXPECT_EQ(ParsePluginOutput(nagios.out).state, "UNKNOWN") << nagios.out;
}

}  // namespace
