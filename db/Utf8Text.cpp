/*
 * Converts UTF-8 to QString and checks or repairs it, keeping any leading U+FEFF. The check works
 * on raw bytes and builds no string; validUtf8 goes through QString and back only for text that
 * fails it.
 */
#include "Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace {

bool startsWithFeff(std::string_view s)
{
    return s.size() >= 3 && s[0] == '\xEF' && s[1] == '\xBB' && s[2] == '\xBF';
}

bool continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

}  // namespace

// QString::fromUtf8 takes a leading U+FEFF for a byte order mark: each is kept here, and the
// rest goes through fromUtf8 whole, so that its malformed bytes become U+FFFD as anywhere else.
QString textFromUtf8(std::string_view utf8)
{
    // Takes off every leading mark, not just one, so that fromUtf8 finds none to drop; the same
    // number is put back in front.
    qsizetype marks = 0;
    for (; startsWithFeff(utf8); utf8.remove_prefix(3))
        ++marks;
    const QString rest = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return marks == 0 ? rest : QString(marks, QChar(0xFEFF)) + rest;
}

bool isWellFormedUtf8(std::string_view bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (n - i >= 8) {
            // Skips eight ASCII bytes at a time, as none has its high bit set. memcpy allows any
            // alignment.
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            if ((w & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80;  // bounds of the second byte
        unsigned char high = 0xBF;
        // Leads C0 and C1 are left out because they could only encode values below 0x80, which fit
        // in one byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // The second byte's bounds settle the edge cases: E0 A0 80 is U+0800, the first to
            // need three bytes, while ED A0 80 would be the surrogate U+D800.
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;  // overlong
            else if (lead == 0xED)
                high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;  // overlong
            else if (lead == 0xF4)
                high = 0x8F;  // past U+10FFFF
        } else {
            return false;
        }
        // The length is tested first, so a sequence cut off by the end is rejected without reading
        // past it.
        if (n - i < length || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if (!continuation(s[i + k]))
                return false;
        i += length;
    }
    return true;
}

std::string validUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    const QByteArray fixed = textFromUtf8(bytes).toUtf8();
    return std::string(fixed.constData(), std::size_t(fixed.size()));
}
