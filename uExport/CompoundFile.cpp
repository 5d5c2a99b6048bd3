/*
 * Builds the container with libgsf as three nested outputs: a memory buffer, the compound file on
 * it, and one stream inside that. write() appends to the stream; finish(), called once after the
 * last write(), pads it, closes from the inside out and returns a view of the memory.
 */
#include "CompoundFile.h"

#include "Error.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <string>

namespace {

constexpr gsf_off_t smallStreamLimit = 4096;

[[noreturn]] void fail(GsfOutput* output)
{
    // The output may carry no error object, so a fixed text stands in for its message.
    const GError* error = gsf_output_error(output);
    throw Error(QStringLiteral("Não foi possível montar o arquivo do Excel: %1")
                    .arg(QString::fromUtf8(error ? error->message : "erro desconhecido")));
}

// Also serves an object abandoned before finish(): an output still open is closed before its
// reference is dropped, and a null one is skipped.
void release(GsfOutput*& output)
{
    if (output) {
        if (!gsf_output_is_closed(output))
            gsf_output_close(output);
        g_object_unref(output);
        output = nullptr;
    }
}

}  // namespace

CompoundFile::CompoundFile(const char* streamName)
{
    static const bool initialised = (gsf_init(), true);
    (void)initialised;
    memory_ = gsf_output_memory_new();
    file_ = GSF_OUTPUT(gsf_outfile_msole_new(memory_));
    stream_ = gsf_outfile_new_child(GSF_OUTFILE(file_), streamName, FALSE);
    if (!stream_)
        fail(file_);
}

CompoundFile::~CompoundFile()
{
    release(stream_);
    release(file_);
    release(memory_);
}

void CompoundFile::write(std::string_view bytes)
{
    if (!bytes.empty() && !gsf_output_write(stream_, bytes.size(), reinterpret_cast<const guint8*>(bytes.data())))
        fail(stream_);
}

std::string_view CompoundFile::finish()
{
    const gsf_off_t size = gsf_output_size(stream_);
    // The padding goes through write() like any other data: a stream of 1,000 bytes gets 3,096
    // zeros, one of 4,096 none.
    if (size < smallStreamLimit)
        write(std::string(std::size_t(smallStreamLimit - size), '\0'));
    if (!gsf_output_close(stream_))
        fail(stream_);
    if (!gsf_output_close(file_))  // closes the memory too
        fail(file_);
    // The view points into the buffer that memory_ owns; nothing is copied.
    const auto* bytes = reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory_)));
    return {bytes, std::size_t(gsf_output_size(memory_))};
}
