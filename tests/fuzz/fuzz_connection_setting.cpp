// The connection setting read from velunda.ini: the first byte gives the file's mode
// (bit 0: others may read it), the rest is the file. Beyond not crashing: a file that is
// not UTF-8 is refused, so is a readable file whose string may hold a password, and a file
// of only [General] and one ConnectionString="..." line (backslash and quote escaped)
// reads as that value.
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
        std::atexit([] { std::error_code ignored; fs::remove_all(scratch(), ignored); });
        return f;
    }();
    return folder;
}

// The value the file plainly holds, when it is of the simple form.
std::optional<QString> plainValue(std::string_view bytes)
{
    std::u32string ignored;
    if (!decodeUtf8(bytes, ignored))
        return std::nullopt;
    static const QRegularExpression line(QStringLiteral("^ConnectionString=\"((?:[^\"\\\\\\r]|\\\\[\\\\\"])*)\"$"));
    std::optional<QString> value;
    for (const QString& l : QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).split(u'\n')) {
        if (l.isEmpty() || l == QLatin1String("[General]"))
            continue;
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch() || value)
            return std::nullopt;
        const QString body = m.captured(1);
        QString unescaped;
        for (qsizetype i = 0; i < body.size(); ++i)
            unescaped += body[i] == u'\\' ? body[++i] : body[i];  // the pattern allows only \\ and \"
        value = unescaped;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static unsigned run = 0;
    FuzzInput input(data, size);
    const bool othersRead = input.byte() & 1;
    const std::string_view file = input.rest();

    // A new path for every input: QSettings keeps what it read of a path.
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
        value = readConnectionSetting();
    } catch (const Error&) {
        refused = true;
    }
    fs::remove_all(home);

    const QString shown = hexOf(file);
    std::u32string ignored;
    FUZZ_CHECK(decodeUtf8(file, ignored) || refused, QStringLiteral("not UTF-8 but read: ") + shown);
    if (value) {
        FUZZ_CHECK(!value->isEmpty(), shown);
        FUZZ_CHECK(!(othersRead && mayHoldPassword(*value)), QStringLiteral("a readable password: ") + shown);
    }
    if (const std::optional<QString> plain = plainValue(file)) {
        if (plain->isEmpty())
            FUZZ_CHECK(!value && !refused, shown);
        else if (!(othersRead && mayHoldPassword(*plain)))
            FUZZ_CHECK(value == plain,
                       shown + QStringLiteral("\nread: ") + value.value_or(QStringLiteral("(nothing)")));
    }
    return 0;
}
