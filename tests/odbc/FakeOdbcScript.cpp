/*
 * Turns a script into a text of hexadecimal digits and back, so that it can travel as an SQL
 * statement. Writer and Reader mirror each other: numbers go lowest byte first, and texts and
 * lists are preceded by their count. The Reader does not stop at bad input; it notes the failure,
 * goes on with zeros or empty texts, and the caller checks ok() at the end. The two functions at
 * the bottom must handle the same fields in the same order.
 */
#include "FakeOdbcScript.h"

#include <algorithm>

namespace {

// The script as bytes, each written as two hexadecimal digits.
class Writer {
public:
    void byte(std::uint8_t b)
    {
        static const char16_t digits[] = u"0123456789abcdef";
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    // Lowest byte first: word(0x0102, 2) writes "0201".
    void word(std::uint32_t w, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            byte(std::uint8_t(w >> (8 * i)));
    }
    void bytes(std::string_view s)
    {
        word(std::uint32_t(s.size()), 4);
        for (const char c : s)
            byte(std::uint8_t(c));
    }
    // The count is in units, not bytes, and each unit is written as a plain number, so lone
    // surrogates survive.
    void units(std::u16string_view s)
    {
        word(std::uint32_t(s.size()), 4);
        for (const char16_t u : s)
            word(u, 2);
    }

    std::u16string text;
};

class Reader {
public:
    explicit Reader(std::u16string_view text) : text_(text) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == text_.size(); }
    std::uint8_t byte()
    {
        // at_ never passes the end, so the subtraction cannot wrap. A lone last digit counts as
        // missing input.
        if (text_.size() - at_ < 2) {
            ok_ = false;
            return 0;
        }
        const int high = digit(text_[at_]), low = digit(text_[at_ + 1]);
        at_ += 2;
        // Once false, ok_ is never set back, so one check after the whole reading is enough.
        if (high < 0 || low < 0)
            ok_ = false;
        return std::uint8_t(high << 4 | low);
    }
    std::uint32_t word(int bytes)
    {
        std::uint32_t w = 0;
        for (int i = 0; i < bytes; ++i)
            w |= std::uint32_t(byte()) << (8 * i);
        return w;
    }
    // A count read before what it counts: never more than the text can still hold.
    std::uint32_t count(std::size_t unitSize)
    {
        const std::uint32_t n = word(4);
        // Each counted byte takes two digits: 10 characters left allow 5 bytes or 2 units. A
        // larger count gives 0, so a damaged text cannot ask for a huge allocation.
        if (n > (text_.size() - at_) / (2 * unitSize))
            ok_ = false;
        return ok_ ? n : 0;
    }
    std::string bytes()
    {
        std::string s(count(1), '\0');
        for (char& c : s)
            c = char(byte());
        return s;
    }
    std::u16string units()
    {
        std::u16string s(count(2), u'\0');
        for (char16_t& u : s)
            u = char16_t(word(2));
        return s;
    }

private:
    static int digit(char16_t c) { return c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1; }

    std::u16string_view text_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

std::u16string fakeOdbcStatement(const FakeOdbcScript& script)
{
    Writer w;
    w.byte(std::uint8_t(script.failure));
    w.word(script.failingRow, 4);
    w.units(script.message);
    w.word(std::uint32_t(script.columns.size()), 4);
    for (const FakeOdbcColumn& c : script.columns) {
        w.units(c.name);
        // Negative types pass through the unsigned cast unchanged in bits: -1 is written as "ffff"
        // and read back as -1.
        w.word(std::uint16_t(c.type), 2);
        w.word(c.size, 4);
        w.word(std::uint16_t(c.digits), 2);
        w.byte(c.noTotal ? 1 : 0);
    }
    w.word(std::uint32_t(script.rows.size()), 4);
    for (const auto& row : script.rows)
        for (std::size_t c = 0; c < script.columns.size(); ++c) {
            // A row shorter than the columns is filled up with NULL, and cells beyond the columns
            // are not written.
            const bool null = c >= row.size() || !row[c];
            w.byte(null ? 0 : 1);
            if (!null)
                w.bytes(*row[c]);
        }
    return w.text;
}

std::optional<FakeOdbcScript> fakeOdbcScript(std::u16string_view statement)
{
    Reader r(statement);
    FakeOdbcScript script;
    const std::uint8_t failure = r.byte();
    // Checked before the cast, so failure holds only values the enum names.
    if (failure > std::uint8_t(FakeOdbcScript::Failure::AtFetch))
        return std::nullopt;
    script.failure = FakeOdbcScript::Failure(failure);
    script.failingRow = r.word(4);
    script.message = r.units();
    script.columns.resize(r.count(1));
    for (FakeOdbcColumn& c : script.columns) {
        c.name = r.units();
        c.type = std::int16_t(r.word(2));
        c.size = r.word(4);
        c.digits = std::int16_t(r.word(2));
        c.noTotal = r.byte() != 0;
    }
    // With no columns the unit is still 1, which keeps count() from dividing by zero.
    const std::uint32_t rows = r.count(std::max<std::size_t>(1, script.columns.size()));  // a flag per cell
    for (std::uint32_t i = 0; i < rows && r.ok(); ++i) {
        auto& row = script.rows.emplace_back();
        for (std::size_t c = 0; c < script.columns.size(); ++c)
            row.push_back(r.byte() != 0 ? std::optional<std::string>(r.bytes()) : std::nullopt);
    }
    // Digits left over are refused as well as missing or invalid ones.
    if (!r.ok() || !r.atEnd())
        return std::nullopt;
    return script;
}
