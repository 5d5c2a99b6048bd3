// The connection setting read from velunda.ini: the first byte gives the file's mode
// (bit 0: others may read it), the rest is the file. Beyond not crashing: a file that is
// not UTF-8 is refused, so is a readable file whose string may hold a password, a file that
// exists always gives a value or an error, and a file of only [General] and one
// ConnectionString="..." line reads as that value, or is refused when text follows the quote.
#include "ConnectionSetting.h"
#include "Error.h"
#include "FuzzSupport.h"

#include <QRegularExpression>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder of this process, removed at exit.
const fs::path& scratch()
{
    static const fs::path folder = [] {
        const fs::path f = fs::temp_directory_path() / ("velunda-fuzz-setting-" + std::to_string(getpid()));
        fs::create_directories(f);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(scratch(), ignored);
        });
        return f;
    }();
    return folder;
}

// What a file of the simple form must give: [General] lines and one ConnectionString line
// (names in any case, blanks around the = and the quotes, backslash and quote escaped) read as
// that value; the same line with anything but blanks after its closing quote is refused.
struct Plain {
    QString value;
    bool refused = false;
};

std::optional<Plain> plainFile(std::string_view bytes)
{
    std::u32string ignored;
    if (!decodeUtf8(bytes, ignored))
        return std::nullopt;
    static const QRegularExpression section(QStringLiteral("^\\[general\\]$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression line(
        QStringLiteral("^connectionstring[ \t]*=[ \t]*\"((?:[^\"\\\\\\r]|\\\\[\\\\\"])*)\"([^\\r]*)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(QStringLiteral("^[ \t]*$"));
    std::optional<Plain> plain;
    for (const QString& l : QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).split(u'\n')) {
        if (l.isEmpty() || section.match(l).hasMatch())
            continue;
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch() || plain)
            return std::nullopt;
        const QString body = m.captured(1);
        QString unescaped;
        for (qsizetype i = 0; i < body.size(); ++i)
            unescaped += body[i] == u'\\' ? body[++i] : body[i];  // the pattern allows only \\ and \"
        plain = Plain{unescaped, !blanks.match(m.captured(2)).hasMatch()};
    }
    return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static unsigned run = 0;
    FuzzInput input(data, size);
    const bool othersRead = input.byte() & 1;
    const std::string_view file = input.rest();

    // A new path for every input.
    const fs::path home = scratch() / std::to_string(++run);
    fs::create_directories(home / "velunda");
    const fs::path ini = home / "velunda" / "velunda.ini";
    std::ofstream(ini, std::ios::binary).write(file.data(), std::streamsize(file.size()));
    fs::permissions(ini, othersRead ? fs::perms(0644) : fs::perms(0600));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.string()));
    qunsetenv("VELUNDA_CONNECTION_STRING");

    std::optional<QString> value;
    bool refused = false;
    try {
        if (const std::optional<ProgramConnection> read = readConnectionSetting())
            value = read->connectionString;
    } catch (const Error&) {
        refused = true;
    }
    fs::remove_all(home);

    const QString shown = hexOf(file);
    std::u32string ignored;
    FUZZ_CHECK(decodeUtf8(file, ignored) || refused, QStringLiteral("not UTF-8 but read: ") + shown);
    FUZZ_CHECK(value || refused, QStringLiteral("an existing file gave nothing: ") + shown);
    if (value) {
        FUZZ_CHECK(!value->isEmpty(), shown);
        FUZZ_CHECK(!(othersRead && mayHoldPassword(*value)), QStringLiteral("a readable password: ") + shown);
    }
    if (const std::optional<Plain> plain = plainFile(file)) {
        if (plain->refused)
            FUZZ_CHECK(refused, shown + QStringLiteral("\nread: ") + value.value_or(QStringLiteral("(nothing)")));
        else if (plain->value.isEmpty())
            FUZZ_CHECK(refused, shown);
        else if (!(othersRead && mayHoldPassword(plain->value)))
            FUZZ_CHECK(value == plain->value,
                       shown + QStringLiteral("\nread: ") + value.value_or(QStringLiteral("(nothing)")));
    }
    return 0;
}
