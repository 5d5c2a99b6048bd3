#pragma once

#include <string_view>

typedef struct _GsfOutput GsfOutput;

// An OLE2 compound file (the container of Office 97-2003 documents) holding one
// stream, built in memory. A stream shorter than 4,096 bytes is padded with zeros
// so that it lives in the regular sectors, as Excel writes its workbooks.
// Throws Error.
class CompoundFile {
public:
    explicit CompoundFile(const char* streamName);
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;
    ~CompoundFile();

    // Appends to the stream.
    void write(std::string_view bytes);
    // Completes the file; the bytes stay valid as long as this object.
    std::string_view finish();

private:
    GsfOutput* memory_ = nullptr;
    GsfOutput* file_ = nullptr;
    GsfOutput* stream_ = nullptr;
};
