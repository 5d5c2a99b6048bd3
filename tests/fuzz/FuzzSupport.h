#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Each fuzz target defines this: libFuzzer calls it with every input it tries, the
// replay main with every file of a corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Ends the process with a report when a check fails, so that the fuzzer keeps the input.
[[noreturn]] void fuzzFailure(const char* file, int line, const char* condition, const QString& detail);
#define FUZZ_CHECK(condition, detail) ((condition) ? void() : fuzzFailure(__FILE__, __LINE__, #condition, (detail)))

// Reads an input piece by piece; past its end every piece is zero or empty.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return at_ >= size_; }
    std::uint8_t byte() { return atEnd() ? 0 : data_[at_++]; }
    std::uint64_t word(int bytes);  // little-endian
    std::string_view bytes(std::size_t n);
    std::string_view rest() { return bytes(size_); }
    // A byte count followed by that many bytes.
    std::string_view piece() { return bytes(byte()); }
    // Text as a user or a file may hand it over: the next piece read as UTF-8 or, when
    // the selector's low bit is set, as raw UTF-16 units (lone surrogates included).
    QString text(std::uint8_t selector, std::string_view piece);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Code points of UTF-8 text, or false when the bytes are not UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included). A reference of the tests' own.
bool decodeUtf8(std::string_view bytes, std::u32string& out);
// The bytes made well-formed UTF-8, two ways (references of the tests' own):
// each byte that does not belong to a well-formed sequence as one U+FFFD, as QString::fromUtf8
// does (the dataset's repair) ...
std::string eachByteRepaired(std::string_view bytes);
// ... or each malformed sequence, its longest start of a well-formed sequence (at least one
// byte), as one U+FFFD: the standard's maximal subparts (the CSV writer's repair).
std::string subpartsRepaired(std::string_view bytes);
QString utf16Of(const std::u32string& codePoints);
std::string utf8Of(const std::u32string& codePoints);
// For messages: the bytes in hex.
QString hexOf(std::string_view bytes);
